/*
 * Stands between the lobby and two desks, one for sit-and-go tables and one for scheduled
 * tournaments, and passes each event to the desk that deals the room. Room events are sorted by
 * asking the desks in turn, while a player's bets and card shows first go through a check that his
 * connection holds the seat. Lobby requests for the list, a registration or its state go to the
 * scheduled desk alone. connect() has to run before a bet can reach a table, because the seat
 * lookup needs the pointer it stores.
 */
#include "server/tournament/tournament_service.h"

#include "engine/base/log.h"
#include "net/messages/game_kinds.h"
#include "net/messages/lobby_messages.h"
#include "server/session/reply.h"

namespace pelora::server {

// Both desks are handed counters_, which works because the class declares it ahead of them:
// members are built in the order of declaration, not in the order of this list.
TournamentService::TournamentService(const TournamentSettings& settings, int edition,
                                     AccountStore& store, ServerCounters& counters,
                                     const Clock& clock, RandomSource& random,
                                     boost::asio::io_context& io)
    : store_(store),
      serverCounters_(counters),
      sitAndGo_(settings, edition, store, clock, random, io, counters_),
      multiTable_(settings, edition, store, clock, random, io, counters_) {}

TournamentService::~TournamentService() = default;

// Both desks get the seats before either starts work, so that the tables opened and the schedule
// started here already have them.
void TournamentService::connect(TableSeats& seats) {
    seats_ = &seats;
    sitAndGo_.connect(seats);
    multiTable_.connect(seats);
    sitAndGo_.openTables();
    multiTable_.startSchedule();
}

// The table is static, so the returned span stays valid after the call. Each request is routed for
// a session in the InChannel phase.
std::span<const ServiceRoute<TournamentService>> TournamentService::routes() {
    static constexpr ServiceRoute<TournamentService> kRoutes[] = {
        route<&TournamentService::onList>(Phase::InChannel),
        route<&TournamentService::onAction>(Phase::InChannel),
        route<&TournamentService::onStateQuery>(Phase::InChannel),
    };
    return kRoutes;
}

void TournamentService::stop() {
    sitAndGo_.stop();
    multiTable_.stop();
}

// --- the dealer of the tournament tables --------------------------------------------------------

bool TournamentService::deals(const Room& room) const {
    return sitAndGo_.deals(room) || multiTable_.deals(room);
}

// A sit-and-go seat shows the chips he will play with, not his balance.
std::int64_t TournamentService::stackOnJoin(const Room& room, std::int64_t balance) const {
    return sitAndGo_.deals(room) ? sitAndGo_.startingChipsOf(room) : balance;
}

// A room that neither desk deals is ignored, here and in leaving().
void TournamentService::seated(Room& room, int seat) {
    if (sitAndGo_.deals(room)) {
        sitAndGo_.seated(room, seat);
    } else if (multiTable_.deals(room)) {
        multiTable_.seated(room, seat);
    }
}

void TournamentService::leaving(Room& room, int seat, bool asked) {
    if (sitAndGo_.deals(room)) {
        sitAndGo_.leaving(room, seat, asked);
    } else if (multiTable_.deals(room)) {
        multiTable_.leaving(room, seat, asked);
    }
}

// There is only an id here and no Room to put to deals(), so both desks are told.
void TournamentService::closed(std::uint32_t roomId) {
    sitAndGo_.closed(roomId);
    multiTable_.closed(roomId);
}

// Finds the table a session may act at, or null if the seats are not connected yet, the room is
// not found, the user has no seat there, or neither desk has a table for the room.
TournamentTable* TournamentService::tableOf(Session& session) {
    const std::uint32_t roomId = session.state().roomId;
    Room* room = seats_ != nullptr ? seats_->findRoom(roomId) : nullptr;
    if (room == nullptr) {
        return nullptr;
    }
    // Only the seat's own connection speaks for it.
    const auto seat = room->seatOf(session.state().userId);
    // The user id alone is not enough: a second connection of the same user has another session id
    // and gets null.
    if (!seat || room->seats()[static_cast<std::size_t>(*seat)]->sessionId != session.id()) {
        return nullptr;
    }
    if (TournamentTable* table = sitAndGo_.tableOfRoom(roomId)) {
        return table;
    }
    return multiTable_.tableOfRoom(roomId);
}

// A bet without a table behind it is dropped with no reply to the client.
void TournamentService::bet(Session& session, const HoldemBetRequest& request) {
    if (TournamentTable* table = tableOf(session)) {
        table->act(session.state().userId, request);
    }
}

void TournamentService::showCards(Session& session) {
    if (TournamentTable* table = tableOf(session)) {
        table->showCards(session.state().userId);
    }
}

// --- the lobby's requests
// -------------------------------------------------------------------------

// int32 channel. The sit-and-go tables come with the room list; channel 3 gets the scheduled
// tournaments.
void TournamentService::onList(Session& session, const TournamentListRequest& request) {
    // Requests for another channel get no answer at all, not an empty list.
    if (request.channel != kChannelTournament) {
        return;
    }
    reply(session, TournamentList{kTournamentListScheduled, multiTable_.records()}.packet(),
          serverCounters_);
}

// int32 tournament id
void TournamentService::onAction(Session& session, const TournamentAction& request) {
    // This first lookup supplies the nickname and the balance that the one after the act is
    // compared with.
    const auto& state = session.state();
    const auto account = store_.findByUserId(state.userId);
    if (!account) {
        return;
    }
    const TournamentRegister answer =
        multiTable_.act(state.userId, session.id(), account->nickname, request.tournamentId);
    // The answer goes out before the balance, and it is sent whether or not any money moved.
    reply(session, answer.packet(), serverCounters_);
    // A registration or a withdrawal moved his money: the lobby's bar shows the new balance.
    if (const auto after = store_.findByUserId(state.userId);
        after && after->money != account->money) {
        reply(session, UserMoney{.result = 0, .money = after->money}.packet(), serverCounters_);
    }
}

void TournamentService::onStateQuery(Session& session, const TournamentStateQuery&) {
    reply(session, multiTable_.stateOf(session.state().userId).packet(), serverCounters_);
}

}  // namespace pelora::server
