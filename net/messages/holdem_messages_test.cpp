// The Hold'em messages: counted lists and phase-dependent fields round-trip, the layouts hold
// to the byte, and every seat, card code and count out of range refuses the message.

#include "net/messages/holdem_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/testing/log_capture.h"
#include "net/messages/message_catalog.h"

namespace {

// Replays the first `keepBytes` of a written packet as if they had just arrived under the same
// opcode. Callers keep at most sent.writePos() bytes; fewer imitates a payload that was cut short.
CPacket received(const CPacket& sent, uint32_t keepBytes) {
    CPacket in(sent.opcode());
    std::copy_n(sent.payload(), keepBytes, in.prepareReceive(keepBytes));
    return in;
}

CPacket received(const CPacket& sent) {
    return received(sent, sent.writePos());
}

// Copies just the written part of the payload into a vector of its own, so it can be called on a
// temporary packet and compared whole.
std::vector<uint8_t> bytesOf(const CPacket& packet) {
    return {packet.payload(), packet.payload() + packet.writePos()};
}

// A balanced round: the winners' 400 and 399 add up to the loser's 799. The odd split keeps the
// amounts distinct, so a swapped record shows, and the first nickname holds two non-ASCII bytes
// that must come back unchanged.
HoldemResult sampleResult() {
    HoldemResult result{.gameNumber = 12, .showResult = true, .bossSeat = 3};
    result.winners = {{{.seat = 2, .nickname = "\xB1\xE8", .money = 900, .amount = 400}},
                      {{.seat = 8, .nickname = "b", .money = 500, .amount = 399}}};
    result.losers = {{.seat = 0, .nickname = "c", .money = 0, .amount = 799}};
    return result;
}

// Fills the turn seat and the open hands whatever the phase, so that a test can tell whether
// HoldemTableState::fields left them out on the wire. Seat 7 has folded and carries 52 twice, the
// highest card code a reader accepts.
HoldemTableState sampleSnapshot(int32_t phase) {
    HoldemTableState state{.pot = 3000, .eventCount = 1, .eventTarget = 5, .eventPrize = 70};
    state.seats = {{.seat = 1, .bet = 200, .folded = false, .card1 = 51, .card2 = 0},
                   {.seat = 7, .bet = 0, .folded = true, .card1 = 52, .card2 = 52}};
    state.community = {10, 20, 30};
    state.remainingSeconds = 4.0f;
    state.phase = phase;
    state.turnSeat = 7;
    state.openHands = {{.seat = 1, .card1 = 51, .card2 = 0}, {.seat = 7, .card1 = 4, .card2 = 5}};
    return state;
}

TEST(HoldemMessages, CountedListsAndPhaseFieldsRoundTrip) {
    {
        CPacket wire = received(sampleResult().packet());
        const auto back = HoldemResult::read(wire);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->winners.size(), 2u);
        EXPECT_EQ(back->winners[1].record.amount, 399);
        EXPECT_EQ(back->winners[0].record.nickname, "\xB1\xE8");
        ASSERT_EQ(back->losers.size(), 1u);
        EXPECT_EQ(back->losers[0].amount, 799);
        // The losers have no count and are read until the payload ends, so a complete read leaves
        // nothing behind.
        EXPECT_FALSE(wire.hasRemaining());
    }
    // A result without winners: every record is a loser's.
    {
        HoldemResult none = sampleResult();
        none.winners.clear();
        CPacket wire = received(none.packet());
        const auto back = HoldemResult::read(wire);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->winners.empty());
        EXPECT_EQ(back->losers.size(), 1u);
    }
    // The snapshot carries a turn seat only while betting, open hands only when they are open.
    struct PhaseCase {
        // The phase to send, the bytes it adds after the phase word, whether the turn seat should
        // survive the trip, and how many open hands should.
        int32_t phase;
        uint32_t tailBytes;
        bool turnSeat;
        std::size_t openHands;
    };
    // Betting adds two int32 words, 8 bytes. Open hands add two pocket records of three int32
    // each, 24 bytes. The other two phases end at the phase word.
    for (const PhaseCase& c :
         {PhaseCase{kPhaseBetting, 8, true, 0}, PhaseCase{kPhaseHandsOpen, 24, false, 2},
          PhaseCase{kPhaseDealing, 0, false, 0}, PhaseCase{kPhaseBoard, 0, false, 0}}) {
        const CPacket sent = sampleSnapshot(c.phase).packet();
        // pot, 2 words, count, 2 event words, prize, 2 seat records, 3 community cards, time,
        // phase, and the phase's own data
        EXPECT_EQ(sent.writePos(),
                  8u + 4 + 4 + 4 + 4 + 4 + 8 + 2 * 21 + 4 + 3 * 4 + 4 + 4 + c.tailBytes)
            << c.phase;
        CPacket wire = received(sent);
        const auto back = HoldemTableState::read(wire);
        ASSERT_TRUE(back) << c.phase;
        EXPECT_EQ(back->seats.size(), 2u);
        EXPECT_TRUE(back->seats[1].folded);
        EXPECT_EQ(back->community, (std::vector<int32_t>{10, 20, 30}));
        EXPECT_FLOAT_EQ(back->remainingSeconds, 4.0f);
        // The sample was written with turn seat 7 in each phase; where the field is not sent, the
        // fresh message keeps its default of 0.
        EXPECT_EQ(back->turnSeat, c.turnSeat ? 7 : 0) << c.phase;
        EXPECT_EQ(back->openHands.size(), c.openHands) << c.phase;
        EXPECT_FALSE(wire.hasRemaining());
    }
    // A round start with a status other than 0 is that byte alone.
    {
        // The game number 5 is set but must not travel: one byte is written, and the reader gets
        // the default 0 back.
        const RoomStartRound busy{.status = 1, .gameNumber = 5};
        CPacket wire = received(busy.packet());
        EXPECT_EQ(wire.writePos(), 1u);
        const auto back = RoomStartRound::read(wire);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->gameNumber, 0);
    }
}

// Round trips cannot notice a change made to reading and writing alike, such as two swapped
// fields, so these expectations spell out the bytes themselves.
TEST(HoldemMessages, TheBetAndTheDownCardHaveTheirWireLayoutToTheByte) {
    // The game number has four different bytes, so its order on the wire shows: 04 03 02 01, least
    // significant first. A pot of -1 fills all eight bytes with FF, which shows the full width of
    // the field.
    const HoldemBet bet{.gameNumber = 0x01020304,
                        .seat = 8,
                        .action = kHoldemAllIn,
                        .money = 0,
                        .bet = 0x0506,
                        .pot = -1,
                        .callLevel = 7,
                        .unused = 9};
    const std::vector<uint8_t> expectedBet = {
        4,    3,    2,    1,                             // game number
        8,    0,    0,    0,                             // seat
        6,    0,    0,    0,                             // action
        0,    0,    0,    0,    0,    0,    0,    0,     // money after
        6,    5,    0,    0,    0,    0,    0,    0,     // bet of the round
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // pot
        7,    0,    0,    0,    0,    0,    0,    0,     // call level
        9,    0,    0,    0,                             // not used
    };
    EXPECT_EQ(bet.packet().opcode(), OP_SC_HOLDEM_BET);
    EXPECT_EQ(bytesOf(bet.packet()), expectedBet);

    // Five int32 words, 20 bytes: game number 2, count 3, then cards 0, 51 and 13. The count sits
    // between the game number and the cards.
    const HoldemDownCard flop{.gameNumber = 2, .cards = {0, 51, 13}};
    const std::vector<uint8_t> expectedFlop = {2, 0, 0,  0, 3, 0, 0,  0, 0, 0,
                                               0, 0, 51, 0, 0, 0, 13, 0, 0, 0};
    EXPECT_EQ(bytesOf(flop.packet()), expectedFlop);
}

// Bounds are enforced when reading: each packet here is built with its bad value in place, and it
// is the reader that has to turn it down.
TEST(HoldemMessages, SeatsCardsAndCountsOutOfRangeRefuseTheMessage) {
    // `build` makes the bad packet and `reads` tries to read it as its own message type. Each read
    // returns a different optional type, so the lambdas reduce it to a bool and one table can hold
    // them all.
    struct Case {
        const char* what;
        std::function<CPacket()> build;
        std::function<bool(CPacket&)> reads;
    };
    const auto readsBet = [](CPacket& p) { return HoldemBet::read(p).has_value(); };
    const auto readsDown = [](CPacket& p) { return HoldemDownCard::read(p).has_value(); };
    const auto readsResult = [](CPacket& p) { return HoldemResult::read(p).has_value(); };
    const auto readsState = [](CPacket& p) { return HoldemTableState::read(p).has_value(); };
    const auto readsTurn = [](CPacket& p) { return HoldemTurn::read(p).has_value(); };
    const auto readsReel = [](CPacket& p) { return HoldemReelEvent::read(p).has_value(); };
    const auto readsRequest = [](CPacket& p) { return HoldemBetRequest::read(p).has_value(); };
    // Most values sit one step outside their range: seats run 0 to 8, cards 0 to 52, community
    // cards up to five, award levels 0 to 3 and reel symbols 0 to 2. A new case should break one
    // bound only, or another check may hide the one it is meant for.
    const Case refused[] = {
        {"bet at seat 9", [] { return HoldemBet{.seat = 9}.packet(); }, readsBet},
        {"bet request at seat -1", [] { return HoldemBetRequest{.seat = -1}.packet(); },
         readsRequest},
        {"turn of seat 9", [] { return HoldemTurn{.turnSeat = 9}.packet(); }, readsTurn},
        {"six community cards",
         [] {
             return HoldemDownCard{.cards = {1, 2, 3, 4, 5, 6}}.packet();
         },
         readsDown},
        {"community card 53", [] { return HoldemDownCard{.cards = {53}}.packet(); }, readsDown},
        {"negative card",
         [] {
             HoldemTableState s = sampleSnapshot(kPhaseBoard);
             s.community = {-1};
             return s.packet();
         },
         readsState},
        {"ten winners",
         [] {
             // Grows the two winners to ten with default records, whose seat 0 and empty nickname
             // are valid, so the count above nine is the only thing wrong.
             HoldemResult r = sampleResult();
             r.winners.resize(10);
             return r.packet();
         },
         readsResult},
        {"ten snapshot seats",
         [] {
             HoldemTableState s = sampleSnapshot(kPhaseBoard);
             s.seats.resize(10);
             return s.packet();
         },
         readsState},
        {"turn seat 9 in the snapshot",
         [] {
             // The betting phase is needed here: in another phase the turn seat is not sent and
             // the 9 would go unnoticed.
             HoldemTableState s = sampleSnapshot(kPhaseBetting);
             s.turnSeat = 9;
             return s.packet();
         },
         readsState},
        {"reel symbol 3", [] { return HoldemReelEvent{.awardLevel = 1, .symbol2 = 3}.packet(); },
         readsReel},
        {"award level 4", [] { return HoldemReelEvent{.awardLevel = 4}.packet(); }, readsReel},
    };
    engine::testing::LogCapture log;
    for (const Case& c : refused) {
        CPacket wire = received(c.build());
        EXPECT_FALSE(c.reads(wire)) << c.what;
        // A refused message must also leave the packet at its start, even when the bad value comes
        // after fields that read well.
        EXPECT_EQ(wire.readPos(), 0u) << c.what;
    }
    // A winner count that claims more records than arrive refuses the result: the winners are
    // counted, not read to the end.
    HoldemResult result = sampleResult();
    // With a loser present, a cut after the last winner would still read as a valid result with
    // fewer losers, and the loop below would fail.
    result.losers.clear();
    const CPacket whole = result.packet();
    // Tries each shorter length, from an empty payload to one byte short of the whole.
    for (uint32_t keep = 0; keep < whole.writePos(); ++keep) {
        CPacket cut = received(whole, keep);
        EXPECT_FALSE(HoldemResult::read(cut)) << "cut at " << keep;
    }
}

TEST(HoldemMessages, PocketListsCutInsideARecordKeepTheWholeRecords) {
    HoldemDealCard deal{.gameNumber = 4};
    deal.pockets = {{.seat = 0, .card1 = 1, .card2 = 2}, {.seat = 5, .card1 = 52, .card2 = 52}};
    const CPacket whole = deal.packet();
    engine::testing::LogCapture log;
    // The deal is 4 + 2 x 12 = 28 bytes. Keeping 26 leaves the first pocket whole, ending at byte
    // 16, and only 10 of the second's 12 bytes.
    CPacket cut = received(whole, whole.writePos() - 2);
    const auto back = HoldemDealCard::read(cut);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->pockets.size(), 1u);
    EXPECT_EQ(back->pockets[0].card2, 2);
    // A seat out of range inside the list ends the list there.
    deal.pockets.push_back({.seat = 9, .card1 = 0, .card2 = 1});
    // Unlike a bad seat in a counted list, the third pocket's seat 9 does not refuse the deal: the
    // two pockets before it are kept.
    CPacket bad = received(deal.packet());
    const auto kept = HoldemDealCard::read(bad);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pockets.size(), 2u);
}

TEST(HoldemMessages, TheCatalogueTracesTheHoldemMessages) {
    // The three values fill game number, dealer seat and turn seat in declaration order. The
    // expected text uses the names given in HoldemTurn::fields, so renaming one there changes the
    // trace.
    const std::string text = describeMessage(received(HoldemTurn{1, 2, 3}.packet()));
    EXPECT_EQ(text, "OP_SC_HOLDEM_TURN game_number=1 dealer_seat=2 turn_seat=3");
    EXPECT_TRUE(hasMessageLayout(OP_SC_ROOM_TABLE_STATE));
    // These three carry counted lists, and the samples keep them filled so that the counts and
    // their items are both exercised. An opcode added here needs its own branch below, or it falls
    // through to the down card.
    for (uint16_t opcode : {OP_SC_ROOM_RESULT, OP_SC_ROOM_TABLE_STATE, OP_SC_ROOM_DOWN_CARD}) {
        EXPECT_TRUE(messageRewritesStably(received(
            opcode == OP_SC_ROOM_RESULT        ? sampleResult().packet()
            : opcode == OP_SC_ROOM_TABLE_STATE ? sampleSnapshot(kPhaseHandsOpen).packet()
                                               : HoldemDownCard{.cards = {1, 2}}.packet())))
            << opcode;
    }
}

}  // namespace
