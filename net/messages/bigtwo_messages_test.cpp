// The Big Two messages: every layout round-trips, the bytes of a play are where the table reads
// them, and the reader refuses seats, card codes and card counts that no four-seat table of
// thirteen-card hands can hold.

#include "net/messages/bigtwo_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/testing/log_capture.h"
#include "net/messages/message_catalog.h"

namespace {

// The tests send Big Two messages through a copied packet and look at what the reader makes of the
// bytes. Valid messages are built from their structs and must come back unchanged; invalid ones
// are put together value by value with Wire, which applies no bounds. Passing fewer bytes than
// were written gives a packet cut short. Two outcomes are kept apart: a bad single field refuses
// the whole message and leaves the read position at 0, while a bad or cut record only ends its
// list.
CPacket received(const CPacket& sent, uint32_t keepBytes) {
    CPacket in(sent.opcode());
    std::copy_n(sent.payload(), keepBytes, in.prepareReceive(keepBytes));
    return in;
}

CPacket received(const CPacket& sent) {
    return received(sent, sent.writePos());
}

// Writer and reader share one fields(), so this shows that the two directions agree and that no
// byte is left unread, but not which bytes are on the wire. A failed read is reported and a
// default message returned, so the caller's own checks still run.
template <class M>
M roundTrip(const M& message) {
    CPacket wire = received(message.packet());
    const auto back = M::read(wire);
    EXPECT_TRUE(back);
    EXPECT_FALSE(wire.hasRemaining());
    EXPECT_TRUE(messageRewritesStably(received(message.packet())));
    return back.value_or(M{});
}

// Fills the tail only for the state that carries it. For other states fields() neither writes nor
// reads the tail, so values set there would come back as defaults.
BigTwoTableState sampleState(int32_t state) {
    BigTwoTableState s{.turnSeat = 2, .eventCount = 5, .eventTarget = 30, .unused = 0};
    s.players = {{.seat = 1, .hand = {52, 52, 52}, .played = {40, 41}},
                 {.seat = 3, .hand = {0, 1, 2, 3, 4}, .played = {}}};
    s.timeValue = 7.5f;
    s.state = state;
    if (state == OP_SC_ROOM_TURN_SLOT) {
        s.stateSeat = 2;
    } else if (state == OP_SC_ROOM_OPEN_HANDS) {
        s.openHands = {{.seat = 1, .cards = {10, 11, 12}}, {.seat = 3, .cards = {0}}};
    }
    return s;
}

TEST(BigTwoMessages, LayoutsRoundTrip) {
    BigTwoStartRound start{.gameNumber = 9, .bossSeat = 3, .eventCount = 2, .eventTarget = 4};
    // The first amount does not fit in 32 bits and the second is negative, so a narrowed or
    // unsigned money field would show.
    start.seats = {{.seat = 0, .money = 1'000'000'000'000}, {.seat = 3, .money = -1}};
    const BigTwoStartRound startBack = roundTrip(start);
    ASSERT_EQ(startBack.seats.size(), 2u);
    EXPECT_EQ(startBack.seats[0].money, 1'000'000'000'000);
    EXPECT_EQ(startBack.bossSeat, 3);

    // A status other than 0 carries nothing else.
    const BigTwoStartRound ignored = roundTrip(BigTwoStartRound{.status = 1, .gameNumber = 9});
    EXPECT_EQ(ignored.status, 1);
    // The 9 was never written, so the field keeps its default.
    EXPECT_EQ(ignored.gameNumber, 0);
    EXPECT_EQ(BigTwoStartRound{.status = 1}.packet().writePos(), 1u);

    BigTwoDealCard deal{.gameNumber = 4};
    deal.hands.push_back({.seat = 2});
    deal.hands[0].cards.fill(52);
    // The last of the thirteen cards differs from the rest, so a list read one place off or one
    // card short is noticed.
    deal.hands[0].cards[12] = 51;
    EXPECT_EQ(roundTrip(deal).hands.at(0).cards[12], 51);

    EXPECT_EQ(roundTrip(BigTwoTurnSlot{.gameNumber = 1, .seat = 3}).seat, 3);
    // An empty list is a pass: a count of 0 with no codes after it.
    EXPECT_EQ(roundTrip(BigTwoDownCard{.gameNumber = 1, .seat = 2, .cards = {}}).cards.size(), 0u);
    // The codes are out of order on purpose: the request must keep the order of selection, not
    // sort it.
    EXPECT_EQ(
        roundTrip(BigTwoDownCardRequest{.gameNumber = 1, .seat = 0, .cards = {7, 3, 9}}).cards,
        (std::vector<int32_t>{7, 3, 9}));
    EXPECT_EQ(roundTrip(BigTwoChangeBoss{.gameNumber = 1, .bossSeat = 1}).bossSeat, 1);

    BigTwoOpenHands open{.gameNumber = 3};
    // The first hand is empty, so its record is only a seat and a count of 0, and the next record
    // must start right after it.
    open.hands = {{.seat = 0, .cards = {}}, {.seat = 1, .cards = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    EXPECT_EQ(roundTrip(open).hands.at(1).cards.size(), 10u);

    BigTwoResult result{.gameNumber = 3,
                        .nextBossSeat = 2,
                        .winnerSeat = 2,
                        .winnerNickname = "\xB1\xE8",
                        .winnerMoney = 500,
                        .winnerAmount = 300};
    result.losers = {{.seat = 0, .nickname = "a", .money = 0, .amount = 100},
                     {.seat = 1, .nickname = "b", .money = 50, .amount = 200}};
    const BigTwoResult resultBack = roundTrip(result);
    // Both bytes lie outside ASCII, and the nickname must come back byte for byte, with no
    // conversion.
    EXPECT_EQ(resultBack.winnerNickname, "\xB1\xE8");
    ASSERT_EQ(resultBack.losers.size(), 2u);
    EXPECT_EQ(resultBack.losers[1].amount, 200);

    roundTrip(BigTwoEndRound{});
    roundTrip(BigTwoWaitRound{});
    EXPECT_EQ(roundTrip(BigTwoTurnReady{.gameNumber = 8, .seat = 3}).gameNumber, 8);

    // The deal state and 0 have no tail, the other two have one each. The braces give every
    // element the same type, which a braced list in a range-for needs.
    for (int32_t state : {int32_t{OP_SC_ROOM_DEAL_CARD}, int32_t{OP_SC_ROOM_TURN_SLOT},
                          int32_t{OP_SC_ROOM_OPEN_HANDS}, int32_t{0}}) {
        const BigTwoTableState back = roundTrip(sampleState(state));
        // An ASSERT, because the lines below index both players.
        ASSERT_EQ(back.players.size(), 2u) << state;
        EXPECT_EQ(back.players[0].played, (std::vector<int32_t>{40, 41}));
        EXPECT_EQ(back.players[1].hand.size(), 5u);
        EXPECT_EQ(back.timeValue, 7.5f);
        // A seat of 2 may appear only in the turn state; elsewhere the field must still hold its
        // default 0.
        EXPECT_EQ(back.stateSeat, state == OP_SC_ROOM_TURN_SLOT ? 2 : 0);
        EXPECT_EQ(back.openHands.size(), state == OP_SC_ROOM_OPEN_HANDS ? 2u : 0u);
    }
}

// Pins the order, width and byte order of the fields, which a round trip cannot: swapping two
// fields in fields() would change writer and reader alike. The game number 0x0102 has two
// different bytes, so the low byte 0x02 must come first.
TEST(BigTwoMessages, APlayHasItsWireLayoutToTheByte) {
    const CPacket packet =
        BigTwoDownCard{.gameNumber = 0x0102, .seat = 3, .cards = {51, 0}}.packet();
    const std::vector<uint8_t> expected = {
        0x02, 0x01, 0, 0,  // game number
        3,    0,    0, 0,  // seat
        2,    0,    0, 0,  // count
        51,   0,    0, 0,  // cards
        0,    0,    0, 0,
    };
    EXPECT_EQ(packet.opcode(), OP_SC_ROOM_DOWN_CARD);
    // The vector ends at writePos, so the comparison also fails on extra or absent bytes: five
    // int32s make 20.
    EXPECT_EQ(std::vector<uint8_t>(packet.payload(), packet.payload() + packet.writePos()),
              expected);
}

// Builds a message by hand, field by field, so that a bad value reaches the reader.
struct Wire {
    CPacket packet;
    explicit Wire(uint16_t opcode) : packet(opcode) {}
    // Returns the object itself so that calls can be chained in wire order.
    Wire& i32(int32_t v) {
        packet.append<int32_t>(v);
        return *this;
    }
    Wire& i64(int64_t v) {
        packet.append<int64_t>(v);
        return *this;
    }
    Wire& f32(float v) {
        packet.append<float>(v);
        return *this;
    }
    // Writes the same code n times, not a run of codes counting up from first.
    Wire& cards(int32_t first, int n) {
        for (int i = 0; i < n; ++i) {
            packet.append<int32_t>(first);
        }
        return *this;
    }
};

// build makes the bad packet, and reads hides the message type behind one signature, so cases for
// different messages fit in one table.
struct BoundCase {
    const char* name;
    std::function<Wire()> build;
    std::function<bool(CPacket&)> reads;
};

template <class M>
std::function<bool(CPacket&)> reads() {
    return [](CPacket& p) { return M::read(p).has_value(); };
}

TEST(BigTwoMessages, TheReaderRefusesWhatNoTableCanHold) {
    engine::testing::LogCapture log;  // the dropped messages are logged, not printed
    // The chained calls return a reference to the temporary Wire; std::move lets the result be
    // moved out of it instead of copied. Apart from the cases about a short list, each packet
    // breaks a single bound, and values such as seat 4, card 53 and 14 cards lie just past the
    // limit.
    const BoundCase cases[] = {
        {"turn to seat 4",
         [] { return std::move(Wire(OP_SC_ROOM_TURN_SLOT).i32(1).i32(0).i32(4)); },
         reads<BigTwoTurnSlot>()},
        {"turn to seat -1",
         [] { return std::move(Wire(OP_SC_ROOM_TURN_SLOT).i32(1).i32(0).i32(-1)); },
         reads<BigTwoTurnSlot>()},
        {"play of card 53",
         [] { return std::move(Wire(OP_SC_ROOM_DOWN_CARD).i32(1).i32(0).i32(1).i32(53)); },
         reads<BigTwoDownCard>()},
        {"play of card -1",
         [] { return std::move(Wire(OP_CS_BIGTWO_DOWN_CARD).i32(1).i32(0).i32(1).i32(-1)); },
         reads<BigTwoDownCardRequest>()},
        {"play of 14 cards",
         [] { return std::move(Wire(OP_CS_BIGTWO_DOWN_CARD).i32(1).i32(0).i32(14).cards(0, 14)); },
         reads<BigTwoDownCardRequest>()},
        {"play of -1 cards",
         [] { return std::move(Wire(OP_CS_BIGTWO_DOWN_CARD).i32(1).i32(0).i32(-1)); },
         reads<BigTwoDownCardRequest>()},
        {"play with fewer cards than its count",
         [] { return std::move(Wire(OP_CS_BIGTWO_DOWN_CARD).i32(1).i32(0).i32(3).i32(5).i32(6)); },
         reads<BigTwoDownCardRequest>()},
        {"play by seat 5",
         [] { return std::move(Wire(OP_CS_BIGTWO_DOWN_CARD).i32(1).i32(5).i32(0)); },
         reads<BigTwoDownCardRequest>()},
        {"boss seat 4", [] { return std::move(Wire(OP_SC_ROOM_CHANGE_BOSS).i32(1).i32(4)); },
         reads<BigTwoChangeBoss>()},
        {"turn ready from seat 4",
         [] { return std::move(Wire(OP_CS_ROOM_TURN_READY).i32(1).i32(4)); },
         reads<BigTwoTurnReady>()},
        {"table state of 5 players",
         [] { return std::move(Wire(OP_SC_ROOM_TABLE_STATE).i32(5).i32(0).i32(0).i32(0).i64(0)); },
         reads<BigTwoTableState>()},
        {"table state with 14 hand cards",
         [] {
             // One player at seat 0 with 14 hand cards, all present, and the rest of the message
             // complete, so only the limit of 13 can refuse it.
             return std::move(Wire(OP_SC_ROOM_TABLE_STATE)
                                  .i32(1)
                                  .i32(0)
                                  .i32(0)
                                  .i32(0)
                                  .i64(0)
                                  .i32(0)
                                  .i32(14)
                                  .cards(52, 14)
                                  .i32(0)
                                  .f32(0)
                                  .i32(OP_SC_ROOM_DEAL_CARD));
         },
         reads<BigTwoTableState>()},
        {"table state with fewer players than its count",
         [] {
             // The count promises two players but one empty one follows. The reader then takes the
             // time value's zero bytes as the second player's seat 0 and the state number, 77, as
             // the hand count, which is over 13.
             return std::move(Wire(OP_SC_ROOM_TABLE_STATE)
                                  .i32(2)
                                  .i32(0)
                                  .i32(0)
                                  .i32(0)
                                  .i64(0)
                                  .i32(0)
                                  .i32(0)
                                  .i32(0)
                                  .f32(0)
                                  .i32(OP_SC_ROOM_DEAL_CARD));
         },
         reads<BigTwoTableState>()},
        {"table state turn of seat 4",
         [] {
             // With no players the list is empty and reading goes straight on to the time value
             // and the state. The turn state makes the reader expect a seat, and 4 is out of
             // range.
             return std::move(Wire(OP_SC_ROOM_TABLE_STATE)
                                  .i32(0)
                                  .i32(0)
                                  .i32(0)
                                  .i32(0)
                                  .i64(0)
                                  .f32(0)
                                  .i32(OP_SC_ROOM_TURN_SLOT)
                                  .i32(4)
                                  .i32(0));
         },
         reads<BigTwoTableState>()},
    };
    for (const BoundCase& c : cases) {
        CPacket wire = received(c.build().packet);
        EXPECT_FALSE(c.reads(wire)) << c.name;
        EXPECT_EQ(wire.readPos(), 0u) << c.name;  // a refused message moves nothing
    }
}

TEST(BigTwoMessages, RecordListsStopAtACutRecordAndAtTheSeatLimit) {
    engine::testing::LogCapture log;
    // A deal whose second hand is cut short keeps the first.
    BigTwoDealCard deal{.gameNumber = 1};
    // Each hand takes 4 + 13 x 4 = 56 bytes, so the packet is 4 + 2 x 56 = 116 bytes long.
    // Dropping the last 4 removes just the final card of the second hand.
    deal.hands.resize(2);
    deal.hands[0].seat = 0;
    deal.hands[1].seat = 1;
    const CPacket full = deal.packet();
    CPacket cut = received(full, full.writePos() - 4);
    const auto back = BigTwoDealCard::read(cut);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->hands.size(), 1u);

    // A hand with a code that is no card ends the list there, like a cut one.
    CPacket badCard = received(Wire(OP_SC_ROOM_DEAL_CARD).i32(1).i32(0).cards(60, 13).packet);
    const auto badDeal = BigTwoDealCard::read(badCard);
    // The message itself still reads; only the list is empty.
    ASSERT_TRUE(badDeal);
    EXPECT_TRUE(badDeal->hands.empty());

    // Five hands are more than four seats.
    Wire five(OP_SC_ROOM_OPEN_HANDS);
    five.i32(1);
    // The seats run 0, 1, 2, 3, 0, each valid and each with no cards, so it is the number of
    // records that is refused. Unlike a bad record, one too many fails the whole message.
    for (int seat = 0; seat < 5; ++seat) {
        five.i32(seat % 4).i32(0);
    }
    CPacket wire = received(five.packet);
    EXPECT_FALSE(BigTwoOpenHands::read(wire));

    // A result's loser at seat 7 ends the list there.
    Wire result(OP_SC_ROOM_RESULT);
    // Game number, next boss seat and winner seat. The winner's name and three amounts follow,
    // then the loser's seat 7.
    result.i32(1).i32(0).i32(0);
    result.packet << std::string("w");
    result.i64(10).i64(10).i64(0).i32(7);
    result.packet << std::string("x");
    // The loser's money and amount complete the record, so its seat, not a cut, is what ends the
    // list.
    result.i64(0).i64(10);
    CPacket resultWire = received(result.packet);
    const auto resultBack = BigTwoResult::read(resultWire);
    ASSERT_TRUE(resultBack);
    EXPECT_TRUE(resultBack->losers.empty());
}

// The trace must show the opcode by name and each field as name=value; "card" is the name that
// cardList is given for each code.
TEST(BigTwoMessages, TheCatalogueTracesAPlay) {
    const CPacket packet = BigTwoDownCardRequest{.gameNumber = 2, .seat = 1, .cards = {7}}.packet();
    const std::string text = describeMessage(received(packet));
    EXPECT_NE(text.find("OP_CS_BIGTWO_DOWN_CARD"), std::string::npos) << text;
    EXPECT_NE(text.find("card=7"), std::string::npos) << text;
}

}  // namespace
