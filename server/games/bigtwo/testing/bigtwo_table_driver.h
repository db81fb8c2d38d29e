#pragma once
// Drives a Big Two table without a socket, as the room will: events in, each outbox's messages
// into per-seat inboxes (and to the seat's bot, when it has one), its timer armed on a manual
// clock, its money applied to a book that refuses an overdraft as the ledger does. A stacked
// deck deals the hands a test writes down.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/packet.h"
#include "server/bots/bigtwo_bot.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/bigtwo/bigtwo_game.h"
#include "server/games/bigtwo/bigtwo_requests.h"

namespace pelora::server::bigtwo::testing {

// A random source whose shuffle leaves the deck in the given order: seat by seat, thirteen
// cards each, from the front. The rest of the deck follows in code order.
class StackedDeck final : public RandomSource {
public:
    explicit StackedDeck(const std::vector<int>& front)
        : StackedDeck(std::vector<std::vector<int>>{front}) {}
    // One front per hand, in the order of the hands.
    explicit StackedDeck(const std::vector<std::vector<int>>& fronts) {
        for (const std::vector<int>& front : fronts) {
            stack(front);
        }
    }
    void fill(std::span<std::uint8_t> bytes) override {
        const std::uint32_t value = next_ < draws_.size() ? draws_[next_++] : 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = i < 4 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
        }
    }

private:
    void stack(const std::vector<int>& front) {
        std::vector<int> wanted = front;
        for (int code = 0; code < 52; ++code) {
            if (std::find(wanted.begin(), wanted.end(), code) == wanted.end()) {
                wanted.push_back(code);
            }
        }
        // Replay the table's Fisher-Yates from the top: each draw picks the card wanted there.
        std::vector<int> deck(52);
        for (int i = 0; i < 52; ++i) {
            deck[i] = i;
        }
        for (int i = 51; i > 0; --i) {
            const auto at = std::find(deck.begin(), deck.begin() + i + 1, wanted[i]) - deck.begin();
            draws_.push_back(static_cast<std::uint32_t>(at));
            std::swap(deck[i], deck[at]);
        }
    }

    std::vector<std::uint32_t> draws_;
    std::size_t next_ = 0;
};

class TableDriver {
public:
    TableDriver(const BigTwoSettings& settings, RandomSource& rng)
        : clock_(std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000))),
          game_(settings, clock_),
          rng_(&rng) {}

    Outbox send(const Event& event) {
        Outbox out = game_.on(event, *rng_);
        deliver(out);
        return out;
    }

    // A request as the seat's session would send it.
    Outbox request(int seat, CPacket packet) {
        packet.seekRead(0);
        const std::optional<Event> event = eventFromRequest(seat, packet);
        return event ? send(*event) : Outbox{};
    }

    void sit(int seat, std::int64_t money, const std::string& nickname = "") {
        const auto userId = static_cast<std::uint32_t>(100 + seat);
        balances_[userId] = money;
        send(SitDown{.seat = seat,
                     .userId = userId,
                     .nickname = nickname.empty() ? "p" + std::to_string(seat) : nickname,
                     .money = money});
    }

    // Moves the clock to the armed timer and fires it.
    Outbox fire() {
        if (!timerAt_) {
            return {};
        }
        if (*timerAt_ > clock_.monotonicTime()) {
            clock_.advance(*timerAt_ - clock_.monotonicTime());
        }
        return send(TimerFired{});
    }

    void addBot(int seat, std::chrono::milliseconds thinkTime) {
        bots_[seat] = std::make_unique<bots::BigTwoBot>(seat, thinkTime, clock_);
    }

    // Lets the bots answer and the timers run until no bot and no timer has anything to do
    // or `maxSteps` events went in; returns the number of events.
    int run(int maxSteps) {
        int steps = 0;
        while (steps < maxSteps) {
            if (answerBots()) {
                ++steps;
                continue;
            }
            const auto botDue = earliestBotAnswer();
            const auto timerDue = timerAt_;
            if (!botDue && !timerDue) {
                break;
            }
            if (botDue && (!timerDue || *botDue <= *timerDue)) {
                clock_.advance(*botDue - clock_.monotonicTime());
                continue;
            }
            fire();
            ++steps;
        }
        return steps;
    }

    // The messages of one kind a seat has received, decoded, in order.
    template <class M>
    std::vector<M> received(int seat) const {
        std::vector<M> found;
        for (const CPacket& packet : inbox_[seat]) {
            if (packet.opcode() == M::kOpcode) {
                CPacket copy = packet;
                copy.seekRead(0);
                if (auto m = M::read(copy)) {
                    found.push_back(std::move(*m));
                }
            }
        }
        return found;
    }
    std::vector<uint16_t> opcodesReceived(int seat) const {
        std::vector<uint16_t> opcodes;
        for (const CPacket& packet : inbox_[seat]) {
            opcodes.push_back(packet.opcode());
        }
        return opcodes;
    }
    void clearInboxes() {
        for (auto& inbox : inbox_) {
            inbox.clear();
        }
    }

    BigTwoGame& game() { return game_; }
    ManualClock& clock() { return clock_; }
    // What the last outbox asked for.
    const std::optional<Duration>& timer() const { return timer_; }
    // Whether the inboxes keep what arrives (a long simulation only feeds the bots).
    void keepMessages(bool keep) { keep_ = keep; }
    const std::vector<Transfer>& transfers() const { return transfers_; }
    std::int64_t balance(std::uint32_t userId) const { return balances_.at(userId); }
    const std::map<std::uint32_t, std::int64_t>& balances() const { return balances_; }
    bool overdrawn() const { return overdrawn_; }
    bots::BigTwoBot* bot(int seat) { return bots_[seat].get(); }

private:
    void deliver(const Outbox& out) {
        for (const auto& [seats, packet] : out.messages) {
            for (int s = 0; s < 4; ++s) {
                if (seats.has(s)) {
                    if (keep_) {
                        inbox_[s].push_back(packet);
                    }
                    if (bots_[s]) {
                        bots_[s]->receive(packet);
                    }
                }
            }
        }
        for (const Transfer& t : out.money) {
            auto& from = balances_[static_cast<std::uint32_t>(t.from.id)];
            if (t.amount <= 0 || from < t.amount) {
                overdrawn_ = true;
                continue;
            }
            from -= t.amount;
            balances_[static_cast<std::uint32_t>(t.to.id)] += t.amount;
            transfers_.push_back(t);
        }
        timer_ = out.nextTimer;
        timerAt_.reset();
        if (timer_) {
            timerAt_ = clock_.monotonicTime() + *timer_;
        }
    }

    bool answerBots() {
        for (int s = 0; s < 4; ++s) {
            if (bots_[s]) {
                if (std::optional<CPacket> answer = bots_[s]->takeAnswer()) {
                    request(s, std::move(*answer));
                    return true;
                }
            }
        }
        return false;
    }

    std::optional<std::chrono::steady_clock::time_point> earliestBotAnswer() const {
        std::optional<std::chrono::steady_clock::time_point> earliest;
        for (const auto& bot : bots_) {
            if (bot) {
                if (auto due = bot->answerDue(); due && (!earliest || *due < *earliest)) {
                    earliest = due;
                }
            }
        }
        return earliest;
    }

    ManualClock clock_;
    BigTwoGame game_;
    RandomSource* rng_;
    std::array<std::vector<CPacket>, 4> inbox_;
    std::array<std::unique_ptr<bots::BigTwoBot>, 4> bots_;
    std::optional<Duration> timer_;
    std::optional<std::chrono::steady_clock::time_point> timerAt_;
    bool keep_ = true;
    std::vector<Transfer> transfers_;
    std::map<std::uint32_t, std::int64_t> balances_;
    bool overdrawn_ = false;
};

}  // namespace pelora::server::bigtwo::testing
