// The Big Two bot: what it plays from a hand on a table, that it answers only after its think
// time, and that it gets back on its feet when the table refuses what it sent.

#include "server/bots/bigtwo_bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "net/messages/bigtwo_messages.h"
#include "rules/hand_evaluation.h"
#include "rules/testing/card_text.h"

namespace pelora::server::bots {
namespace {

using rules::testing::cards;

// An empty string leaves the table as constructed, which choosePlay takes as a lead. Otherwise the
// evaluator fills the cards and ranks and returns the jokbo.
BigTwoTable tableOf(const std::string& played) {
    BigTwoTable table;
    if (!played.empty()) {
        table.jokbo = CheckMade_Poker(cards(played), &table.cards, &table.ranks, kGameTypeBigTwo);
    }
    return table;
}

// Lets two sets of cards compare equal whatever order the bot picked them in.
std::vector<int> sortedCards(std::vector<int> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
}

struct ChoiceCase {
    const char* name;
    const char* hand;
    const char* table;
    int fewestOpponentCards;
    const char* expected;  // "" for a pass
};

TEST(BigTwoBotChoice, KeepsStructureLeadsLowHoldsTwosAndPassesWhenItPays) {
    // The costs in costOf decide most rows. Against 5d, a six would split a pair for 25 extra, so
    // 9s wins. Against Ac, 2h carries 60 extra and the bot passes with opponents at 13 cards, but
    // plays it at 2, within kEndgameCards. Against the straight, the kings with both twos would
    // add 120, so the low straight is cheaper. A lone 2h goes out at once, because a play that
    // empties the hand skips the cost.
    const ChoiceCase cases[] = {
        {"leads its weakest card inside a straight", "3s 4c 5d 6h 7s 9c 9d Kc 2h", "", 13,
         "3s 4c 5d 6h 7s"},
        {"leads a pair rather than break it", "3s 3c 8d Kc Ah 2h", "", 13, "3s 3c"},
        {"leads a single when the weakest stands alone", "3s 8d 8c Kc Ah", "", 13, "3s"},
        {"goes out with its whole hand", "9c 9d", "", 13, "9c 9d"},
        {"beats a single with a card that breaks nothing", "6c 6d 9s Kh Ah", "5d", 13, "9s"},
        {"beats a pair without breaking a triple", "5s 5h 5d 9c 9d Kh", "4c 4d", 13, "9c 9d"},
        {"holds its two while nobody is close", "2h 5c 5d 8s 9s Tc Jd", "Ac", 13, ""},
        {"plays its two when an opponent is close", "2h 5c 5d 8s 9s Tc Jd", "Ac", 2, "2h"},
        {"passes when nothing beats the table", "3s 4c 5d", "2c", 13, ""},
        {"goes out when it can", "2h", "Ac", 13, "2h"},
        {"beats a straight with the cheapest five", "4c 5d 6h 7s 8c 9d Kh Kd Ks 2c 2d",
         "3s 4h 5s 6d 7d", 13, "4c 5d 6h 7s 8c"},
    };
    for (const ChoiceCase& c : cases) {
        const std::vector<int> chosen =
            BigTwoBot::choosePlay(cards(c.hand), tableOf(c.table), c.fewestOpponentCards);
        EXPECT_EQ(sortedCards(chosen), sortedCards(cards(c.expected))) << c.name;
        // A pass has no cards to check against the table.
        if (!chosen.empty()) {
            EXPECT_TRUE(canDownCard(chosen, tableOf(c.table))) << c.name;
        }
    }
}

// Every choice from random hands on random tables is a legal play or a pass, and a leader
// never passes.
TEST(BigTwoBotChoice, EveryChoiceIsLegal) {
    // The fixed seed repeats the same rounds on each run with the same standard library, so the
    // round number in a failure is enough to find it again.
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> deck(52);
        std::iota(deck.begin(), deck.end(), 0);
        std::shuffle(deck.begin(), deck.end(), rng);
        // Hands run from 1 to 13 cards, taken from deck positions 0 to 12. The table's cards start
        // at position 20, so the two never share a card.
        const std::vector<int> hand(deck.begin(), deck.begin() + 1 + round % 13);
        BigTwoTable table;
        // Size 0 is a lead. Hand sizes cycle by 13 and table sizes by 5, so every pairing of the
        // two comes up within 65 rounds.
        const std::size_t size = std::array<std::size_t, 5>{0, 1, 2, 3, 5}[round % 5];
        if (size > 0) {
            table = evaluateBigTwoPlay({deck.begin() + 20, deck.begin() + 20 + size});
        }
        const std::vector<int> chosen = BigTwoBot::choosePlay(hand, table, round % 14);
        // Also covers drawn cards that form no combination: a negative jokbo makes choosePlay
        // lead, and a lead falls back to the weakest single card.
        if (table.jokbo < 0) {
            ASSERT_FALSE(chosen.empty()) << round;
        }
        if (!chosen.empty()) {
            ASSERT_TRUE(canDownCard(chosen, table)) << round;
            for (int code : chosen) {
                ASSERT_NE(std::find(hand.begin(), hand.end(), code), hand.end()) << round;
            }
        }
    }
}

// Seats the bot at seat 1 with a clock that moves only when told to. The bot keeps a reference to
// that clock, so clock_ must stay declared before bot_.
class BigTwoBotSeat : public ::testing::Test {
protected:
    BigTwoBotSeat()
        : clock_(std::chrono::system_clock::time_point{}),
          bot_(1, std::chrono::milliseconds(800), clock_) {}

    // The start must come before the deal: it clears the hand and marks the seats as playing, and
    // without that mark the bot would neither report ready nor take a turn. The text must name no
    // more cards than the deal's array holds, since std::copy checks no bounds.
    void dealHand(const std::string& hand) {
        BigTwoStartRound start{.gameNumber = 5, .bossSeat = 1};
        start.seats = {{.seat = 0, .money = 1}, {.seat = 1, .money = 1}};
        bot_.receive(start.packet());
        BigTwoDealCard deal{.gameNumber = 5};
        deal.hands.resize(2);
        deal.hands[0].seat = 0;
        deal.hands[0].cards.fill(52);
        deal.hands[1].seat = 1;
        const std::vector<int> codes = cards(hand);
        std::copy(codes.begin(), codes.end(), deal.hands[1].cards.begin());
        bot_.receive(deal.packet());
    }

    // The answer once its think time has passed; nothing before.
    template <class M>
    std::optional<M> answer() {
        // An early call returns nothing and leaves the answer waiting, so this check does not
        // disturb the one below.
        if (bot_.takeAnswer()) {
            ADD_FAILURE() << "answered before its think time";
        }
        // Exactly the think time is enough: an answer is due once the clock reaches its due time,
        // not only after it.
        clock_.advance(std::chrono::milliseconds(800));
        std::optional<CPacket> packet = bot_.takeAnswer();
        if (!packet) {
            return std::nullopt;
        }
        packet->seekRead(0);
        return M::read(*packet);
    }

    ManualClock clock_;
    BigTwoBot bot_;
};

TEST_F(BigTwoBotSeat, AnswersTheDealAndItsTurnAfterItsThinkTime) {
    dealHand("3s 4s 5s 6s 7s 8d 9d Td Jd Qd Kd Ah 2c");
    const auto ready = answer<BigTwoTurnReady>();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->gameNumber, 5);
    EXPECT_EQ(ready->seat, 1);

    bot_.receive(BigTwoTurnSlot{.gameNumber = 5, .seat = 0}.packet());
    EXPECT_FALSE(bot_.answerDue());  // not its turn
    bot_.receive(BigTwoTurnSlot{.gameNumber = 5, .seat = 1}.packet());
    const auto lead = answer<BigTwoDownCardRequest>();
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->seat, 1);
    // The only five cards that hold the weakest card, 3s, and spend no two. Five-card hands are
    // tried before smaller ones.
    EXPECT_EQ(sortedCards({lead->cards.begin(), lead->cards.end()}),
              sortedCards(cards("3s 4s 5s 6s 7s")));

    // The table reports the play; the cards leave the bot's hand.
    bot_.receive(BigTwoDownCard{.gameNumber = 5, .seat = 1, .cards = lead->cards}.packet());
    // 13 less the 5 played. Sending the request removes nothing; the hand shrinks only on the
    // table's report.
    EXPECT_EQ(bot_.hand().size(), 8u);
}

TEST_F(BigTwoBotSeat, TriesAnotherAnswerWhenTheTableRefusesOne) {
    dealHand("3s 4s 5s 6s 7s 8d 9d Td Jd Qd Kd Ah 2c");
    answer<BigTwoTurnReady>();
    // The bot missed the play on the table (it joined late): it leads, the table refuses.
    bot_.receive(BigTwoTurnSlot{.gameNumber = 5, .seat = 1}.packet());
    const auto first = answer<BigTwoDownCardRequest>();
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->cards.empty());
    // The same turn again with no report of a play in between is how the bot recognises a refusal.
    // Its last answer held cards, so it now passes.
    bot_.receive(BigTwoTurnSlot{.gameNumber = 5, .seat = 1}.packet());
    const auto second = answer<BigTwoDownCardRequest>();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->cards.empty());  // a pass is right when following
    // The pass brought no report either, so the bot switches back from passing to a card.
    bot_.receive(BigTwoTurnSlot{.gameNumber = 5, .seat = 1}.packet());
    const auto third = answer<BigTwoDownCardRequest>();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->cards.size(), 1u);  // and the weakest card when leading
}

}  // namespace
}  // namespace pelora::server::bots
