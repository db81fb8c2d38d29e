#pragma once
// A Hold'em table without a room or a socket: the real engine, a manual clock, a seeded or a
// stacked deck, and a log of everything the engine sent, so a test plays whole hands by feeding
// events and reading the messages back with the message structs.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/messages/holdem_messages.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/holdem/holdem_game.h"

namespace pelora::server::testing {

// A random source that makes the engine's shuffle come out as a chosen deal. The engine
// shuffles downward (Fisher-Yates, one draw per position from the top) and deals from the top,
// so the draws that put the wanted cards there can be worked out in advance. Give the cards in
// the order they are dealt: the first pocket card of each seat round the table from the small
// blind's seat (heads-up: from the big blind's), then the second cards, then the five board
// cards. Draws beyond the planned ones are 0.
class StackedDeck final : public RandomSource {
public:
    void stack(const std::vector<uint8_t>& dealOrder) {
        std::vector<uint8_t> wanted(kDeck, 0);
        std::vector<bool> used(kDeck, false);
        for (std::size_t k = 0; k < dealOrder.size(); ++k) {
            wanted[kDeck - 1 - k] = dealOrder[k];
            used[dealOrder[k]] = true;
        }
        std::size_t fillAt = 0;
        for (uint8_t code = 0; code < kDeck; ++code) {
            if (!used[code]) {
                wanted[fillAt++] = code;
            }
        }
        std::vector<uint8_t> deck(kDeck);
        for (uint8_t code = 0; code < kDeck; ++code) {
            deck[code] = code;
        }
        draws_.clear();
        next_ = 0;
        for (std::size_t i = kDeck - 1; i > 0; --i) {
            const auto at = std::find(deck.begin(), deck.begin() + i + 1, wanted[i]);
            const uint32_t j = static_cast<uint32_t>(at - deck.begin());
            draws_.push_back(j);
            std::swap(deck[i], deck[j]);
        }
    }

    void fill(std::span<uint8_t> bytes) override {
        const uint32_t draw = next_ < draws_.size() ? draws_[next_++] : 0;
        std::fill(bytes.begin(), bytes.end(), 0);
        for (std::size_t b = 0; b < bytes.size() && b < 4; ++b) {
            bytes[b] = static_cast<uint8_t>(draw >> (8 * b));
        }
    }

private:
    static constexpr std::size_t kDeck = 52;
    std::vector<uint32_t> draws_;
    std::size_t next_ = 0;
};

// A card code from rank (0 the deuce .. 12 the ace) and suit.
constexpr uint8_t card(int rank, int suit) {
    return static_cast<uint8_t>(rank * 4 + suit);
}

struct SentMessage {
    games::SeatSet to;
    CPacket packet;
};

class HoldemTable {
public:
    explicit HoldemTable(holdem::HoldemSettings settings = {}, uint64_t seed = 1)
        : seeded_(seed), clock_(std::chrono::system_clock::time_point{}), game_(settings, clock_) {}

    holdem::HoldemGame& game() { return game_; }
    ManualClock& clock() { return clock_; }
    StackedDeck& deck() {
        random_ = &stacked_;
        return stacked_;
    }

    games::Outbox feed(const holdem::Event& event) {
        games::Outbox out = game_.on(event, *random_);
        for (const auto& [to, packet] : out.messages) {
            sent_.push_back({to, packet});
        }
        for (const games::Transfer& t : out.money) {
            money_.push_back(t);
        }
        if (out.nextTimer) {
            timer_ = out.nextTimer;
        }
        return out;
    }

    void sit(int seat, int64_t stack) {
        feed(holdem::SitDown{.seat = seat,
                             .userId = userIdOf(seat),
                             .nickname = "p" + std::to_string(seat),
                             .stack = stack});
    }
    static uint32_t userIdOf(int seat) { return 100 + static_cast<uint32_t>(seat); }

    // Lets the latest requested timer run out.
    games::Outbox fireTimer() {
        const games::TimerRequest due = timer_.value_or(games::TimerRequest{});
        clock_.advance(due.after);
        return feed(holdem::TimerFired{due.token});
    }
    // Fires timers until someone's turn runs (or the table waits for players).
    void runToTurn() {
        for (int guard = 0; guard < 20; ++guard) {
            const auto phase = game_.phase();
            if (phase == holdem::TablePhase::Betting || phase == holdem::TablePhase::Waiting) {
                return;
            }
            fireTimer();
        }
    }
    // Fires timers until the hand's result is out.
    void runToResult() {
        for (int guard = 0; guard < 20 && game_.phase() != holdem::TablePhase::Result; ++guard) {
            fireTimer();
        }
    }

    games::Outbox act(int seat, int32_t action, int64_t amount = 0) {
        return feed(holdem::Act{seat, {game_.gameNumber(), seat, action, amount}});
    }
    // The seat whose turn it is checks or calls, whichever is owed.
    games::Outbox checkOrCall() {
        const int seat = game_.turnSeat();
        int64_t highest = 0;
        for (int s = 0; s < game_.seatCount(); ++s) {
            highest = std::max(highest, game_.seat(s).streetBet);
        }
        const auto view = game_.seat(seat);
        const int64_t owed = std::min(highest - view.streetBet, view.stack);
        return owed > 0 ? act(seat, kHoldemCall, owed) : act(seat, kHoldemCheck);
    }

    // The messages of type M that reached `seat` (or the watchers, for seat -1), oldest first.
    template <class M>
    std::vector<M> received(int seat) const {
        std::vector<M> found;
        for (const SentMessage& m : sent_) {
            const bool reaches = seat < 0 ? m.to.watchers : m.to.has(seat);
            if (!reaches || m.packet.opcode() != M::kOpcode) {
                continue;
            }
            CPacket copy = m.packet;
            copy.seekRead(0);
            if (auto message = M::read(copy)) {
                found.push_back(*message);
            }
        }
        return found;
    }
    template <class M>
    std::optional<M> last(int seat) const {
        auto all = received<M>(seat);
        return all.empty() ? std::nullopt : std::optional<M>(all.back());
    }

    const std::vector<SentMessage>& sent() const { return sent_; }
    const std::vector<games::Transfer>& money() const { return money_; }
    const std::optional<games::TimerRequest>& timer() const { return timer_; }
    void forgetSent() { sent_.clear(); }

    // Chips the table's account holds by the transfers: bought in less paid out.
    int64_t tableAccount() const {
        int64_t held = 0;
        for (const games::Transfer& t : money_) {
            if (t.to.kind == games::ChipAccount::Kind::Table) {
                held += t.amount;
            }
            if (t.from.kind == games::ChipAccount::Kind::Table) {
                held -= t.amount;
            }
        }
        return held;
    }
    // Chips the engine says are at the table: every stack and the pot.
    int64_t chipsAtTable() {
        int64_t chips = game_.potTotal();
        for (int s = 0; s < game_.seatCount(); ++s) {
            chips += game_.seat(s).stack;
        }
        return chips;
    }

private:
    SeededRandomSource seeded_;
    StackedDeck stacked_;
    RandomSource* random_ = &seeded_;
    ManualClock clock_;
    holdem::HoldemGame game_;
    std::vector<SentMessage> sent_;
    std::vector<games::Transfer> money_;
    std::optional<games::TimerRequest> timer_;
};

}  // namespace pelora::server::testing
