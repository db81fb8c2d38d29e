#pragma once
// A Hold'em table where only bots play, driven without a room or a socket: every message goes
// to the bot of each seat it is addressed to, every reply comes back as the same Act event a
// player's request becomes, and the table's timers fire when no bot has anything to say. A bot
// that has lost its stack leaves between hands and a fresh one buys in, so the table never runs
// dry. For the long seeded simulation and the benchmarks.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/bots/holdem_bot.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/holdem/holdem_game.h"

namespace pelora::server::testing {

class HoldemBotTable {
public:
    using Observer = std::function<void(const holdem::Event&, const games::Outbox&)>;

    HoldemBotTable(int seats, int64_t buyIn, uint64_t seed, bots::HoldemBotSettings botSettings)
        : clock_(std::chrono::system_clock::time_point{}),
          random_(seed),
          game_(holdem::HoldemSettings{.seatCount = seats}, clock_),
          buyIn_(buyIn),
          botSettings_(botSettings),
          bots_(seats) {}
    HoldemBotTable(const HoldemBotTable&) = delete;
    HoldemBotTable& operator=(const HoldemBotTable&) = delete;

    // Plays until `hands` more hands are settled. False if the table stalled (no bot to answer
    // and no timer) before that.
    bool play(int64_t hands, const Observer& observe = {}) {
        const int64_t target = game_.handsPlayed() + hands;
        while (game_.handsPlayed() < target) {
            reseatBrokeBots(observe);
            if (!pending_.empty()) {
                const holdem::Act act = pending_.front();
                pending_.pop_front();
                feed(act, observe);
            } else if (timer_) {
                const games::TimerRequest due = *timer_;
                timer_.reset();
                clock_.advance(due.after);
                feed(holdem::TimerFired{due.token}, observe);
            } else {
                return false;
            }
        }
        return true;
    }

    holdem::HoldemGame& game() { return game_; }
    // Each bot decision's time on the steady clock, in nanoseconds, from now on.
    void measureDecisions(std::vector<double>* nanos) { decisionNanos_ = nanos; }
    int64_t refusals() const { return refusals_; }
    const std::vector<std::string>& refusalTexts() const { return refusalTexts_; }

    // Chips the table's account holds by its transfers: bought in less paid out.
    int64_t tableAccount() const { return tableAccount_; }
    int64_t chipsAtTable() const {
        int64_t chips = game_.potTotal();
        for (int s = 0; s < game_.seatCount(); ++s) {
            chips += game_.seat(s).stack;
        }
        return chips;
    }

private:
    void feed(const holdem::Event& event, const Observer& observe) {
        const games::Outbox out = game_.on(event, random_);
        if (out.wasRefused()) {
            ++refusals_;
            if (refusalTexts_.size() < 10) {
                refusalTexts_.push_back(out.refused);
            }
        }
        for (const games::Transfer& t : out.money) {
            tableAccount_ += t.to.kind == games::ChipAccount::Kind::Table ? t.amount : -t.amount;
        }
        if (out.nextTimer) {
            timer_ = out.nextTimer;
        }
        if (observe) {
            observe(event, out);
        }
        for (const auto& [to, packet] : out.messages) {
            for (int seat = 0; seat < game_.seatCount(); ++seat) {
                if (!to.has(seat) || !bots_[seat]) {
                    continue;
                }
                const auto before = std::chrono::steady_clock::now();
                auto reply = bots_[seat]->onMessage(packet, random_);
                if (reply && decisionNanos_) {
                    decisionNanos_->push_back(std::chrono::duration<double, std::nano>(
                                                  std::chrono::steady_clock::now() - before)
                                                  .count());
                }
                if (reply) {
                    clock_.advance(reply->thinkTime);
                    pending_.push_back(holdem::Act{seat, reply->request});
                }
            }
        }
    }

    // Between hands, a bot without chips gives his seat to a fresh one.
    void reseatBrokeBots(const Observer& observe) {
        const auto phase = game_.phase();
        if (phase != holdem::TablePhase::Waiting && phase != holdem::TablePhase::Starting) {
            return;
        }
        for (int seat = 0; seat < game_.seatCount(); ++seat) {
            const auto view = game_.seat(seat);
            if (view.occupied && view.stack > 0) {
                continue;
            }
            if (view.occupied) {
                feed(holdem::Leave{seat}, observe);
            }
            bots_[seat].emplace(seat, botSettings_);
            feed(holdem::SitDown{.seat = seat,
                                 .userId = nextUserId_++,
                                 .nickname = "bot" + std::to_string(seat),
                                 .stack = buyIn_},
                 observe);
        }
    }

    ManualClock clock_;
    SeededRandomSource random_;
    holdem::HoldemGame game_;
    int64_t buyIn_;
    bots::HoldemBotSettings botSettings_;
    std::vector<std::optional<bots::HoldemBot>> bots_;
    std::deque<holdem::Act> pending_;
    std::optional<games::TimerRequest> timer_;
    uint32_t nextUserId_ = 1000;
    int64_t tableAccount_ = 0;
    int64_t refusals_ = 0;
    std::vector<std::string> refusalTexts_;
    std::vector<double>* decisionNanos_ = nullptr;
};

}  // namespace pelora::server::testing
