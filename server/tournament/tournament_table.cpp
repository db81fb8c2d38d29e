/*
 * Runs one tournament table by passing events through the Hold'em engine and carrying out what
 * comes back. Seatings, bets, leaves, fired timers and bot moves all enter through feed(), which
 * sends the engine's output to the seats, arms its next timer, and clears the seats the engine has
 * freed. Once the outermost event is done and no hand is on, players without chips are knocked out
 * and the owner hears that a hand has ended. dealtUser_ records who holds each seat, with 0 for a
 * free one, and is compared with the engine's own view after each event. After stop() no event is
 * fed any more.
 */
#include "server/tournament/tournament_table.h"

#include <boost/asio/post.hpp>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/base/log.h"
#include "net/messages/holdem_messages.h"
#include "net/messages/logon_messages.h"
#include "server/room/holdem_seat_cast.h"

namespace pelora::server {

namespace asio = boost::asio;

TournamentTable::TournamentTable(std::uint32_t roomId, const holdem::HoldemSettings& settings,
                                 const bots::HoldemBotSettings& botSettings, const Clock& clock,
                                 RandomSource& random, asio::io_context& io, TableSeats& seats,
                                 Owner owner)
    : roomId_(roomId),
      botSettings_(botSettings),
      random_(random),
      seats_(seats),
      owner_(std::move(owner)),
      game_(settings, clock),
      timer_(io),
      alive_(std::make_shared<bool>(true)) {
    // One timer for each seat, so that thinkTimers_ can be indexed by seat number.
    thinkTimers_.reserve(kHoldemSeatCount);
    for (int seat = 0; seat < kHoldemSeatCount; ++seat) {
        thinkTimers_.emplace_back(io);
    }
}

// The timers cancel themselves as they go; their handlers find the table gone.
TournamentTable::~TournamentTable() {
    *alive_ = false;
}

// Cancelling is not enough on its own: a handler whose timer has already expired can still be
// queued and run without an error. It then finds *alive_ false and returns, while stopped_ turns
// away direct calls to feed() and tell().
void TournamentTable::stop() {
    stopped_ = true;
    *alive_ = false;
    timer_.cancel();
    for (auto& think : thinkTimers_) {
        think.cancel();
    }
}

void TournamentTable::sit(int seat, std::uint32_t userId, const std::string& nickname,
                          std::int64_t chips, bool bot) {
    if (seat < 0 || seat >= game_.seatCount() || chips <= 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(seat);
    // The seat's records are filled in before the event is fed, because feed() delivers by
    // dealtUser_ and bots_ and then checks them against the engine. takenOut_ is cleared so that a
    // mark from an earlier player cannot hide this one's leaving from the owner.
    dealtUser_[index] = userId;
    takenOut_[index] = false;
    if (bot) {
        bots_[index].emplace(seat, botSettings_);
    } else {
        bots_[index].reset();
    }
    if (Room* room = seats_.findRoom(roomId_)) {
        room->setMoney(seat, chips);
    }
    feed(holdem::SitDown{.seat = seat, .userId = userId, .nickname = nickname, .stack = chips});
}

// Only feeds the event. The owner is told by handBackFreedSeats(), once the engine has really
// freed the seat, which may be later than this call.
void TournamentTable::leave(int seat, bool asked) {
    if (asked) {
        feed(holdem::Leave{seat});
    } else {
        feed(holdem::Disconnect{seat});
    }
}

void TournamentTable::act(std::uint32_t userId, const HoldemBetRequest& request) {
    const int seat = seatOf(userId);
    // A bot's seat takes no request from outside; its moves come through botActsLater().
    if (seat >= 0 && !bots_[static_cast<std::size_t>(seat)]) {
        feed(holdem::Act{seat, request});
    }
}

void TournamentTable::showCards(std::uint32_t userId) {
    const int seat = seatOf(userId);
    if (seat >= 0) {
        feed(holdem::ShowCards{seat});
    }
}

void TournamentTable::setBigBlind(std::int64_t bigBlind) {
    // An unchanged value returns early, so the players get the stake packet only when the blind
    // really changes.
    if (bigBlind <= 0 || bigBlind == bigBlind_) {
        return;
    }
    bigBlind_ = bigBlind;
    game_.setBigBlind(bigBlind);
    tell(HoldemRoomStake{.stake = bigBlind}.packet());
}

// Sends to the people at the table only; free seats and bots are skipped.
void TournamentTable::tell(const CPacket& packet) {
    Room* room = seats_.findRoom(roomId_);
    if (room == nullptr || stopped_) {
        return;
    }
    for (int seat = 0; seat < game_.seatCount(); ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        if (dealtUser_[index] != 0 && !bots_[index]) {
            seats_.sendToSeat(*room, seat, packet);
        }
    }
}

void TournamentTable::tellNotice(const std::string& text, bool inBox) {
    // Chat kind 3: a notice, a yellow line of its own in the chat box; kind 4 also opens a
    // message box with it.
    constexpr std::uint8_t kChatNotice = 3;
    constexpr std::uint8_t kChatNoticeBox = 4;
    tell(ChatLine{inBox ? kChatNoticeBox : kChatNotice, text, ""}.packet());
}

// Holds back the next hand without touching one in play. If a hand is on, its timers keep running,
// and arm() sets the start of the next hand aside when the engine asks for it.
void TournamentTable::hold() {
    held_ = true;
    if (game_.phase() == holdem::TablePhase::Starting && armed_) {
        // The next hand's timer is kept, not run: resume() runs it.
        heldTimer_ = armed_;
        timer_.cancel();
    }
}

void TournamentTable::resume() {
    held_ = false;
    // held_ is already false here, or arm() would set the timer aside again. The exchange empties
    // heldTimer_, so a second resume() arms nothing. The wait starts over at its full length,
    // whatever had passed before the hold.
    if (const auto timer = std::exchange(heldTimer_, std::nullopt); timer && !stopped_) {
        arm(*timer);
    }
}

// Removes a player between hands and returns his chips, without the owner's left() being called.
// Gives nullopt if he is not seated here or a hand is on.
std::optional<std::int64_t> TournamentTable::takeOut(std::uint32_t userId) {
    const int seat = seatOf(userId);
    if (seat < 0 || !betweenHands()) {
        return std::nullopt;
    }
    // The stack is read and the mark set before the Leave: feeding it can free the seat, and
    // handBackFreedSeats() looks at takenOut_ during that same call.
    const std::int64_t chips = game_.seat(seat).stack;
    takenOut_[static_cast<std::size_t>(seat)] = true;
    feed(holdem::Leave{seat});
    return chips;
}

bool TournamentTable::betweenHands() const {
    const auto phase = game_.phase();
    return phase == holdem::TablePhase::Waiting || phase == holdem::TablePhase::Starting;
}

int TournamentTable::playersWithChips() const {
    int count = 0;
    for (int seat = 0; seat < game_.seatCount(); ++seat) {
        const holdem::SeatView view = game_.seat(seat);
        // A player who is all in has a stack of 0 but chips in the pot, so he still counts: stack
        // 0 with 500 contributed is one player.
        count += view.occupied && (view.stack > 0 || view.contributed > 0) ? 1 : 0;
    }
    return count;
}

std::vector<std::uint32_t> TournamentTable::playersSeated() const {
    std::vector<std::uint32_t> users;
    for (const std::uint32_t user : dealtUser_) {
        if (user != 0) {
            users.push_back(user);
        }
    }
    return users;
}

// 0 stands both for a user who is not seated here and for one with no chips left.
std::int64_t TournamentTable::chipsOf(std::uint32_t userId) const {
    const int seat = seatOf(userId);
    return seat < 0 ? 0 : game_.seat(seat).stack;
}

bool TournamentTable::isBot(std::uint32_t userId) const {
    const int seat = seatOf(userId);
    return seat >= 0 && bots_[static_cast<std::size_t>(seat)].has_value();
}

int TournamentTable::seatOf(std::uint32_t userId) const {
    // 0 marks a free seat in dealtUser_, so searching for it would return the first empty seat as
    // if it were a player's.
    if (userId == 0) {
        return -1;
    }
    for (int seat = 0; seat < game_.seatCount(); ++seat) {
        if (dealtUser_[static_cast<std::size_t>(seat)] == userId) {
            return seat;
        }
    }
    return -1;
}

// --- one event through the engine -----------------------------------------------------------

void TournamentTable::feed(const holdem::Event& event) {
    if (stopped_) {
        return;
    }
    // Owner callbacks and knock-outs can feed further events from inside this one. The depth lets
    // only the outermost call go on to the knock-outs and handEnded below.
    ++depth_;
    // Taken before the event, so that handEnded follows only an event that ended a hand, not one
    // such as a SitDown between hands.
    const bool handWasOn = !betweenHands();
    games::Outbox out = game_.on(event, random_);
    for (const std::string& line : out.logLines) {
        engine::log("tournament table %u: %s", roomId_, line.c_str());
    }
    // The engine's buy-ins and cash-outs are tournament chips: nothing goes to the ledger.
    deliver(out);
    if (out.nextTimer) {
        arm(*out.nextTimer);
    }
    // Comes after deliver(), which still needs the records of the seats being freed.
    handBackFreedSeats();
    --depth_;
    if (depth_ == 0 && !stopped_ && betweenHands()) {
        knockOutBroke();
        // stopped_ is checked again because the knockedOut callback may have stopped the table.
        if (handWasOn && owner_.handEnded && !stopped_) {
            owner_.handEnded();
        }
    }
}

// Bot replies are put on a timer and not fed here, so a bot's move never runs inside the event
// that prompted it.
void TournamentTable::deliver(const games::Outbox& out) {
    castToSeats(out, game_.seatCount(), roomId_, seats_, dealtUser_, bots_, random_,
                [this](int seat, const bots::BotReply& reply) { botActsLater(seat, reply); });
}

void TournamentTable::botActsLater(int seat, const bots::BotReply& reply) {
    const std::uint32_t botId = dealtUser_[static_cast<std::size_t>(seat)];
    std::weak_ptr<bool> alive = alive_;
    auto act = [this, alive, seat, botId, request = reply.request] {
        const auto still = alive.lock();
        // The flag has to be tested before dealtUser_, since the table behind `this` may be gone.
        // The id check drops the move if the seat was freed or given to someone else while the bot
        // was thinking.
        if (!still || !*still || dealtUser_[static_cast<std::size_t>(seat)] != botId) {
            return;
        }
        guarded([&] { feed(holdem::Act{seat, request}); });
    };
    auto& timer = thinkTimers_[static_cast<std::size_t>(seat)];
    // Setting a new expiry cancels the seat's pending wait, so a newer reply replaces an older
    // one. A negative think time becomes 0.
    timer.expires_after(reply.thinkTime.count() > 0 ? reply.thinkTime
                                                    : std::chrono::milliseconds(0));
    timer.async_wait([act](boost::system::error_code ec) {
        if (!ec) {
            act();
        }
    });
}

void TournamentTable::arm(games::TimerRequest request) {
    // Recorded even while held, so armed_ is the engine's latest request when hold() looks for one
    // to keep.
    armed_ = request;
    if (held_ && game_.phase() == holdem::TablePhase::Starting) {
        // The next hand waits for the end of the break. A timer the engine no longer expects
        // (its token is not the latest) is ignored by it when it runs.
        heldTimer_ = request;
        timer_.cancel();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    // There is one timer for the table, so this also cancels a wait still pending from an earlier
    // request; that handler gets an error code and returns.
    timer_.expires_after(request.after);
    timer_.async_wait([this, alive, token = request.token](boost::system::error_code ec) {
        const auto still = alive.lock();
        if (ec || !still || !*still) {
            return;
        }
        guarded([&] { feed(holdem::TimerFired{token}); });
    });
}

// Used by the timer handlers: a runtime_error is logged with the room id and does not travel up
// into the io_context's run loop.
void TournamentTable::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::runtime_error& e) {
        engine::log("tournament table %u: failed on the server: %s", roomId_, e.what());
    }
}

// Seats without chips between hands are out: the owner places them, the engine frees them.
void TournamentTable::knockOutBroke() {
    // Goes by seat number, so of two players broke in the same hand the lower seat is reported
    // first. stopped_ is tested on each pass because a callback may stop the table.
    for (int seat = 0; seat < game_.seatCount() && !stopped_; ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        const holdem::SeatView view = game_.seat(seat);
        if (dealtUser_[index] == 0 || !view.occupied || view.stack > 0) {
            continue;
        }
        const std::uint32_t user = dealtUser_[index];
        takenOut_[index] = true;  // placed here, not again as a leaver
        if (owner_.knockedOut) {
            owner_.knockedOut(user);
        }
        // Raising the depth by hand keeps this feed() from counting as the outermost one, which
        // would start a second knock-out pass inside this loop.
        ++depth_;
        feed(holdem::Leave{seat});
        --depth_;
    }
}

// Compares dealtUser_ with the engine. A seat the engine still holds for the same user gets its
// stack copied to the room; any other is cleared and its user handed back.
void TournamentTable::handBackFreedSeats() {
    std::vector<std::uint32_t> freed;
    std::vector<std::uint32_t> leavers;
    Room* room = seats_.findRoom(roomId_);
    for (int seat = 0; seat < game_.seatCount(); ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        const std::uint32_t user = dealtUser_[index];
        if (user == 0) {
            continue;
        }
        const holdem::SeatView view = game_.seat(seat);
        if (view.occupied && view.userId == user) {
            if (room != nullptr) {
                room->setMoney(seat, view.stack);
            }
            continue;
        }
        freed.push_back(user);
        if (!takenOut_[index]) {
            leavers.push_back(user);
        }
        // The records are cleared in the loop and the callbacks run only after it, so a callback
        // that comes back into the table finds the seat free and does not report the user twice.
        dealtUser_[index] = 0;
        bots_[index].reset();
        takenOut_[index] = false;
        thinkTimers_[index].cancel();
    }
    // Leavers are a part of the freed: a player knocked out or taken out is not reported as left,
    // but his seat is still handed back below. The owner hears of all leavers before the first
    // seatFreed().
    for (const std::uint32_t user : leavers) {
        if (owner_.left) {
            owner_.left(user);
        }
    }
    for (const std::uint32_t user : freed) {
        seats_.seatFreed(roomId_, user);
    }
}

}  // namespace pelora::server
