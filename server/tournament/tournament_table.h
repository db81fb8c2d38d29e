#pragma once
// One table of a tournament: the Hold'em engine dealing tournament chips to the seats of a
// room, bots in the seats that have no person, the table's timer and the bots' think times on
// the io_context. Tournament chips are not money: the engine's buy-ins and cash-outs are not
// posted to the ledger (the tournament's buy-ins, fees and prizes are, by its owner).
//
// Between hands the table knocks out every seat left without chips and tells its owner, who
// gives the places; a seat the engine frees (a player who left, or was moved or knocked out)
// goes back to the lobby through TableSeats::seatFreed.

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/bots/holdem_bot.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/holdem/holdem_game.h"
#include "server/room/table_links.h"

namespace pelora::server {

class TournamentTable {
public:
    struct Owner {
        // The seat of `userId` lost its last chip (between hands).
        std::function<void(std::uint32_t userId)> knockedOut;
        // The seat of `userId` was freed with chips (he left the tournament).
        std::function<void(std::uint32_t userId)> left;
        // A hand has ended (between hands: the owner may move players or change blinds).
        std::function<void()> handEnded;
    };

    TournamentTable(std::uint32_t roomId, const holdem::HoldemSettings& settings,
                    const bots::HoldemBotSettings& botSettings, const Clock& clock,
                    RandomSource& random, boost::asio::io_context& io, TableSeats& seats,
                    Owner owner);
    ~TournamentTable();
    TournamentTable(const TournamentTable&) = delete;
    TournamentTable& operator=(const TournamentTable&) = delete;

    std::uint32_t roomId() const { return roomId_; }
    // Deals `userId` in at `seat` (the room's seat) with `chips`; a bot is played by the table.
    void sit(int seat, std::uint32_t userId, const std::string& nickname, std::int64_t chips,
             bool bot);
    // The person in `seat` leaves: at once between hands, else when the hand ends.
    void leave(int seat, bool asked);
    // The player's request at this table.
    void act(std::uint32_t userId, const HoldemBetRequest& request);
    void showCards(std::uint32_t userId);
    // From the next hand on; the table's players hear the new stake.
    void setBigBlind(std::int64_t bigBlind);
    // Frees the seat between hands and returns its chips (a move to another table).
    std::optional<std::int64_t> takeOut(std::uint32_t userId);
    // A break: the hand under way is played out, then the next one waits for resume().
    void hold();
    void resume();
    // Held, and no hand running (a stopped table deals nothing more: it waits too).
    bool waiting() const { return stopped_ || (held_ && betweenHands()); }
    // Every person seated at the table gets the packet.
    void tell(const CPacket& packet);
    // ... or the tournament's notice: a chat notice line, and with `inBox` a message box too
    // (for what the player must not miss while the chat box is closed).
    void tellNotice(const std::string& text, bool inBox = false);
    // No hand is running.
    bool betweenHands() const;
    // Seats dealt in with chips.
    int playersWithChips() const;
    std::vector<std::uint32_t> playersSeated() const;
    std::int64_t chipsOf(std::uint32_t userId) const;
    bool isBot(std::uint32_t userId) const;
    std::int64_t handsPlayed() const { return game_.handsPlayed(); }
    // No more timers; nothing more is dealt.
    void stop();

private:
    void feed(const holdem::Event& event);
    void deliver(const games::Outbox& out);
    void botActsLater(int seat, const bots::BotReply& reply);
    void arm(games::TimerRequest timer);
    void knockOutBroke();
    void handBackFreedSeats();
    int seatOf(std::uint32_t userId) const;
    void guarded(const std::function<void()>& work);

    std::uint32_t roomId_;
    bots::HoldemBotSettings botSettings_;
    RandomSource& random_;
    TableSeats& seats_;
    Owner owner_;
    holdem::HoldemGame game_;
    boost::asio::steady_timer timer_;
    std::vector<boost::asio::steady_timer> thinkTimers_;
    std::array<std::uint32_t, kHoldemSeatCount> dealtUser_{};
    std::array<std::optional<bots::HoldemBot>, kHoldemSeatCount> bots_;
    std::array<bool, kHoldemSeatCount> takenOut_{};
    std::int64_t bigBlind_ = 0;
    // The engine's latest timer, and the next hand's while the table is held.
    std::optional<games::TimerRequest> armed_;
    std::optional<games::TimerRequest> heldTimer_;
    bool held_ = false;
    int depth_ = 0;
    bool stopped_ = false;
    // Set while the table lives: the timers' handlers check it before touching the table.
    std::shared_ptr<bool> alive_;
};

}  // namespace pelora::server
