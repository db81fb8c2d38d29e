// The Baccarat messages: every layout round-trips, and the reader refuses hands, winners,
// points, card codes and card counts that no Punto Banco round can hold.

#include "net/messages/baccarat_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/messages/message_catalog.h"

namespace {

// A message struct is written to a packet and its bytes are copied into a second packet, as if
// they had come over the network, so the reader has nothing but those bytes to work from.
// Well-formed messages go through roundTrip and are compared field by field. Bad values are
// written as plain int32s, past the bounds in fields(), and read by the message type under test.
// The last test shows the milder outcome of a record list: a bad record ends the list and the
// message still reads.
CPacket received(const CPacket& sent) {
    CPacket in(sent.opcode());
    std::copy_n(sent.payload(), sent.writePos(), in.prepareReceive(sent.writePos()));
    return in;
}

// Reads the message back and also checks that no bytes are left over, which catches a reader that
// stops early. The checks are EXPECTs because a gtest ASSERT cannot be used in a function that
// returns a value; value_or then gives a default message after a failed read.
template <class M>
M roundTrip(const M& message) {
    CPacket wire = received(message.packet());
    const auto back = M::read(wire);
    EXPECT_TRUE(back);
    EXPECT_FALSE(wire.hasRemaining());
    // This check gets a fresh copy because wire has already been read to its end.
    EXPECT_TRUE(messageRewritesStably(received(message.packet())));
    return back.value_or(M{});
}

// A packet of int32 fields with the opcode of M.
template <class M>
CPacket int32s(const std::vector<int32_t>& values) {
    CPacket out(M::kOpcode);
    for (int32_t v : values) {
        out << v;
    }
    return received(out);
}

TEST(BaccaratMessages, LayoutsRoundTrip) {
    // The status stays 0; with any other value fields() returns after it and the seats are never
    // written.
    BaccaratStartRound start{.gameNumber = 12};
    start.seats = {{.seat = 0, .money = 5'000}, {.seat = 6, .money = 1}};
    const BaccaratStartRound startBack = roundTrip(start);
    ASSERT_EQ(startBack.seats.size(), 2u);
    EXPECT_EQ(startBack.seats[1].seat, 6);
    EXPECT_EQ(startBack.seats[1].money, 1);

    const BaccaratDownCard down = roundTrip(BaccaratDownCard{
        .gameNumber = 3, .hand = baccarat_wire::kHandBanker, .cards = {0, 51, 17}});
    EXPECT_EQ(down.cards, (std::vector<int32_t>{0, 51, 17}));
    EXPECT_EQ(down.hand, baccarat_wire::kHandBanker);

    const BaccaratRoundResult result = roundTrip(
        BaccaratRoundResult{.gameNumber = 3, .winner = baccarat_wire::kWinnerTie, .points = 77});
    // 77 splits into 77 / 10 = 7 for the player and 77 % 10 = 7 for the banker, a tie.
    EXPECT_EQ(result.playerPoints(), 7);
    EXPECT_EQ(result.bankerPoints(), 7);

    BaccaratDealCard deal{.gameNumber = 4};
    deal.seats.push_back({.seat = 6});
    // 52 is the highest code the reader lets through, and 6 above is the last seat.
    deal.seats[0].cards.fill(52);
    EXPECT_EQ(roundTrip(deal).seats.size(), 1u);
    EXPECT_EQ(roundTrip(BaccaratChangeBoss{.gameNumber = 9}).gameNumber, 9);
}

// A seat the table does not have stays in the list: the table skips it and applies the rest.
TEST(BaccaratMessages, StartRoundKeepsEverySeatForTheTableToCheck) {
    // The round's seat is read as a plain int32, without the seat bound of the deal message, so 9
    // and -1 do not end the list.
    BaccaratStartRound start;
    start.seats = {{.seat = 9, .money = 1}, {.seat = -1, .money = 2}, {.seat = 3, .money = 3}};
    EXPECT_EQ(roundTrip(start).seats.size(), 3u);
}

TEST(BaccaratMessages, MalformedMessagesAreRefused) {
    struct Case {
        const char* what;
        std::function<bool()> reads;
    };
    const Case cases[] = {
        {"a fourth card",
         [] {
             // Game number 1, hand 0, count 4. All four cards are there, so only the limit of
             // three can refuse it.
             auto p = int32s<BaccaratDownCard>({1, 0, 4, 1, 2, 3, 4});
             return BaccaratDownCard::read(p).has_value();
         }},
        {"a negative count",
         [] {
             auto p = int32s<BaccaratDownCard>({1, 0, -1});
             return BaccaratDownCard::read(p).has_value();
         }},
        {"a third hand",
         [] {
             auto p = int32s<BaccaratDownCard>({1, 2, 1, 5});
             return BaccaratDownCard::read(p).has_value();
         }},
        {"a card code 53",
         [] {
             auto p = int32s<BaccaratDownCard>({1, 0, 2, 5, 53});
             return BaccaratDownCard::read(p).has_value();
         }},
        {"a negative card code",
         [] {
             auto p = int32s<BaccaratDownCard>({1, 1, 1, -4});
             return BaccaratDownCard::read(p).has_value();
         }},
        {"cards cut short",
         [] {
             // The count of 3 is allowed, but the payload ends after two cards.
             auto p = int32s<BaccaratDownCard>({1, 1, 3, 4, 5});
             return BaccaratDownCard::read(p).has_value();
         }},
        {"winner 3",
         [] {
             auto p = int32s<BaccaratRoundResult>({1, 3, 0});
             return BaccaratRoundResult::read(p).has_value();
         }},
        {"points 100",
         [] {
             auto p = int32s<BaccaratRoundResult>({1, 0, 100});
             return BaccaratRoundResult::read(p).has_value();
         }},
        {"points negative",
         [] {
             auto p = int32s<BaccaratRoundResult>({1, 0, -1});
             return BaccaratRoundResult::read(p).has_value();
         }},
        {"a result cut short",
         [] {
             auto p = int32s<BaccaratRoundResult>({1, 0});
             return BaccaratRoundResult::read(p).has_value();
         }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.reads()) << c.what;
    }
}

// A dealt seat outside the seven ends the list there; the seats before it stand.
TEST(BaccaratMessages, DealListEndsAtASeatOutsideTheTable) {
    // Game number 7, then seat 2 with its thirteen cards. The second record is just as complete,
    // but its seat 7 is one past the last, 6.
    std::vector<int32_t> fields = {7, 2};
    fields.insert(fields.end(), baccarat_wire::kDealtCards, 52);
    fields.push_back(7);
    fields.insert(fields.end(), baccarat_wire::kDealtCards, 52);
    CPacket p = int32s<BaccaratDealCard>(fields);
    const auto deal = BaccaratDealCard::read(p);
    ASSERT_TRUE(deal);
    ASSERT_EQ(deal->seats.size(), 1u);
    EXPECT_EQ(deal->seats[0].seat, 2);
}

}  // namespace
