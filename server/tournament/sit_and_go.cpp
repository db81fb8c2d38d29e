/*
 * Runs each sit-and-go from an open room to its last prize. Opening a table creates a room and a
 * Game under the same room id; sitting down pays the entry, and a full room, or the bot timer,
 * starts the game. The start builds the TournamentTable, whose callbacks report players who are
 * out; they are placed and paid one by one until a single player is left, who wins. games_ holds
 * the games by room id and openRooms_ the one open room of each level. Timers and callbacks keep
 * the room id and look the game up again, because it may have closed meanwhile. connect must come
 * before openTables, which does nothing without seats.
 */
#include "server/tournament/sit_and_go.h"

#include <algorithm>
#include <boost/asio/post.hpp>

#include "engine/base/log.h"
#include "net/messages/game_kinds.h"
#include "rules/stake_tables.h"
#include "server/tournament/tournament_rules.h"

namespace pelora::server {

namespace asio = boost::asio;

// One table's tournament from opening to removal. It moves through started, over and closed, and
// the flags never go back. The table exists only from the start on, so code that may run earlier
// must test the pointer.
struct SitAndGoDesk::Game {
    Game(int level, std::uint32_t room, PrizePool prizePool, asio::io_context& io)
        : level(level), roomId(room), pool(prizePool), botTimer(io), blindTimer(io) {}

    int level;
    std::uint32_t roomId;
    PrizePool pool;
    std::int64_t buyIn = 0;
    std::int64_t fee = 0;
    std::vector<Entrant> entrants;
    std::vector<std::int64_t> prizes;
    bool started = false;
    bool over = false;
    bool closed = false;
    int placedCount = 0;
    // Number of blind rises so far; the current small blind is worked out from it and the level's
    // first one.
    int blindIndex = 0;
    std::unique_ptr<TournamentTable> table;
    asio::steady_timer botTimer;
    bool botTimerArmed = false;
    asio::steady_timer blindTimer;

    Entrant* entrant(std::uint32_t userId) {
        const auto found = std::find_if(entrants.begin(), entrants.end(),
                                        [userId](const Entrant& e) { return e.userId == userId; });
        // The pointer leads into the vector, so it must not be kept across an added or erased
        // entrant.
        return found == entrants.end() ? nullptr : &*found;
    }
};

SitAndGoDesk::SitAndGoDesk(const TournamentSettings& settings, int edition, AccountStore& store,
                           const Clock& clock, RandomSource& random, asio::io_context& io,
                           TournamentCounters& counters)
    : settings_(settings),
      edition_(edition),
      store_(store),
      clock_(clock),
      random_(random),
      io_(io),
      counters_(counters) {}

SitAndGoDesk::~SitAndGoDesk() = default;

void SitAndGoDesk::openTables() {
    if (!settings_.sitAndGo || seats_ == nullptr) {
        return;
    }
    for (int level = 0; level < kStakeLevelCount; ++level) {
        openTable(level);
    }
}

std::uint32_t SitAndGoDesk::openRoomOf(int level) const {
    const auto found = openRooms_.find(level);
    return found == openRooms_.end() ? 0 : found->second;
}

void SitAndGoDesk::openTable(int level) {
    if (stopping_ || seats_ == nullptr) {
        return;
    }
    RoomTerms terms;
    terms.gameKind = kGameHoldem;
    terms.channel = kChannelSitAndGo;
    terms.stakeIndex = level;
    terms.maxPlayers = static_cast<std::uint16_t>(kHoldemSeatCount);
    const std::int64_t buyIn = tournament::buyInOfLevel(level);
    const std::int64_t fee = tournament::feeOf(buyIn, settings_.feePercent);
    // The entry price covers both parts: a buy-in of 50,000 with a fee of 5,000 makes 55,000.
    terms.enterMoney = buyIn + fee;
    terms.limitMoney = 0;
    // The stake only names the level in the lobby's list; the blinds are the tournament's.
    terms.stakeMoney = getRoomStakeMoney(kGameHoldem, level, edition_);
    terms.title = "sit-and-go " + std::to_string(level + 1);
    Room* room = seats_->openRoom(terms, true);
    if (room == nullptr) {
        return;
    }
    // The serial comes from the counters passed in from outside, not from the room id, so each
    // game opened here gets a pool account of its own.
    auto game = std::make_unique<Game>(level, room->id(),
                                       PrizePool(store_, counters_.nextPoolSerial++), io_);
    game->buyIn = buyIn;
    game->fee = fee;
    openRooms_[level] = room->id();
    games_[room->id()] = std::move(game);
}

// A closed game stays in the map until its posted removal runs; hiding it here makes late timers
// and callbacks treat it as gone.
SitAndGoDesk::Game* SitAndGoDesk::find(std::uint32_t roomId) {
    const auto found = games_.find(roomId);
    return found == games_.end() || found->second->closed ? nullptr : found->second.get();
}

TournamentTable* SitAndGoDesk::tableOfRoom(std::uint32_t roomId) {
    Game* game = find(roomId);
    // Null before the start and again once the winner is known, even though the table object may
    // still exist then.
    return game != nullptr && game->table && !game->over ? game->table.get() : nullptr;
}

bool SitAndGoDesk::deals(const Room& room) const {
    return room.terms().gameKind == kGameHoldem && room.terms().channel == kChannelSitAndGo &&
           games_.count(room.id()) != 0;
}

std::int64_t SitAndGoDesk::startingChipsOf(const Room& room) const {
    const auto found = games_.find(room.id());
    // Needs only the level, so it already answers while the table is waiting for players; an
    // unknown room gives 0.
    return found == games_.end() ? 0 : tournament::startingChipsOfLevel(found->second->level);
}

// --- before the start -----------------------------------------------------------------------

void SitAndGoDesk::seated(Room& room, int seat) {
    Game* game = find(room.id());
    const auto& player = room.seats().at(static_cast<std::size_t>(seat));
    if (game == nullptr || !player || game->started) {
        return;
    }
    const std::uint32_t userId = player->userId;
    // The entry is paid before the player is listed, so entrants holds only those whose buy-in
    // reached the pool. The refunds and the prize sum rely on that.
    if (!game->pool.takeEntry(userId, false, game->buyIn, game->fee)) {
        seats_->seatFreed(room.id(), userId);
        return;
    }
    game->entrants.push_back({userId, player->nickname, false, 0});
    engine::log("sit-and-go %u: user %u registered (%zu of %u)", room.id(), userId,
                game->entrants.size(), static_cast<unsigned>(room.terms().maxPlayers));
    if (room.isFull()) {
        start(*game);
    } else {
        fillWithBotsLater(*game);
    }
}

void SitAndGoDesk::leaving(Room& room, int seat, bool asked) {
    Game* game = find(room.id());
    const auto& player = room.seats().at(static_cast<std::size_t>(seat));
    if (game == nullptr || !player) {
        return;
    }
    const std::uint32_t userId = player->userId;
    if (game->started) {
        if (game->table && !game->over && !asked) {
            return;  // a lost connection plays on as away: his turns time out
        }
        // While the game runs the table handles the exit itself, and the seat is not freed here.
        // Once the game is over it is simply freed below.
        if (game->table && !game->over) {
            game->table->leave(seat, asked);
        } else {
            seats_->seatFreed(room.id(), userId);
        }
        return;
    }
    // Before the start a player may stand up again: his buy-in and fee go back.
    if (game->entrant(userId) != nullptr) {
        // Only a listed entrant is refunded, so a player whose entry was refused gets nothing
        // back. Erasing him afterwards keeps stop() from refunding him a second time.
        game->pool.refundEntry(userId, false, game->buyIn, game->fee);
        std::erase_if(game->entrants, [userId](const Entrant& e) { return e.userId == userId; });
    }
    seats_->seatFreed(room.id(), userId);
}

void SitAndGoDesk::closed(std::uint32_t roomId) {
    const auto found = games_.find(roomId);
    if (found == games_.end() || found->second->closed) {
        return;
    }
    Game& game = *found->second;
    // Set before the table is stopped, so that a callback it may still make finds no game and
    // places nobody.
    game.closed = true;
    game.botTimer.cancel();
    game.blindTimer.cancel();
    if (game.table) {
        game.table->stop();
    }
    const int level = game.level;
    // Tells a table closed while waiting from one that had started: start() has already taken a
    // started room out of openRooms_ and opened its successor, so only a waiting one needs a
    // replacement.
    const bool wasOpen = openRoomOf(level) == roomId;
    if (wasOpen) {
        openRooms_.erase(level);
    }
    // The game may be in the middle of its own call stack: it goes once that has returned.
    asio::post(io_, [this, roomId, level, wasOpen] {
        games_.erase(roomId);
        if (wasOpen) {
            openTable(level);
        }
    });
}

void SitAndGoDesk::fillWithBotsLater(Game& game) {
    // The wait runs from the player who armed it; later arrivals do not push it back.
    if (game.botTimerArmed || game.started) {
        return;
    }
    game.botTimerArmed = true;
    const std::uint32_t roomId = game.roomId;
    game.botTimer.expires_after(settings_.sitAndGoBotWait);
    game.botTimer.async_wait([this, roomId](boost::system::error_code ec) {
        Game* now = find(roomId);
        // Cancelling a timer cannot recall a handler that is already queued, so the state is
        // tested as well as the error code.
        if (ec || stopping_ || now == nullptr || now->started) {
            return;
        }
        // Cleared even when no people are left at the table, so that the next player to sit down
        // can arm the wait again.
        now->botTimerArmed = false;
        Room* room = seats_->findRoom(roomId);
        if (room != nullptr && !room->hasNoPeople()) {
            fillWithBots(*now);
        }
    });
}

void SitAndGoDesk::fillWithBots(Game& game) {
    Room* room = seats_->findRoom(game.roomId);
    if (room == nullptr || game.started) {
        return;
    }
    const std::int64_t chips = tournament::startingChipsOfLevel(game.level);
    while (!room->isFull()) {
        const std::uint32_t id = counters_.nextBotId++;
        // The name uses the low 20 bits of the id: 0xFFD0000A becomes "bot-10".
        const std::string nickname = "bot-" + std::to_string(id & 0xFFFFFu);
        if (!game.pool.takeEntry(id, true, game.buyIn, 0)) {
            return;
        }
        const auto seat =
            seats_->seatBot(*room, {id, 0, nickname, chips, static_cast<std::int32_t>(id % 8)});
        if (!seat) {
            // The bot had paid but got no seat; its buy-in goes back so that the pool matches the
            // entrants.
            game.pool.refundEntry(id, true, game.buyIn, 0);
            return;
        }
        game.entrants.push_back({id, nickname, true, 0});
    }
    start(game);
}

void SitAndGoDesk::startWithBots(int level) {
    if (Game* game = find(openRoomOf(level))) {
        fillWithBots(*game);
    }
}

// --- the tournament -------------------------------------------------------------------------

void SitAndGoDesk::start(Game& game) {
    Room* room = seats_->findRoom(game.roomId);
    if (room == nullptr || game.started) {
        return;
    }
    // Set before the calls into the lobby below, so that a nested call cannot start the game
    // twice.
    game.started = true;
    game.botTimer.cancel();
    const int level = game.level;
    const std::uint32_t roomId = game.roomId;
    // The lobby lists the level's next open table in place of this one.
    seats_->unlistRoom(roomId);
    // Erased first, so that if no new room can be opened the level shows none instead of this
    // started one.
    openRooms_.erase(level);
    openTable(level);

    // Looked up again because the calls above reach into the lobby; a room closed meanwhile gives
    // null, and the start ends here.
    Game* self = find(roomId);
    if (self == nullptr) {
        return;
    }
    holdem::HoldemSettings holdem = settings_.holdem;
    holdem.gameKind = kGameHoldem;
    holdem.edition = edition_;
    holdem.stakeIndex = level;
    holdem.seatCount = kHoldemSeatCount;
    const bots::HoldemBotSettings botSettings{.thinkTime = settings_.botThinkTime,
                                              .equitySamples = settings_.botEquitySamples};
    // Both ways out of the tournament lead to placed(), which ignores a player who already has a
    // place, so being reported twice does no harm.
    TournamentTable::Owner owner{
        .knockedOut =
            [this, roomId](std::uint32_t user) {
                if (Game* now = find(roomId)) {
                    placed(*now, user);
                }
            },
        .left =
            [this, roomId](std::uint32_t user) {
                if (Game* now = find(roomId)) {
                    placed(*now, user);
                }
            },
        .handEnded = {},
    };
    self->table = std::make_unique<TournamentTable>(roomId, holdem, botSettings, clock_, random_,
                                                    io_, *seats_, std::move(owner));
    // Worked out only now, when the number of entrants is final. Bots count too, and fees are not
    // in the pool: nine buy-ins of 50,000 share out 450,000.
    self->prizes =
        tournament::payouts(self->buyIn * static_cast<std::int64_t>(self->entrants.size()),
                            static_cast<int>(self->entrants.size()));
    const std::int64_t first = tournament::firstSmallBlindOfLevel(level);
    self->table->setBigBlind(2 * first);
    const std::int64_t chips = tournament::startingChipsOfLevel(level);
    engine::log("sit-and-go %u: starts with %zu players, %lld chips each", roomId,
                self->entrants.size(), static_cast<long long>(chips));
    // A copy, so that the loop does not depend on the game's own list while it calls out to the
    // table.
    const std::vector<Entrant> entrants = self->entrants;
    for (const Entrant& entrant : entrants) {
        Room* now = seats_->findRoom(roomId);
        const auto seat = now != nullptr ? now->seatOf(entrant.userId) : std::nullopt;
        if (seat && find(roomId) != nullptr) {
            self->table->sit(*seat, entrant.userId, entrant.nickname, chips, entrant.bot);
        }
    }
    if (find(roomId) != nullptr) {
        raiseBlindsLater(*self);
    }
}

void SitAndGoDesk::raiseBlindsLater(Game& game) {
    // A level length of zero or less keeps the first blinds for the whole game.
    if (settings_.blindLevel.count() <= 0) {
        return;
    }
    const std::uint32_t roomId = game.roomId;
    game.blindTimer.expires_after(settings_.blindLevel);
    game.blindTimer.async_wait([this, roomId](boost::system::error_code ec) {
        Game* now = find(roomId);
        if (ec || stopping_ || now == nullptr || now->over || !now->table) {
            return;
        }
        // The timer fires once per arming: each rise counts up, sets the new blinds, tells the
        // table and arms the next. finish(), closed() and stop() end the chain.
        ++now->blindIndex;
        const std::int64_t small = tournament::smallBlindAt(
            tournament::firstSmallBlindOfLevel(now->level), now->blindIndex);
        now->table->setBigBlind(2 * small);
        now->table->tellNotice(tournament::blindsUpNotice(small));
        raiseBlindsLater(*now);
    });
}

// The place of a player who is out: the number of players still in, counting him.
void SitAndGoDesk::placed(Game& game, std::uint32_t userId) {
    Entrant* entrant = game.entrant(userId);
    // Once the game is over nobody is placed again, so taking the winner out of the table cannot
    // pay him twice.
    if (entrant == nullptr || entrant->place != 0 || game.over) {
        return;
    }
    // With nine entrants the first one out gets 9 - 0 = 9 and the eighth 9 - 7 = 2. Players who
    // fall in the same hand take neighbouring places in the order the table reports them.
    entrant->place = static_cast<int>(game.entrants.size()) - game.placedCount;
    ++game.placedCount;
    const std::size_t index = static_cast<std::size_t>(entrant->place - 1);
    // prizes[0] belongs to first place; a place past the end of the list is unpaid.
    const std::int64_t prize = index < game.prizes.size() ? game.prizes[index] : 0;
    game.pool.payPrize(userId, entrant->bot, prize);
    engine::log("sit-and-go %u: user %u out in place %d (prize %lld)", game.roomId, userId,
                entrant->place, static_cast<long long>(prize));
    // With eight of nine placed, the one without a place has won.
    if (game.placedCount == static_cast<int>(game.entrants.size()) - 1) {
        finish(game);
    }
}

void SitAndGoDesk::finish(Game& game) {
    auto winner = std::find_if(game.entrants.begin(), game.entrants.end(),
                               [](const Entrant& e) { return e.place == 0; });
    // From here tableOfRoom() gives null, and pending blind rises do nothing.
    game.over = true;
    game.blindTimer.cancel();
    ++finished_;
    if (winner == game.entrants.end()) {
        return;
    }
    winner->place = 1;
    ++game.placedCount;
    game.pool.payPrize(winner->userId, winner->bot, game.prizes.empty() ? 0 : game.prizes[0]);
    engine::log("sit-and-go %u: user %u wins %lld", game.roomId, winner->userId,
                static_cast<long long>(game.prizes.empty() ? 0 : game.prizes[0]));
    // The winner goes back to the lobby; the empty room then goes.
    const std::uint32_t userId = winner->userId;
    const std::uint32_t roomId = game.roomId;
    // Posted because finish() is reached from one of the table's own callbacks; the winner is
    // taken out once that call has returned.
    asio::post(io_, [this, roomId, userId] {
        Game* now = find(roomId);
        if (now == nullptr || !now->table) {
            return;
        }
        if (!now->table->takeOut(userId)) {
            // Mid-hand cannot happen with one player left; free the seat all the same.
            seats_->seatFreed(roomId, userId);
        }
    });
}

// The server stops: an open table gives back its entries; a running one shares what is left in
// its pool among those still in (the prizes of the decided places are paid already).
void SitAndGoDesk::stop() {
    // Set first, so that no timer handler goes on and no replacement table is opened during the
    // shutdown.
    stopping_ = true;
    for (auto& [roomId, game] : games_) {
        game->botTimer.cancel();
        game->blindTimer.cancel();
        if (game->table) {
            game->table->stop();
        }
        if (!game->started) {
            for (const Entrant& e : game->entrants) {
                game->pool.refundEntry(e.userId, e.bot, game->buyIn, e.bot ? 0 : game->fee);
            }
            continue;
        }
        std::vector<const Entrant*> stillIn;
        for (const Entrant& e : game->entrants) {
            if (e.place == 0) {
                stillIn.push_back(&e);
            }
        }
        // Read from the ledger, so prizes already paid are out of it.
        const std::int64_t left = game->pool.balance();
        // A finished game has nobody without a place, so it is skipped; this also keeps the
        // division below from dividing by zero.
        if (stillIn.empty() || left <= 0) {
            continue;
        }
        const auto share = left / static_cast<std::int64_t>(stillIn.size());
        // The remainder goes to the first one still in: 100,000 among three is 33,333 each with 1
        // over, so he gets 33,334 and the pool ends empty.
        std::int64_t odd = left - share * static_cast<std::int64_t>(stillIn.size());
        for (const Entrant* e : stillIn) {
            game->pool.payPrize(e->userId, e->bot, share + odd);
            odd = 0;
        }
    }
}

}  // namespace pelora::server
