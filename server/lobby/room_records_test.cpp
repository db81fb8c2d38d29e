/*
 * Checks how rooms turn into lobby records and how those records are packed into messages. One
 * test derives its byte limits from a measured record instead of fixed numbers. The other follows
 * a locked table from its first player until it is full, checking the password marker and the
 * enterable flag on the way.
 */
#include "server/lobby/room_records.h"

#include <gtest/gtest.h>

#include <memory>

#include "net/messages/game_kinds.h"

namespace pelora::server {
namespace {

std::unique_ptr<Room> makeRoom(std::uint32_t id, const std::string& password = "") {
    RoomTerms terms;
    terms.gameKind = kGameHoldem;
    terms.channel = kChannelMoney;
    terms.maxPlayers = 9;
    terms.enterMoney = 20'000;
    terms.stakeMoney = 50'000;
    terms.title = "t";
    terms.password = password;
    return std::make_unique<Room>(id, terms);
}

std::uint32_t recordBytes(const Room& room) {
    CPacket one(OP_SC_LOBBY_ADD_ROOM);
    MessageWriter writer(one);
    LobbyRoomRecord record = lobbyRecordOf(room);
    record.fields(writer);
    return one.writePos();
}

// The split at the edge: a payload that holds two records exactly, and one byte less.
TEST(RoomRecords, TheListSplitsWhereTheNextRecordWouldNotFit) {
    std::vector<std::unique_ptr<Room>> owned;
    std::vector<const Room*> rooms;
    for (std::uint32_t id = 1; id <= 3; ++id) {
        owned.push_back(makeRoom(id));
        rooms.push_back(owned.back().get());
    }
    // The rooms differ only in id, and the cases below count on each record taking this same
    // number of bytes.
    const std::uint32_t one = recordBytes(*rooms[0]);
    struct Case {
        const char* what;
        std::size_t limit;
        std::vector<std::size_t> recordsPerPacket;
    };
    // With records of 100 bytes, a limit of 200 takes two and leaves the third for a second
    // packet; at 199 the second record no longer fits beside the first, so each travels alone.
    const Case cases[] = {
        {"two fit exactly", 2 * one, {2, 1}},
        {"one byte short of two", 2 * one - 1, {1, 1, 1}},
        {"all fit", 3 * one, {3}},
    };
    for (const auto& c : cases) {
        const auto packets = roomListPackets(rooms, c.limit);
        ASSERT_EQ(packets.size(), c.recordsPerPacket.size()) << c.what;
        // Runs on across packets, so a record lost, repeated or swapped at a split shows up.
        std::uint32_t nextId = 1;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            CPacket copy = packets[i];
            EXPECT_LE(copy.writePos(), c.limit) << c.what;
            const auto list = LobbyAddRoom::read(copy);
            ASSERT_TRUE(list) << c.what;
            ASSERT_EQ(list->rooms.size(), c.recordsPerPacket[i]) << c.what;
            for (const auto& record : list->rooms) {
                EXPECT_EQ(record.roomId, nextId++) << c.what << ": order kept";
            }
        }
    }
    EXPECT_TRUE(roomListPackets({}).empty());
}

TEST(RoomRecords, ALockedTableShowsTheMarkerNeverItsPassword) {
    auto room = makeRoom(7, "sesame");
    room->seat({42, 1, "nick", 1'000, 2});
    const auto record = lobbyRecordOf(*room);
    EXPECT_EQ(record.password, "*");
    EXPECT_EQ(roomBlockOf(*room, 0).password, "*");
    // The raw payload is searched, so the password would be found in any field, not just the one
    // meant for it.
    const CPacket list = roomListPackets({room.get()}).at(0);
    const std::string bytes(reinterpret_cast<const char*>(list.payload()), list.writePos());
    EXPECT_EQ(bytes.find("sesame"), std::string::npos);
    EXPECT_EQ(lobbyRecordOf(*makeRoom(8)).password, "");

    // Seats in seat order, one per seat; a full table is not enterable.
    ASSERT_EQ(record.seatUserIds.size(), 9u);
    EXPECT_EQ(record.seatUserIds[0], 42u);
    EXPECT_EQ(record.enterable, 1);
    // Ids 43 to 50 add eight players to the one already seated, filling all nine seats; the next
    // is refused.
    for (std::uint32_t id = 43; id < 51; ++id) {
        ASSERT_TRUE(room->seat({id, 1, "n", 1, 0}));
    }
    EXPECT_FALSE(room->seat({99, 1, "n", 1, 0}));
    EXPECT_EQ(lobbyRecordOf(*room).enterable, 0);
    EXPECT_EQ(roomDetailOf(*room).seats.size(), 9u);
}

}  // namespace
}  // namespace pelora::server
