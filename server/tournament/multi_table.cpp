/*
 * Runs multi-table hold'em tournaments from announcement to payout, all kept in `tournaments_` by
 * ascending id. `scheduleNext` works out the wait and `announce` opens registration; when the
 * start timer fires, `start` opens the tables, seats the entrants and arms the blind and break
 * timers. From then on the tables drive the play through their owner callbacks: a finished hand
 * leads to `balance`, a player out leads to `placed`, and the last one standing leads to `finish`.
 * Timer handlers and callbacks carry a tournament's id and look it up again, because `announce`
 * erases old tournaments. `stop` ends everything, paying back or sharing out what the pools hold.
 */
#include "server/tournament/multi_table.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <ctime>

#include "engine/base/log.h"
#include "net/messages/game_kinds.h"
#include "rules/stake_tables.h"
#include "server/tournament/tournament_rules.h"

namespace pelora::server {

namespace asio = boost::asio;

namespace {

// The most tournaments the list keeps that are over (the newest of them).
constexpr std::size_t kFinishedKept = 3;

// Schedule hours and minutes are local time, so both the waiting time and the times shown go
// through here. `localtime_r` fills the caller's own struct instead of a shared static one.
std::tm localTimeOf(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

// Everything one tournament owns. The object lives on the heap behind a `unique_ptr`, so
// references to it survive changes to the map until its own entry is erased.
struct MultiTableDesk::Tournament {
    Tournament(std::int32_t tid, PrizePool prizePool, asio::io_context& io)
        : id(tid), pool(prizePool), startTimer(io), blindTimer(io), breakTimer(io) {}

    std::int32_t id;
    PrizePool pool;
    // Goes from registering to running to finished, or from registering to cancelled. Most steps
    // test it first, which makes late timers and callbacks harmless.
    std::int32_t state = kTournamentRegistering;
    // Wall-clock time, for the hour and minute shown in the lobby. Running time is measured from
    // `startedAt` on the monotonic clock, which a change of the system time does not move.
    std::chrono::system_clock::time_point startsAt;
    std::chrono::steady_clock::time_point startedAt;
    // The buy-in counts toward the prizes and the fee does not. Bots pay the buy-in with a fee of
    // 0.
    std::int64_t buyIn = 0;
    std::int64_t fee = 0;
    // How many times the blinds have gone up, counted from 0; the amounts are worked out from it
    // and the scheduled level.
    int blindIndex = 0;
    // Grows and shrinks during registration and keeps its size once play starts, so pointers to
    // entrants hold during play but not across a registration or a withdrawal.
    std::vector<Entrant> entrants;
    // Filled at the start; index 0 is first place, and a place past the end wins nothing.
    std::vector<std::int64_t> prizes;
    std::map<std::uint32_t, std::unique_ptr<TournamentTable>> tables;  // by room id
    asio::steady_timer startTimer;
    asio::steady_timer blindTimer;
    // When the blind timer runs out; what was left of the level when a break stopped it.
    std::chrono::steady_clock::time_point blindDueAt;
    std::chrono::milliseconds blindLeft{0};
    asio::steady_timer breakTimer;
    bool breakCalled = false;  // the tables finish their hands and wait
    bool onBreak = false;      // every table waits, the blind clock stands still
    // Set at the start when there is a single table, otherwise by `balance`, so that the notice
    // goes out once at most.
    bool finalTableTold = false;

    // Null when the user is not in this tournament. The pointer leads into `entrants` and is good
    // until that vector changes.
    Entrant* entrant(std::uint32_t userId) {
        const auto found = std::find_if(entrants.begin(), entrants.end(),
                                        [userId](const Entrant& e) { return e.userId == userId; });
        return found == entrants.end() ? nullptr : &*found;
    }
    TournamentTable* table(std::uint32_t roomId) {
        const auto found = tables.find(roomId);
        return found == tables.end() ? nullptr : found->second.get();
    }
};

// Nothing is scheduled yet: `startSchedule` sets the first tournament going.
MultiTableDesk::MultiTableDesk(const TournamentSettings& settings, int edition, AccountStore& store,
                               const Clock& clock, RandomSource& random, asio::io_context& io,
                               TournamentCounters& counters)
    : settings_(settings),
      edition_(edition),
      store_(store),
      clock_(clock),
      random_(random),
      io_(io),
      counters_(counters),
      scheduleTimer_(io) {}

// Defined here, where `Tournament` is a complete type: destroying the `unique_ptr`s in the map
// needs its full definition.
MultiTableDesk::~MultiTableDesk() = default;

// Null for an id that was never given out or whose tournament has been dropped from the list;
// deferred handlers rely on this to notice that theirs is gone.
MultiTableDesk::Tournament* MultiTableDesk::find(std::int32_t id) {
    const auto found = tournaments_.find(id);
    return found == tournaments_.end() ? nullptr : found->second.get();
}

const MultiTableDesk::Tournament* MultiTableDesk::find(std::int32_t id) const {
    const auto found = tournaments_.find(id);
    return found == tournaments_.end() ? nullptr : found->second.get();
}

// Searches every tournament, whatever its state, so a table that outlives its tournament's play is
// still found until `closed` removes it.
MultiTableDesk::Tournament* MultiTableDesk::tournamentOfRoom(std::uint32_t roomId) {
    for (auto& [id, t] : tournaments_) {
        if (t->tables.count(roomId) != 0) {
            return t.get();
        }
    }
    return nullptr;
}

// --- the schedule ---------------------------------------------------------------------------

void MultiTableDesk::startSchedule() {
    // With neither a schedule nor a demo interval nothing is announced from here.
    if (!settings_.schedule.empty() || settings_.demoEvery.count() > 0) {
        scheduleNext();
    }
}

// The next start is the sooner of the daily schedule's next time and the demo's next turn.
void MultiTableDesk::scheduleNext() {
    if (stopping_) {
        return;
    }
    const auto now = clock_.wallTime();
    std::optional<std::chrono::milliseconds> after;
    // The demo interval is the wait to beat: a scheduled start replaces it only when it comes
    // strictly sooner.
    if (settings_.demoEvery.count() > 0) {
        after = settings_.demoEvery;
    }
    const std::tm local = localTimeOf(now);
    const int minuteNow = local.tm_hour * 60 + local.tm_min;
    for (const TournamentStart& start : settings_.schedule) {
        // An impossible time is skipped. If no entry is usable and there is no demo, `after` stays
        // empty and nothing is announced.
        if (start.hour < 0 || start.hour > 23 || start.minute < 0 || start.minute > 59) {
            continue;
        }
        // Minutes from now to the start, by the clock on the wall. A start in the current minute
        // counts as passed and moves to tomorrow; otherwise the tournament starting right now
        // would be announced a second time.
        int minutes = start.hour * 60 + start.minute - minuteNow;
        if (minutes <= 0) {
            minutes += 24 * 60;
        }
        // Takes off the seconds already gone in this minute. At 20:30:15 a 21:00 start is 30
        // minutes less 15 seconds away, 29:45; a 20:30 start gives 0, becomes 1440 minutes, and is
        // 23:59:45 away.
        const auto wait = std::chrono::minutes(minutes) - std::chrono::seconds(local.tm_sec);
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wait);
        if (!after || waitMs < *after) {
            after = waitMs;
        }
    }
    if (after) {
        announce(*after);
    }
}

// Opens registration for a tournament that starts in `after`, enters the bots, arms the start
// timer and tells the lobby. Returns the new id.
std::int32_t MultiTableDesk::announce(std::chrono::milliseconds after) {
    // Only the newest few of the tournaments that are over stay in the list.
    std::vector<std::int32_t> over;
    // The ids are collected first, since erasing while walking the map would invalidate the
    // iterator. The map runs by ascending id, so `over` begins with the oldest.
    for (const auto& [id, t] : tournaments_) {
        if (t->state == kTournamentFinished || t->state == kTournamentCancelled) {
            over.push_back(id);
        }
    }
    // Adding on the left avoids an unsigned `size() - 3` wrapping round when fewer are over. With
    // ids 1 to 5 over, 1 and 2 are erased and 3, 4 and 5 stay.
    for (std::size_t i = 0; i + kFinishedKept < over.size(); ++i) {
        tournaments_.erase(over[i]);
    }

    const std::int32_t id = nextId_++;
    // Each tournament gets a pool with a serial of its own from the shared counters, so its money
    // is kept apart from the others'.
    auto made =
        std::make_unique<Tournament>(id, PrizePool(store_, counters_.nextPoolSerial++), io_);
    // Taken before the pointer moves into the map; the object itself does not move, so the
    // reference stays good.
    Tournament& t = *made;
    tournaments_[id] = std::move(made);
    t.startsAt = clock_.wallTime() + after;
    t.buyIn = tournament::buyInOfLevel(settings_.scheduledLevel);
    t.fee = tournament::feeOf(t.buyIn, settings_.feePercent);
    // Bots fill seats up to their own number or the player limit, whichever is reached first.
    for (int bot = 0; bot < settings_.botsPerTournament &&
                      static_cast<int>(t.entrants.size()) < settings_.mostPlayers;
         ++bot) {
        const std::uint32_t botId = counters_.nextBotId++;
        // The bot joins only if its buy-in could be taken. One that cannot pay is left out, though
        // its id is used up.
        if (t.pool.takeEntry(botId, true, t.buyIn, 0)) {
            // The name shows the low 20 bits of the id: 0x100007 would become "bot-7". Session 0
            // marks an entrant without a connection.
            t.entrants.push_back({botId, 0, "bot-" + std::to_string(botId & 0xFFFFFu), true});
        }
    }
    const auto local = localTimeOf(t.startsAt);
    engine::log("tournament %d: registration open, starts at %02d:%02d with %zu bots", id,
                local.tm_hour, local.tm_min, t.entrants.size());
    t.startTimer.expires_after(after);
    // Cancelling cannot call back a handler that is already queued with success, so `stopping_` is
    // tested as well as the error code.
    t.startTimer.async_wait([this, id](boost::system::error_code ec) {
        if (!ec && !stopping_) {
            start(id);
        }
    });
    // An update names only tournaments the lobby lists already: a new one comes as a list of
    // one, which the lobby adds as a page.
    if (seats_ != nullptr) {
        seats_->sendToLobby(kGameHoldem, kChannelTournament,
                            TournamentList{kTournamentListScheduled, {recordOf(t)}}.packet());
    }
    return id;
}

// --- what the lobby sees ----------------------------------------------------------------------

int MultiTableDesk::playersLeft(const Tournament& t) const {
    // Place 0 means still in; `placed` and `finish` give out the places from 1 up.
    return static_cast<int>(std::count_if(t.entrants.begin(), t.entrants.end(),
                                          [](const Entrant& e) { return e.place == 0; }));
}

// Builds the lobby's view of a tournament afresh from its current state, so it can be sent at any
// stage.
TournamentRecord MultiTableDesk::recordOf(const Tournament& t) const {
    const auto local = localTimeOf(t.startsAt);
    TournamentRecord record;
    record.tournamentId = t.id;
    record.state = t.state;
    record.startHour = local.tm_hour;
    record.startMinute = local.tm_min;
    record.buyIn = t.buyIn;
    record.fee = t.fee;
    // The buy-ins of everyone who entered, knocked out or not, without the fees: 18 entrants at
    // 1000 make 18000.
    record.prizePool = t.buyIn * static_cast<std::int64_t>(t.entrants.size());
    record.smallBlind = tournament::smallBlindAt(
        tournament::firstSmallBlindOfLevel(settings_.scheduledLevel), t.blindIndex);
    // While the tournament runs this is the number still in; before and after, it is the number of
    // entrants.
    record.registered = t.state == kTournamentRunning
                            ? playersLeft(t)
                            : static_cast<std::int32_t>(t.entrants.size());
    record.mostPlayers = settings_.mostPlayers;
    if (t.state == kTournamentRunning) {
        const auto running = clock_.monotonicTime() - t.startedAt;
        record.secondsRunning = static_cast<std::int32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(running).count());
    }
    return record;
}

// The lobby opens on the first page: the tournaments taking registrations come first, then
// the running ones, then those that are over, the newest first; each group by id.
std::vector<TournamentRecord> MultiTableDesk::records() const {
    std::vector<const Tournament*> order;
    for (const auto& [id, t] : tournaments_) {
        order.push_back(t.get());
    }
    // Finished and cancelled tournaments share the last rank.
    const auto rank = [](const Tournament* t) {
        return t->state == kTournamentRegistering ? 0 : t->state == kTournamentRunning ? 1 : 2;
    };
    std::stable_sort(order.begin(), order.end(), [&](const Tournament* a, const Tournament* b) {
        if (rank(a) != rank(b)) {
            return rank(a) < rank(b);
        }
        return rank(a) == 2 ? a->id > b->id : a->id < b->id;
    });
    std::vector<TournamentRecord> list;
    for (const Tournament* t : order) {
        // The cut comes after the sorting, so what falls off is the end of the list, beginning
        // with the oldest tournament that is over.
        if (list.size() < kMaxTournamentRecords) {
            list.push_back(recordOf(*t));
        }
    }
    return list;
}

// Does nothing while `seats_` is null, since there is no lobby to send to.
void MultiTableDesk::pushUpdate(const Tournament& t) {
    if (seats_ != nullptr) {
        seats_->sendToLobby(kGameHoldem, kChannelTournament,
                            TournamentUpdate{recordOf(t)}.packet());
    }
}

TournamentStateReply MultiTableDesk::stateOf(std::uint32_t userId) const {
    // The newest tournament he is in that is not over.
    for (auto it = tournaments_.rbegin(); it != tournaments_.rend(); ++it) {
        const Tournament& t = *it->second;
        if (t.state != kTournamentRegistering && t.state != kTournamentRunning) {
            continue;
        }
        const auto found = std::find_if(t.entrants.begin(), t.entrants.end(),
                                        [userId](const Entrant& e) { return e.userId == userId; });
        if (found != t.entrants.end()) {
            return {true, found->place != 0, t.id};
        }
    }
    return {false, false, 0};
}

// One request with three meanings: during registration it enters the user or, if he is in already,
// withdraws him; during play it brings an entrant back to his table. The flag returned is false
// after a withdrawal as well as after a refusal.
TournamentRegister MultiTableDesk::act(std::uint32_t userId, std::uint64_t sessionId,
                                       const std::string& nickname, std::int32_t tournamentId) {
    Tournament* t = find(tournamentId);
    if (t == nullptr) {
        return {false, tournamentId};
    }
    Entrant* e = t->entrant(userId);
    if (t->state == kTournamentRegistering) {
        if (e != nullptr) {
            // The refund gives back the buy-in and the fee. The erase below leaves `e` dangling,
            // so nothing after it may use that pointer.
            t->pool.refundEntry(userId, false, t->buyIn, t->fee);
            std::erase_if(t->entrants, [userId](const Entrant& x) { return x.userId == userId; });
            engine::log("tournament %d: user %u withdrew", t->id, userId);
            pushUpdate(*t);
            return {false, tournamentId};
        }
        const bool room = static_cast<int>(t->entrants.size()) < settings_.mostPlayers;
        // Room is tested first, so a full tournament takes no money. The entrant is added only
        // after his payment has gone through.
        if (!room || !t->pool.takeEntry(userId, false, t->buyIn, t->fee)) {
            return {false, tournamentId};
        }
        t->entrants.push_back({userId, sessionId, nickname, false});
        engine::log("tournament %d: user %u registered", t->id, userId);
        pushUpdate(*t);
        return {true, tournamentId};
    }
    if (e == nullptr || t->state != kTournamentRunning) {
        return {false, tournamentId};
    }
    // Stored even if he cannot be seated at once: the next `seatEntrant` uses it to reach his new
    // connection.
    e->sessionId = sessionId;
    // A nonzero `movingTo` means a move is under way already, and a second request must not start
    // another.
    if (e->place == 0 && e->movingTo == 0) {
        // Back to his table: he is taken out between hands and seated again, this time with
        // his connection.
        e->movingTo = e->roomId;
        // In the middle of a hand the mark just stays; the `balance` that follows the hand's end
        // finds `movingTo` equal to `roomId` and seats him then.
        if (TournamentTable* table = t->table(e->roomId);
            table != nullptr && table->betweenHands()) {
            balance(*t);
        }
    }
    return {true, tournamentId};
}

// --- the start --------------------------------------------------------------------------------

void MultiTableDesk::start(std::int32_t id) {
    Tournament* t = find(id);
    // The start timer may fire for a tournament that has been cancelled or dropped meanwhile, and
    // without `seats_` no room could be opened.
    if (t == nullptr || t->state != kTournamentRegistering || seats_ == nullptr) {
        return;
    }
    // The next tournament is announced before this one is decided, so the schedule goes on even if
    // this one is cancelled. `announce` erases only tournaments that are over, and this one is
    // still registering, so `t` stays good.
    scheduleNext();
    // At least two are needed whatever the setting says: places are given out until one player is
    // left.
    if (static_cast<int>(t->entrants.size()) < std::max(2, settings_.fewestPlayers)) {
        cancel(*t);
        return;
    }
    // Set before any table opens, because `placed`, `balance` and `tableOfRoom` ignore a
    // tournament that is not running.
    t->state = kTournamentRunning;
    t->startedAt = clock_.monotonicTime();
    const int n = static_cast<int>(t->entrants.size());
    t->prizes = tournament::payouts(t->buyIn * n, n);
    // Division rounded up. With nine seats, 9 players need (9 + 8) / 9 = 1 table and 10 players
    // need 18 / 9 = 2.
    const int tableCount = (n + kHoldemSeatCount - 1) / kHoldemSeatCount;
    // One table is the final table from the first hand: there is nothing to announce.
    t->finalTableTold = tableCount == 1;
    std::vector<std::uint32_t> rooms;
    rooms.reserve(static_cast<std::size_t>(tableCount));
    for (int i = 0; i < tableCount; ++i) {
        rooms.push_back(openTable(*t));
    }
    engine::log("tournament %d: starts with %d players at %d tables", id, n, tableCount);
    const std::int64_t chips = tournament::startingChipsOfLevel(settings_.scheduledLevel);
    // Dealt round the tables in turn, so that they differ by one player at most.
    for (int i = 0; i < n; ++i) {
        // Looked up again for each player, so that no reference is held across the seating, which
        // calls into the tables. With 20 players at 3 tables, players 0, 3, 6 and so on go to the
        // first, making 7, 7 and 6.
        Tournament* now = find(id);
        if (now == nullptr) {
            return;
        }
        seatEntrant(*now, now->entrants[static_cast<std::size_t>(i)],
                    rooms[static_cast<std::size_t>(i % tableCount)], chips);
    }
    // The blind and break clocks start once everybody has been dealt round, so seating uses up
    // none of the first level.
    if (Tournament* now = find(id)) {
        raiseBlindsLater(*now, settings_.blindLevel);
        callBreakLater(*now);
        pushUpdate(*now);
    }
}

// Pays everyone back what he paid: people get the buy-in and the fee, bots the buy-in alone. The
// state changes first, so the update at the end shows the tournament as cancelled.
void MultiTableDesk::cancel(Tournament& t) {
    t.state = kTournamentCancelled;
    for (const Entrant& e : t.entrants) {
        t.pool.refundEntry(e.userId, e.bot, t.buyIn, e.bot ? 0 : t.fee);
    }
    engine::log("tournament %d: cancelled with %zu entrants; buy-ins paid back", t.id,
                t.entrants.size());
    pushUpdate(t);
}

// Opens a room and the table that deals in it, and returns the room's id, or 0 if no room could be
// opened.
std::uint32_t MultiTableDesk::openTable(Tournament& t) {
    RoomTerms terms;
    terms.gameKind = kGameHoldem;
    terms.channel = kChannelTournament;
    terms.stakeIndex = settings_.scheduledLevel;
    terms.maxPlayers = static_cast<std::uint16_t>(kHoldemSeatCount);
    terms.stakeMoney = getRoomStakeMoney(kGameHoldem, settings_.scheduledLevel, edition_);
    terms.title = "tournament " + std::to_string(t.id);
    Room* room = seats_->openRoom(terms, false);
    if (room == nullptr) {
        return 0;
    }
    // A copy of the configured settings; the fields that depend on this tournament are then set
    // over it.
    holdem::HoldemSettings holdem = settings_.holdem;
    holdem.gameKind = kGameHoldem;
    holdem.edition = edition_;
    holdem.stakeIndex = settings_.scheduledLevel;
    holdem.seatCount = kHoldemSeatCount;
    const bots::HoldemBotSettings botSettings{.thinkTime = settings_.botThinkTime,
                                              .equitySamples = settings_.botEquitySamples};
    const std::int32_t id = t.id;
    // The callbacks hold the id and not a reference, since a table may report after its tournament
    // has gone. `left` has to tell a move from a departure, which is why `movingTo` is set before
    // a player is taken out.
    TournamentTable::Owner owner{
        .knockedOut =
            [this, id](std::uint32_t user) {
                if (Tournament* now = find(id)) {
                    placed(*now, user);
                }
            },
        .left =
            [this, id](std::uint32_t user) {
                Tournament* now = find(id);
                Entrant* e = now != nullptr ? now->entrant(user) : nullptr;
                // A player being moved is not out.
                if (e != nullptr && e->movingTo == 0) {
                    placed(*now, user);
                }
            },
        .handEnded =
            [this, id] {
                if (Tournament* now = find(id)) {
                    balance(*now);
                }
            },
    };
    auto table = std::make_unique<TournamentTable>(room->id(), holdem, botSettings, clock_, random_,
                                                   io_, *seats_, std::move(owner));
    // The big blind is twice the small one throughout: a small blind of 50 sets 100.
    table->setBigBlind(
        2 * tournament::smallBlindAt(tournament::firstSmallBlindOfLevel(settings_.scheduledLevel),
                                     t.blindIndex));
    const std::uint32_t roomId = room->id();
    // From here on `tournamentOfRoom` and `deals` recognise the room, which has to be so before
    // anyone is seated in it.
    t.tables[roomId] = std::move(table);
    return roomId;
}

// Seats an entrant with his chips in one of two ways: a connected person is sent to the room and
// `seated` completes the move, while a bot or an absent player gets a seat and is dealt in right
// here.
void MultiTableDesk::seatEntrant(Tournament& t, Entrant& e, std::uint32_t roomId,
                                 std::int64_t chips) {
    Room* room = seats_->findRoom(roomId);
    TournamentTable* table = t.table(roomId);
    if (room == nullptr || table == nullptr) {
        return;
    }
    e.roomId = roomId;
    if (!e.bot && e.sessionId != 0) {
        // Both fields must be set before `seatPerson`, because `seated` accepts only a player
        // whose `movingTo` is this room and takes his chips from `chipsToSeat`.
        e.movingTo = roomId;
        e.chipsToSeat = chips;
        if (seats_->seatPerson(e.sessionId, *room, chips)) {
            return;  // seated() deals him in
        }
    }
    // Also reached when the person could not be seated through his session; the pending move is
    // cleared so that he counts as present and a later departure puts him out.
    e.movingTo = 0;
    e.chipsToSeat = 0;
    // A bot, or a player away: a seat without a connection.
    const auto seat = seats_->seatBot(
        *room, {e.userId, 0, e.nickname, chips, static_cast<std::int32_t>(e.userId % 8)});
    if (seat) {
        table->sit(*seat, e.userId, e.nickname, chips, e.bot);
    }
}

// Arms the next raise, after a whole level or after what a break left of one. A level length of 0
// or less keeps the blinds where they are.
void MultiTableDesk::raiseBlindsLater(Tournament& t, std::chrono::milliseconds after) {
    if (settings_.blindLevel.count() <= 0) {
        return;
    }
    // Noted so that a break can work out how much of the level is left.
    t.blindDueAt = clock_.monotonicTime() + after;
    whileRunningAfter(t, t.blindTimer, after, &MultiTableDesk::raiseBlinds);
}

// Moves up one level, tells every table and the lobby, and arms the timer for the next, so the
// raises carry themselves on while the tournament runs.
void MultiTableDesk::raiseBlinds(Tournament& t) {
    ++t.blindIndex;
    const std::int64_t small = tournament::smallBlindAt(
        tournament::firstSmallBlindOfLevel(settings_.scheduledLevel), t.blindIndex);
    for (auto& [roomId, table] : t.tables) {
        table->setBigBlind(2 * small);
    }
    tellTables(t, tournament::blindsUpNotice(small));
    pushUpdate(t);
    raiseBlindsLater(t, settings_.blindLevel);
}

// When `timer` fires, `step` runs on the tournament if it is still running by then.
void MultiTableDesk::whileRunningAfter(Tournament& t, boost::asio::steady_timer& timer,
                                       std::chrono::steady_clock::duration after,
                                       void (MultiTableDesk::*step)(Tournament&)) {
    const std::int32_t id = t.id;
    // Setting a new expiry cancels a wait still pending on the same timer, so each timer has one
    // step outstanding at most. The break timer depends on this: it serves both the call and the
    // end of a break.
    timer.expires_after(after);
    timer.async_wait([this, id, step](boost::system::error_code ec) {
        Tournament* now = find(id);
        // A step may be queued just as the tournament finishes or the desk stops; these tests keep
        // it from running then.
        if (!ec && !stopping_ && now != nullptr && now->state == kTournamentRunning) {
            (this->*step)(*now);
        }
    });
}

// --- breaks -----------------------------------------------------------------------------------

void MultiTableDesk::callBreakLater(Tournament& t) {
    // Breaks need both an interval and a length above 0. The interval is counted from the start of
    // play or from the end of the last break.
    if (settings_.breakEvery.count() <= 0 || settings_.breakSeconds.count() <= 0) {
        return;
    }
    whileRunningAfter(t, t.breakTimer, settings_.breakEvery, &MultiTableDesk::callBreak);
}

// Time for a break: every table plays out its hand and then deals no more.
void MultiTableDesk::callBreak(Tournament& t) {
    // Set first, since `beginBreakIfAllWait` does nothing without it and `balance` uses it to hold
    // tables again.
    t.breakCalled = true;
    for (auto& [roomId, table] : t.tables) {
        table->hold();
    }
    engine::log("tournament %d: break called", t.id);
    // If every table is between hands already, the break begins at once; otherwise `balance` tries
    // again after each hand.
    beginBreakIfAllWait(t);
}

// The break begins at every table at once, when the last hand has ended.
void MultiTableDesk::beginBreakIfAllWait(Tournament& t) {
    // Called after every hand as well as by `callBreak`, so it must do nothing when no break is
    // due or when one has begun.
    if (!t.breakCalled || t.onBreak || t.state != kTournamentRunning) {
        return;
    }
    for (auto& [roomId, table] : t.tables) {
        if (!table->waiting()) {
            return;
        }
    }
    t.onBreak = true;
    // The blind clock stands still: the level goes on after the break with what it had left.
    const auto left = t.blindDueAt - clock_.monotonicTime();
    t.blindLeft = std::max(std::chrono::milliseconds(0),
                           std::chrono::duration_cast<std::chrono::milliseconds>(left));
    t.blindTimer.cancel();
    // The tables stand still for minutes: a box says why, not only a line in the chat box.
    tellTables(t, tournament::breakNotice(settings_.breakSeconds), true);
    engine::log("tournament %d: break for %lld ms", t.id,
                static_cast<long long>(settings_.breakSeconds.count()));
    whileRunningAfter(t, t.breakTimer, settings_.breakSeconds, &MultiTableDesk::endBreak);
}

void MultiTableDesk::endBreak(Tournament& t) {
    // Both flags are cleared before any table resumes: a hand that ends at once calls `balance`,
    // which would hold the tables again if the break still counted as called.
    t.breakCalled = false;
    t.onBreak = false;
    engine::log("tournament %d: play resumes", t.id);
    tellTables(t, "Play resumes");
    raiseBlindsLater(t, t.blindLeft);
    callBreakLater(t);
    // Resuming deals the next hands, which may end (and rearrange the tables) at once.
    std::vector<std::uint32_t> rooms;
    for (const auto& [roomId, table] : t.tables) {
        rooms.push_back(roomId);
    }
    const std::int32_t id = t.id;
    // The ids are a copy, and tournament and table are looked up on each round, so a table that
    // has gone by its turn is skipped.
    for (const std::uint32_t roomId : rooms) {
        Tournament* now = find(id);
        TournamentTable* table = now != nullptr ? now->table(roomId) : nullptr;
        if (table != nullptr) {
            table->resume();
        }
    }
}

void MultiTableDesk::tellTables(Tournament& t, const std::string& notice, bool inBox) {
    engine::log("tournament %d: the tables are told \"%s\"", t.id, notice.c_str());
    for (auto& [roomId, table] : t.tables) {
        table->tellNotice(notice, inBox);
    }
}

// --- during play ------------------------------------------------------------------------------

bool MultiTableDesk::deals(const Room& room) const {
    if (room.terms().gameKind != kGameHoldem || room.terms().channel != kChannelTournament) {
        return false;
    }
    // Any state counts here, unlike in `tableOfRoom`: the room of a finished tournament still
    // belongs to this desk until it closes.
    for (const auto& [id, t] : tournaments_) {
        if (t->tables.count(room.id()) != 0) {
            return true;
        }
    }
    return false;
}

// The second half of `seatEntrant` for a person: he has reached his seat and is now dealt in with
// the chips set aside for him.
void MultiTableDesk::seated(Room& room, int seat) {
    Tournament* t = tournamentOfRoom(room.id());
    const auto& player = room.seats().at(static_cast<std::size_t>(seat));
    Entrant* e = t != nullptr && player ? t->entrant(player->userId) : nullptr;
    TournamentTable* table = t != nullptr ? t->table(room.id()) : nullptr;
    // Anyone whose move to this very room is not pending has no chips here, so his seat is freed
    // again.
    if (e == nullptr || table == nullptr || e->movingTo != room.id()) {
        if (player) {
            seats_->seatFreed(room.id(), player->userId);
        }
        return;
    }
    const std::int64_t chips = e->chipsToSeat;
    // Clearing the mark ends the move; from now on the `left` callback takes his departure for a
    // real one.
    e->movingTo = 0;
    e->chipsToSeat = 0;
    e->roomId = room.id();
    table->sit(seat, e->userId, e->nickname, chips, false);
}

void MultiTableDesk::leaving(Room& room, int seat, bool asked) {
    Tournament* t = tournamentOfRoom(room.id());
    TournamentTable* table = t != nullptr ? t->table(room.id()) : nullptr;
    if (table != nullptr && !asked) {
        // A lost connection is not a withdrawal: the seat plays on as away (its turns time
        // out) and "play" seats him again.
        return;
    }
    // With a table, only a departure the player asked for gets this far. Without one there is no
    // play to settle, and the seat is simply freed if somebody is in it.
    if (table != nullptr) {
        table->leave(seat, asked);
    } else if (const auto& player = room.seats().at(static_cast<std::size_t>(seat))) {
        seats_->seatFreed(room.id(), player->userId);
    }
}

// Stops the table at once but removes it from the map later, so until then lookups by room still
// find it.
void MultiTableDesk::closed(std::uint32_t roomId) {
    Tournament* t = tournamentOfRoom(roomId);
    if (t == nullptr) {
        return;
    }
    if (TournamentTable* table = t->table(roomId)) {
        table->stop();
    }
    const std::int32_t id = t->id;
    // The table may be in the middle of its own call stack: it goes once that has returned.
    asio::post(io_, [this, id, roomId] {
        // By the time this runs the tournament itself may have been erased, so it is looked up by
        // id.
        if (Tournament* now = find(id)) {
            now->tables.erase(roomId);
        }
    });
}

// Null once the tournament is over, even while its table still exists.
TournamentTable* MultiTableDesk::tableOfRoom(std::uint32_t roomId) {
    Tournament* t = tournamentOfRoom(roomId);
    return t != nullptr && t->state == kTournamentRunning ? t->table(roomId) : nullptr;
}

// Between hands at some table: the tables are balanced, the final table is announced once,
// and a break that was called begins when this was the last table still playing.
void MultiTableDesk::balance(Tournament& t) {
    if (t.state != kTournamentRunning) {
        return;
    }
    balanceTables(t);
    // Moving players calls into the tables, whose callbacks may place the second-last player and
    // finish the tournament, so the state is tested again.
    if (t.state != kTournamentRunning) {
        return;
    }
    if (!t.finalTableTold && playersLeft(t) <= kHoldemSeatCount) {
        t.finalTableTold = true;
        tellTables(t, "Final table");
    }
    if (t.breakCalled) {
        // A player moved to a table during the call waits there too.
        for (auto& [roomId, table] : t.tables) {
            table->hold();
        }
    }
    beginBreakIfAllWait(t);
}

// Players who asked to play again are seated anew, the last nine meet at the final table, and
// a table two players longer than the shortest gives one up.
void MultiTableDesk::balanceTables(Tournament& t) {
    // `movingTo` is set before `takeOut` so that the `left` callback does not give the player a
    // place in the standings. If he has no chips to bring, the mark is cleared and he is not
    // seated anew.
    auto move = [&](Entrant& e, TournamentTable& from, std::uint32_t to) {
        e.movingTo = to;
        const auto chips = from.takeOut(e.userId);
        if (!chips || *chips <= 0) {
            e.movingTo = 0;
            return;
        }
        e.movingTo = 0;
        seatEntrant(t, e, to, *chips);
    };
    for (Entrant& e : t.entrants) {
        TournamentTable* table = t.table(e.roomId);
        // `act` marks a return by setting `movingTo` to the player's own room. This comes before
        // the tables are counted, so it happens even with a single table.
        if (e.place == 0 && e.movingTo != 0 && e.movingTo == e.roomId && table != nullptr &&
            table->betweenHands()) {
            move(e, *table, e.roomId);
        }
    }
    std::vector<std::pair<int, std::uint32_t>> counts;  // players, room id
    for (auto& [roomId, table] : t.tables) {
        const int players = static_cast<int>(table->playersSeated().size());
        // Empty tables are left out; otherwise one would be the shortest and draw players to it.
        if (players > 0) {
            counts.emplace_back(players, roomId);
        }
    }
    if (counts.size() < 2) {
        return;
    }
    // Pairs sort by players and then by room id, so ties are settled the same way each time.
    // Counts of 5 in room 12 and 7 each in rooms 10 and 11 make 12 the shortest and 11 the
    // longest.
    std::sort(counts.begin(), counts.end());
    const std::uint32_t longest = counts.back().second;
    const std::uint32_t shortest = counts.front().second;
    const bool finalTable = playersLeft(t) <= kHoldemSeatCount;
    for (const auto& [players, roomId] : counts) {
        TournamentTable* from = t.table(roomId);
        // A table in the middle of a hand gives up nobody; its own hand end brings it back here.
        if (from == nullptr || !from->betweenHands()) {
            continue;
        }
        // For the final table every other table empties into the longest. Before that, only the
        // longest gives up a player, and only with a lead of two or more: 8 and 6 become 7 and 7,
        // while moving one from 8 to a table of 7 would just swap the numbers.
        if (finalTable && roomId != longest) {
            for (const std::uint32_t user : from->playersSeated()) {
                if (Entrant* e = t.entrant(user)) {
                    move(*e, *from, longest);
                }
            }
        } else if (!finalTable && roomId == longest &&
                   counts.back().first - counts.front().first >= 2) {
            // A bot moves first: a person keeps his table when he can.
            std::vector<std::uint32_t> seated = from->playersSeated();
            // The stable partition puts bots in front and keeps the table's order within each
            // group, so a person is chosen only when no bot sits there.
            std::stable_partition(seated.begin(), seated.end(),
                                  [from](std::uint32_t user) { return from->isBot(user); });
            if (!seated.empty()) {
                if (Entrant* e = t.entrant(seated.front())) {
                    // One player a call; a wider gap closes over the calls that follow later
                    // hands.
                    move(*e, *from, shortest);
                }
            }
        }
    }
}

void MultiTableDesk::placed(Tournament& t, std::uint32_t userId) {
    Entrant* e = t.entrant(userId);
    // A user who has his place already is ignored, so a second report cannot pay him twice or
    // shift the places.
    if (e == nullptr || e->place != 0 || t.state != kTournamentRunning) {
        return;
    }
    // Counted while his own place is still 0, so he is included: with five left, he is fifth and
    // four remain.
    e->place = playersLeft(t);
    const std::size_t index = static_cast<std::size_t>(e->place - 1);
    // With three prizes, place 3 reads index 2, and place 4 has index 3, past the end, and wins 0.
    const std::int64_t prize = index < t.prizes.size() ? t.prizes[index] : 0;
    t.pool.payPrize(userId, e->bot, prize);
    engine::log("tournament %d: user %u out in place %d (prize %lld)", t.id, userId, e->place,
                static_cast<long long>(prize));
    pushUpdate(t);
    if (playersLeft(t) == 1) {
        finish(t);
    }
}

void MultiTableDesk::finish(Tournament& t) {
    auto winner = std::find_if(t.entrants.begin(), t.entrants.end(),
                               [](const Entrant& e) { return e.place == 0; });
    // Set before the winner is paid, so that any further callback finds the tournament over and
    // changes no places.
    t.state = kTournamentFinished;
    t.blindTimer.cancel();
    t.breakTimer.cancel();
    if (winner != t.entrants.end()) {
        winner->place = 1;
        t.pool.payPrize(winner->userId, winner->bot, t.prizes.empty() ? 0 : t.prizes[0]);
        engine::log("tournament %d: user %u wins %lld", t.id, winner->userId,
                    static_cast<long long>(t.prizes.empty() ? 0 : t.prizes[0]));
        // The winner's seat is given up once the present calls have returned, since this may be
        // running inside his table. Plain values are copied for that, as the entrant may be gone
        // by then.
        const std::int32_t id = t.id;
        const std::uint32_t userId = winner->userId;
        const std::uint32_t roomId = winner->roomId;
        asio::post(io_, [this, id, userId, roomId] {
            Tournament* now = find(id);
            TournamentTable* table = now != nullptr ? now->table(roomId) : nullptr;
            // If the table has nothing to hand over for him, his seat is freed directly.
            if (table != nullptr && !table->takeOut(userId)) {
                seats_->seatFreed(roomId, userId);
            }
        });
    }
    pushUpdate(t);
}

void MultiTableDesk::stop() {
    // Set first: it silences handlers already queued and keeps `scheduleNext` from announcing
    // another tournament.
    stopping_ = true;
    scheduleTimer_.cancel();
    for (auto& [id, t] : tournaments_) {
        t->startTimer.cancel();
        t->blindTimer.cancel();
        t->breakTimer.cancel();
        for (auto& [roomId, table] : t->tables) {
            table->stop();
        }
        if (t->state == kTournamentRegistering) {
            cancel(*t);
        } else if (t->state == kTournamentRunning) {
            // What is left in the pool is shared among those still in.
            std::vector<const Entrant*> stillIn;
            for (const Entrant& e : t->entrants) {
                if (e.place == 0) {
                    stillIn.push_back(&e);
                }
            }
            // Prizes paid to those already out have left the pool, so this is what the remaining
            // players were still playing for. It is split evenly, whatever chips each one holds.
            const std::int64_t left = t->pool.balance();
            if (!stillIn.empty() && left > 0) {
                const auto share = left / static_cast<std::int64_t>(stillIn.size());
                // The remainder goes to the first of them: 1000 among three gives shares of 333
                // and 1 over, paid as 334, 333 and 333, so the pool is shared out in full.
                std::int64_t odd = left - share * static_cast<std::int64_t>(stillIn.size());
                for (const Entrant* e : stillIn) {
                    t->pool.payPrize(e->userId, e->bot, share + odd);
                    odd = 0;
                }
            }
            t->state = kTournamentFinished;
        }
    }
}

// An id that is not in the list, or no longer, reads as 0.
std::int32_t MultiTableDesk::stateOfTournament(std::int32_t id) const {
    const Tournament* t = find(id);
    return t == nullptr ? 0 : t->state;
}

// In the order of the entrants, with 0 for those still in; empty for an unknown id.
std::vector<int> MultiTableDesk::placesOf(std::int32_t id) const {
    std::vector<int> places;
    if (const Tournament* t = find(id)) {
        for (const Entrant& e : t->entrants) {
            places.push_back(e.place);
        }
    }
    return places;
}

std::int64_t MultiTableDesk::poolBalanceOf(std::int32_t id) const {
    const Tournament* t = find(id);
    return t == nullptr ? 0 : t->pool.balance();
}

// False while a break has been called but some table is still playing out its hand.
bool MultiTableDesk::onBreak(std::int32_t id) const {
    const Tournament* t = find(id);
    return t != nullptr && t->onBreak;
}

int MultiTableDesk::blindLevelOf(std::int32_t id) const {
    const Tournament* t = find(id);
    return t == nullptr ? 0 : t->blindIndex;
}

// Adds up the tables still held; a table removed after its room closed takes its count with it.
std::int64_t MultiTableDesk::handsDealtIn(std::int32_t id) const {
    std::int64_t hands = 0;
    if (const Tournament* t = find(id)) {
        for (const auto& [roomId, table] : t->tables) {
            hands += table->handsPlayed();
        }
    }
    return hands;
}

// Counts tables until `closed` removes them, including any that have no players left.
int MultiTableDesk::tablesOf(std::int32_t id) const {
    const Tournament* t = find(id);
    return t == nullptr ? 0 : static_cast<int>(t->tables.size());
}

}  // namespace pelora::server
