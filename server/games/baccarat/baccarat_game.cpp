/*
 * Runs one baccarat table as a state machine driven by timers. Each step fills an Outbox with the
 * messages, log lines and next timer, and leaves it to the caller to act on them. wake moves an
 * idle table to Waiting; onTimer then takes it through the opening cards, any third cards and the
 * result, and back to Waiting. All cards of a round are drawn when it starts, so the later steps
 * just reveal what round_ already holds.
 */
#include "server/games/baccarat/baccarat_game.h"

#include <string>
#include <utility>

#include "net/messages/baccarat_messages.h"

namespace pelora::server::baccarat {

namespace {

constexpr int kSeatCount = baccarat_wire::kSeats;

const char* winnerName(std::int32_t winner) {
    switch (winner) {
        case baccarat_wire::kWinnerPlayer:
            return "player wins";
        case baccarat_wire::kWinnerBanker:
            return "banker wins";
        default:
            return "tie";
    }
}

}  // namespace

BaccaratGame::BaccaratGame(BaccaratSettings settings, const Clock& clock)
    : settings_(settings), clock_(clock) {
    // Later code relies on both limits: shuffle computes shoe_.size() - 1, which needs at least
    // one card, and draw does not check whether the shoe has run out.
    if (settings_.decks < 1) {
        settings_.decks = 1;
    }
    // A round takes at most six cards.
    if (settings_.cutCards < 6) {
        settings_.cutCards = 6;
    }
}

games::Outbox BaccaratGame::wake() {
    games::Outbox out;
    // A table that is already running is left alone, so a repeated wake neither restarts a round
    // nor asks for a second timer.
    if (step_ == Step::Idle) {
        after(out, Step::Waiting, settings_.firstRound);
    }
    return out;
}

games::Outbox BaccaratGame::onTimer(std::uint64_t token, const std::vector<TableSeat>& seats,
                                    bool watched, RandomSource& random) {
    games::Outbox out;
    // Each call to after issues the next token, so a timer that was replaced is ignored: with
    // token 6 current, a late 5 changes nothing.
    if (token != token_ || step_ == Step::Idle) {
        return out;
    }
    switch (step_) {
        case Step::Waiting:
            // No timer is requested on this path, so an unwatched table rests until the next wake.
            if (!watched) {
                step_ = Step::Idle;
                break;
            }
            startRound(out, seats, random);
            after(out, Step::Opening, settings_.cardStep);
            break;
        case Step::Opening: {
            putDown(out, baccarat_wire::kHandPlayer, round_->player, 2);
            putDown(out, baccarat_wire::kHandBanker, round_->banker, 2);
            // The third cards are independent: a player hand of two with a banker hand of three
            // skips PlayerThird.
            const Step next = round_->player.size() > 2   ? Step::PlayerThird
                              : round_->banker.size() > 2 ? Step::BankerThird
                                                          : Step::Result;
            after(out, next, settings_.cardStep);
            break;
        }
        case Step::PlayerThird:
            putDown(out, baccarat_wire::kHandPlayer, round_->player, 3);
            after(out, round_->banker.size() > 2 ? Step::BankerThird : Step::Result,
                  settings_.cardStep);
            break;
        case Step::BankerThird:
            putDown(out, baccarat_wire::kHandBanker, round_->banker, 3);
            after(out, Step::Result, settings_.cardStep);
            break;
        case Step::Result:
            finishRound(out);
            after(out, Step::Waiting, settings_.resultPause);
            break;
        case Step::Idle:
            break;
    }
    return out;
}

void BaccaratGame::startRound(games::Outbox& out, const std::vector<TableSeat>& seats,
                              RandomSource& random) {
    // The shoe is replaced between rounds, not during one. With cutCards at 6, 6 cards left still
    // play a round and 5 bring a new shoe.
    if (shoe_.empty() || cardsLeft() < static_cast<std::size_t>(settings_.cutCards)) {
        shuffle(random);
        out.logLines.push_back("a new shoe of " + std::to_string(settings_.decks) + " decks");
    }
    ++gameNumber_;
    roundStarted_ = clock_.monotonicTime();
    round_ = dealRound([this] { return draw(); });

    BaccaratStartRound start{.gameNumber = gameNumber_};
    for (const TableSeat& seat : seats) {
        start.seats.push_back({seat.seat, seat.money});
    }
    out.messages.emplace_back(games::SeatSet::everyone(kSeatCount), start.packet());
}

// Sends the first count cards of the hand, not just the new one, so a third-card step repeats the
// first two. count must not exceed cards.size().
void BaccaratGame::putDown(games::Outbox& out, std::int32_t hand,
                           const std::vector<std::int32_t>& cards, std::size_t count) const {
    BaccaratDownCard down{.gameNumber = gameNumber_, .hand = hand};
    down.cards.assign(cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(count));
    out.messages.emplace_back(games::SeatSet::everyone(kSeatCount), down.packet());
}

void BaccaratGame::finishRound(games::Outbox& out) {
    const Round& round = *round_;
    const int player = round.playerPoints();
    const int banker = round.bankerPoints();
    // Both totals travel in one number: player 7 and banker 4 give 74.
    const BaccaratRoundResult result{
        .gameNumber = gameNumber_, .winner = round.winner(), .points = player * 10 + banker};
    out.messages.emplace_back(games::SeatSet::everyone(kSeatCount), result.packet());
    ++roundsPlayed_;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.monotonicTime() -
                                                                            roundStarted_);
    out.logLines.push_back(
        "baccarat round " + std::to_string(gameNumber_) + ": player " + std::to_string(player) +
        " (" + std::to_string(round.player.size()) + " cards), banker " + std::to_string(banker) +
        " (" + std::to_string(round.banker.size()) + " cards), " + winnerName(round.winner()) +
        ", dealt in " + std::to_string(took.count()) + " ms");
}

// Fisher-Yates over every card of every deck.
void BaccaratGame::shuffle(RandomSource& random) {
    shoe_.clear();
    for (int deck = 0; deck < settings_.decks; ++deck) {
        for (std::int32_t code = 0; code < 52; ++code) {
            shoe_.push_back(code);
        }
    }
    for (std::size_t i = shoe_.size() - 1; i > 0; --i) {
        // The bound is i + 1 so that j can equal i and a card may stay where it is, which a fair
        // shuffle needs.
        const std::size_t j = random.below(static_cast<std::uint32_t>(i + 1));
        std::swap(shoe_[i], shoe_[j]);
    }
    next_ = 0;
}

std::int32_t BaccaratGame::draw() {
    // startRound leaves at least six cards, all a round can take.
    return shoe_[next_++];
}

void BaccaratGame::after(games::Outbox& out, Step step, std::chrono::milliseconds wait) {
    step_ = step;
    out.nextTimer = games::TimerRequest{wait, ++token_};
}

}  // namespace pelora::server::baccarat
