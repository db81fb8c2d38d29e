// The message layer: every layout round-trips, a message reads all or nothing at every cut,
// bounds hold, a failed read is logged once and moves no read position, and the trace masks
// what is secret.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/testing/log_capture.h"
#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/message_catalog.h"
#include "net/messages/room_messages.h"

namespace {

using LogLines = engine::testing::LogCapture;

// A packet as it arrives: the same bytes, read position 0.
CPacket received(const CPacket& sent, uint32_t keepBytes) {
    CPacket in(sent.opcode());
    std::copy_n(sent.payload(), keepBytes, in.prepareReceive(keepBytes));
    return in;
}

CPacket received(const CPacket& sent) {
    return received(sent, sent.writePos());
}

LogonReply sampleLogonReply() {
    return LogonReply{.result = 0,
                      .nickname = "\xB1\xE8\xC3\xB6",  // EUC-KR bytes travel as they are
                      .money = -5,
                      .roomPasswordRestriction = 1,
                      .safeMoney = 1234567890123,
                      .premiumLevel = 2,
                      .userId = 0xFFFFFFF0u,
                      .spare = 7,
                      .freeRefillLimit = 3000};
}

TEST(MessageLayer, LayoutsRoundTripWithTheirConditionalFields) {
    {
        CPacket wire = received(sampleLogonReply().packet());
        const auto back = LogonReply::read(wire);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->nickname, sampleLogonReply().nickname);
        EXPECT_EQ(back->safeMoney, 1234567890123);
        EXPECT_EQ(back->userId, 0xFFFFFFF0u);
        EXPECT_FALSE(wire.hasRemaining());
    }
    // The sender exists only for chat kinds 0 and 1.
    for (uint8_t kind : {0, 1, 2, 4}) {
        const ChatLine line{.kind = kind, .text = "hi", .sender = "bob"};
        CPacket wire = received(line.packet());
        const auto back = ChatLine::read(wire);
        ASSERT_TRUE(back) << int(kind);
        EXPECT_EQ(back->sender, line.hasSender() ? "bob" : "");
        EXPECT_FALSE(wire.hasRemaining()) << int(kind);
    }
    // The sponsor group goes out only when present, and reads back as present.
    for (bool sponsor : {false, true}) {
        MemberJoinRequest join{.loginId = "newbie01",
                               .nickname = "nick",
                               .password = "pw1234",
                               .phone = "0101234",
                               .hasSponsor = sponsor,
                               .sponsor = "boss",
                               .wechatId = "w",
                               .email = "e@x"};
        CPacket wire = received(join.packet());
        const auto back = MemberJoinRequest::read(wire);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->hasSponsor, sponsor);
        EXPECT_EQ(back->email, sponsor ? "e@x" : "");
    }
    // A refused join carries nothing after its result.
    {
        CPacket wire = received(JoinRoomReply{.result = 2}.packet());
        EXPECT_EQ(wire.writePos(), 1u);
        const auto back = JoinRoomReply::read(wire);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->result, 2);
    }
}

TEST(MessageLayer, EveryCutOfAMessageReadsAsNothingAndLeavesThePositionAlone) {
    JoinRoomReply reply{.result = 0, .gameKind = 6};
    reply.room.title = "table";
    reply.room.seatNumber = 3;
    const CPacket whole = reply.packet();
    LogLines log;
    for (uint32_t keep = 0; keep < whole.writePos(); ++keep) {
        CPacket cut = received(whole, keep);
        EXPECT_FALSE(JoinRoomReply::read(cut)) << "cut at " << keep;
        EXPECT_EQ(cut.readPos(), 0u) << "cut at " << keep;
    }
    // One line per dropped message, naming the opcode.
    EXPECT_EQ(log.countContaining("(OP_SC_JOIN_ROOM) dropped"), whole.writePos());
}

TEST(MessageLayer, AMessageReadsFromTheSharedPositionAndMovesPastItselfOnly) {
    // The screen reads its part, the global handler reads the rest from where it stopped.
    CPacket wire(OP_SC_LOGON_PROOF);
    wire.append<uint8_t>(9);
    sampleLogonReply().write(wire);
    CPacket in = received(wire);
    in.read<uint8_t>();
    const auto reply = LogonReply::read(in);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->money, -5);
    EXPECT_FALSE(in.hasRemaining());
}

struct BoundCase {
    const char* what;
    CPacket packet;
};

// A small message with a seat, a card and a counted list, to hold the bounded helpers.
struct SeatCardCount {
    int32_t seat = 0;
    uint8_t card = 0;
    uint16_t count = 0;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, 5);
        v.card("card", card);
        v.count("count", count, 10);
    }
};

CPacket seatCardCount(int32_t seat, uint8_t card, uint16_t count) {
    CPacket p(999);
    p.append<int32_t>(seat);
    p.append<uint8_t>(card);
    p.append<uint16_t>(count);
    return received(p);
}

TEST(MessageLayer, BoundedFieldsRefuseWhatIsOutOfRange) {
    struct Case {
        const char* what;
        int32_t seat;
        uint8_t card;
        uint16_t count;
        bool reads;
    };
    const Case cases[] = {
        {"every field at its top", 4, 52, 10, true},
        {"every field at its bottom", 0, 0, 0, true},
        {"seat equal to the table size", 5, 0, 0, false},
        {"negative seat", -1, 0, 0, false},
        {"card code past the hidden card", 0, 53, 0, false},
        {"count above its maximum", 0, 0, 11, false},
    };
    for (const Case& c : cases) {
        CPacket p = seatCardCount(c.seat, c.card, c.count);
        EXPECT_EQ(readMessage<SeatCardCount>(p).has_value(), c.reads) << c.what;
    }
}

TEST(MessageLayer, StringsNeedTheirTerminatorAndKeepWithinTheirLimit) {
    const std::vector<BoundCase> cases = [] {
        std::vector<BoundCase> list;
        CPacket unterminated(OP_SC_MAIN_URL);
        const std::string url = "http://x";
        unterminated.append(reinterpret_cast<const uint8_t*>(url.data()),
                            static_cast<uint32_t>(url.size()));
        list.push_back({"string without its 0 byte", received(unterminated)});
        CPacket tooLong(OP_SC_MAIN_URL);
        tooLong << std::string(limits::kUrl + 1, 'a');
        list.push_back({"string one byte over its limit", received(tooLong)});
        return list;
    }();
    for (BoundCase c : cases) {
        EXPECT_FALSE(MainUrlNotice::read(c.packet)) << c.what;
    }
    CPacket atLimit = received(MainUrlNotice{std::string(limits::kUrl, 'a')}.packet());
    EXPECT_TRUE(MainUrlNotice::read(atLimit));
}

TEST(MessageLayer, AListCutInsideARecordKeepsTheWholeRecordsBeforeIt) {
    MailList list;
    list.mails = {{1, 0, 100, "first"}, {2, 1, 200, "second"}};
    const CPacket whole = list.packet();
    // Cut inside the second record's text.
    CPacket cut = received(whole, whole.writePos() - 3);
    LogLines log;
    const auto back = MailList::read(cut);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->mails.size(), 1u);
    EXPECT_EQ(back->mails[0].text, "first");
    EXPECT_EQ(log.countContaining("cut after 1 records"), 1u);

    // A record count beyond the list's limit refuses the whole list.
    MailList huge;
    huge.mails.resize(limits::kMailRecords + 1);
    CPacket tooMany = received(huge.packet());
    EXPECT_FALSE(MailList::read(tooMany));
}

TEST(MessageLayer, LobbyRoomRecordsCarryOneSeatIdPerSeatAndAreBounded) {
    LobbyRoomRecord open{.roomId = 7, .players = 1, .maxPlayers = 4, .stakeMoney = 1000};
    open.seatUserIds = {0, 42, 0, 0};
    LobbyRoomRecord locked{.roomId = 8, .password = "*", .maxPlayers = 2};
    locked.seatUserIds = {5};  // written padded to the table's size
    LobbyAddRoom add;
    add.rooms = {open, locked};
    CPacket wire = received(add.packet());
    const auto back = LobbyAddRoom::read(wire);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->rooms.size(), 2u);
    EXPECT_EQ(back->rooms[0].seatUserIds, (std::vector<uint32_t>{0, 42, 0, 0}));
    EXPECT_EQ(back->rooms[1].seatUserIds, (std::vector<uint32_t>{5, 0}));
    EXPECT_EQ(back->rooms[1].password, "*");

    // A table claiming more seats than any table has ends the list before it.
    LobbyRoomRecord huge{.roomId = 9, .maxPlayers = limits::kSeatRecords + 1};
    LobbyAddRoom withHuge;
    withHuge.rooms = {open, huge};
    CPacket hugeWire = received(withHuge.packet());
    LogLines log;
    const auto kept = LobbyAddRoom::read(hugeWire);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->rooms.size(), 1u);
    EXPECT_EQ(kept->rooms[0].roomId, 7u);
}

TEST(MessageLayer, LobbyRequestsAndSeatsCarryTheirOptionalFields) {
    for (bool locked : {false, true}) {
        const JoinRoomRequest join{.roomId = 3, .hasPassword = locked, .password = "pw"};
        CPacket wire = received(join.packet());
        EXPECT_EQ(wire.writePos(), locked ? 7u : 4u);
        const auto back = JoinRoomRequest::read(wire);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->hasPassword, locked);
        EXPECT_EQ(back->password, locked ? "pw" : "");
    }
    // An empty seat is its user id alone; a taken one carries the player.
    RoomDetail detail{.roomId = 11};
    detail.seats = {{.userId = 0}, {.userId = 9, .nickname = "bob", .money = 50, .avatarIndex = 3}};
    CPacket wire = received(detail.packet());
    EXPECT_EQ(wire.writePos(), 4u + 1 + 1 + 4 + 4 + (4 + 4 + 8 + 1 + 4 + 4));
    const auto back = RoomDetail::read(wire);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->seats.size(), 2u);
    EXPECT_EQ(back->seats[1].nickname, "bob");
    EXPECT_EQ(back->seats[1].avatarIndex, 3);
    // The own nickname goes only with plain chat.
    for (uint8_t kind : {0, 3}) {
        CPacket chat = received(ChatRequest{.kind = kind, .nickname = "me", .text = "hi"}.packet());
        const auto line = ChatRequest::read(chat);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->nickname, kind == 0 ? "me" : "");
        EXPECT_EQ(line->text, "hi");
    }
}

TEST(MessageLayer, TraceDecodesFieldsAndMasksSecrets) {
    const LogonProofRequest proof{.proof = {0xAB, 0xCD}};
    const std::string proofText = describeMessage(received(proof.packet()));
    EXPECT_EQ(proofText, "OP_CS_LOGON_PROOF proof=***");

    MemberJoinRequest join{
        .loginId = "newbie01", .nickname = "nick", .password = "sekrit99", .phone = "0101234"};
    const std::string joinText = describeMessage(received(join.packet()));
    EXPECT_NE(joinText.find("login_id=\"newbie01\""), std::string::npos) << joinText;
    EXPECT_EQ(joinText.find("sekrit99"), std::string::npos) << joinText;

    // Received bytes that are not printable ASCII are escaped, so they cannot forge a log line.
    const ChatLine chat{.kind = 2, .text = "a\nb\"\xB1"};
    EXPECT_EQ(describeMessage(received(chat.packet())),
              "OP_SC_CHAT kind=2 text=\"a\\x0ab\\x22\\xb1\"");

    // A message with no layout here shows its bytes; a malformed one says so.
    CPacket unknown(OP_CS_BIGTWO_DOWN_CARD);
    unknown.append<uint16_t>(0x0102);
    EXPECT_EQ(describeMessage(received(unknown)), "OP_CS_BIGTWO_DOWN_CARD bytes=02 01");
    CPacket shortReply(OP_SC_KICK_NOTICE);
    shortReply.append<uint8_t>(5);
    EXPECT_EQ(describeMessage(received(shortReply)), "OP_SC_KICK_NOTICE (malformed)");
}

// A copy of an empty packet has no payload storage at all; every layout must still read it (as
// malformed, or as an empty message), trace it and write back what it read.
TEST(MessageLayer, EveryLayoutReadsAnEmptyPayloadWithoutStorage) {
    for (uint16_t opcode : messageLayoutOpcodes()) {
        const CPacket original(opcode);
        const CPacket empty = original;
        EXPECT_FALSE(describeMessage(empty).empty()) << opcode;
        EXPECT_TRUE(messageRewritesStably(empty)) << opcode;
    }
}

}  // namespace

namespace {

// The bytes themselves, written out by hand once, so that a field moved in a struct shows here.
TEST(MessageLayer, TheLogonReplyHasItsWireLayoutToTheByte) {
    const LogonReply reply{.result = 16,
                           .nickname = "ab",
                           .money = 0x0102,
                           .roomPasswordRestriction = 1,
                           .safeMoney = -1,
                           .premiumLevel = 3,
                           .userId = 0x0A0B0C0D,
                           .spare = 0,
                           .freeRefillLimit = 7};
    const CPacket packet = reply.packet();
    const std::vector<uint8_t> expected = {
        16,                                              // result
        'a',  'b',  0,                                   // nickname
        0x02, 0x01, 0,    0,    0,    0,    0,    0,     // money
        1,                                               // room-password restriction
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // safe balance
        3,    0,    0,    0,                             // premium level
        0x0D, 0x0C, 0x0B, 0x0A,                          // user id
        0,    0,    0,    0,                             // spare
        7,    0,    0,    0,    0,    0,    0,    0,     // free-refill limit
    };
    EXPECT_EQ(packet.opcode(), OP_SC_LOGON_PROOF);
    EXPECT_EQ(std::vector<uint8_t>(packet.payload(), packet.payload() + packet.writePos()),
              expected);
}

}  // namespace
