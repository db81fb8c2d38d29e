// The Baccarat dealer: rounds run step by step on its timers while the table is watched, every
// card put down is the round's own and the winner is the rules' winner of those cards, no money
// ever moves, a stale timer changes nothing and the shoe is shuffled again when it runs low.

#include "server/games/baccarat/baccarat_game.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "net/messages/baccarat_messages.h"

namespace pelora::server::baccarat {
namespace {

using namespace std::chrono_literals;

class BaccaratGameTest : public ::testing::Test {
protected:
    BaccaratGameTest()
        : clock_(std::chrono::system_clock::time_point{}), game_(settings(), clock_) {}

    static BaccaratSettings settings() {
        BaccaratSettings s;
        s.decks = 1;
        return s;
    }

    // Fires the timer the outbox asked for.
    games::Outbox fire(const games::Outbox& before, bool watched = true) {
        EXPECT_TRUE(before.nextTimer);
        clock_.advance(before.nextTimer ? before.nextTimer->after : 0ms);
        return game_.onTimer(before.nextTimer ? before.nextTimer->token : 0, seats_, watched,
                             random_);
    }

    // Plays one whole round from a Waiting table; the messages in order.
    std::vector<CPacket> playRound(games::Outbox& out) {
        std::vector<CPacket> sent;
        do {
            out = fire(out);
            for (auto& [to, packet] : out.messages) {
                EXPECT_EQ(to, games::SeatSet::everyone(baccarat_wire::kSeats));
                sent.push_back(packet);
            }
            EXPECT_TRUE(out.money.empty()) << "watchers bet nothing";
        } while (game_.step() != Step::Waiting);
        return sent;
    }

    ManualClock clock_;
    SeededRandomSource random_{7};
    BaccaratGame game_;
    std::vector<TableSeat> seats_ = {{0, 1'000}, {4, 2'500}};
};

TEST_F(BaccaratGameTest, RoundsShowTheirCardsAndTheRulesWinner) {
    games::Outbox out = game_.wake();
    ASSERT_EQ(game_.step(), Step::Waiting);
    std::map<int32_t, int> winners;
    for (int r = 1; r <= 20; ++r) {
        const std::vector<CPacket> sent = playRound(out);
        ASSERT_GE(sent.size(), 4u);
        CPacket first = sent.front();
        const auto start = BaccaratStartRound::read(first);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->gameNumber, r);
        ASSERT_EQ(start->seats.size(), 2u);
        EXPECT_EQ(start->seats[1].seat, 4);
        EXPECT_EQ(start->seats[1].money, 2'500);

        // The last cards put down of each hand are the hand.
        std::vector<int32_t> hands[2];
        for (size_t i = 1; i + 1 < sent.size(); ++i) {
            CPacket p = sent[i];
            const auto down = BaccaratDownCard::read(p);
            ASSERT_TRUE(down) << "message " << i << " of round " << r;
            EXPECT_EQ(down->gameNumber, r);
            hands[down->hand] = down->cards;
        }
        CPacket last = sent.back();
        const auto result = BaccaratRoundResult::read(last);
        ASSERT_TRUE(result);
        const Round& round = *game_.round();
        EXPECT_EQ(hands[0], round.player);
        EXPECT_EQ(hands[1], round.banker);
        EXPECT_EQ(result->winner, winnerOf(handPoints(hands[0]), handPoints(hands[1])));
        EXPECT_EQ(result->playerPoints(), handPoints(hands[0]));
        EXPECT_EQ(result->bankerPoints(), handPoints(hands[1]));
        ++winners[result->winner];
    }
    EXPECT_EQ(game_.roundsPlayed(), 20);
    EXPECT_GE(winners.size(), 2u) << "twenty rounds of a shuffled shoe are not all alike";
}

TEST_F(BaccaratGameTest, AnUnwatchedTableGoesIdleAndWakesAgain) {
    games::Outbox out = game_.wake();
    playRound(out);
    // Nobody is left when the pause ends: no round starts and no timer is asked for.
    out = fire(out, false);
    EXPECT_TRUE(out.messages.empty());
    EXPECT_FALSE(out.nextTimer);
    EXPECT_EQ(game_.step(), Step::Idle);
    out = game_.wake();
    ASSERT_TRUE(out.nextTimer);
    playRound(out);
    EXPECT_EQ(game_.gameNumber(), 2);
    // A second wake of a running table asks for nothing.
    EXPECT_FALSE(game_.wake().nextTimer);
}

TEST_F(BaccaratGameTest, AStaleTimerChangesNothing) {
    const games::Outbox first = game_.wake();
    const games::Outbox started = fire(first);
    ASSERT_EQ(game_.step(), Step::Opening);
    const games::Outbox stale = game_.onTimer(first.nextTimer->token, seats_, true, random_);
    EXPECT_TRUE(stale.messages.empty());
    EXPECT_FALSE(stale.nextTimer);
    EXPECT_EQ(game_.step(), Step::Opening);
    EXPECT_TRUE(
        game_.onTimer(started.nextTimer->token + 1, seats_, true, random_).messages.empty());
}

TEST_F(BaccaratGameTest, TheShoeIsShuffledAgainWhenItRunsLow) {
    games::Outbox out = game_.wake();
    size_t shuffles = 0;
    for (int r = 0; r < 30; ++r) {
        out = fire(out);  // the round's start: its cards are taken
        for (const std::string& line : out.logLines) {
            shuffles += line.find("new shoe") != std::string::npos ? 1 : 0;
        }
        // A round starts with at least the cut's sixteen cards and takes at most six.
        EXPECT_GE(game_.cardsLeft(), 10u) << "round " << r;
        while (game_.step() != Step::Waiting) {
            out = fire(out);
        }
    }
    // One deck of 52 with a cut at 16 lasts some eight rounds of four to six cards.
    EXPECT_GE(shuffles, 3u);
}

}  // namespace
}  // namespace pelora::server::baccarat
