/*
 * Answers the lobby requests of the sessions and tells the others what changed. A session gets its
 * entry in presence_ when it first enters a game's lobby; from then on watch, unwatch, takeSeat
 * and leaveTable move it between watching a lobby and sitting at a table, and keep the presence,
 * watchers_ and the session's own state in step. At a table with a dealer the seat is given up in
 * two steps: leaveTable tells the dealer, and seatFreed finishes the move. Seat changes are
 * gathered over a turn when later_ is set, and messages for many go out by session id through
 * sendToEach.
 */
#include "server/lobby/lobby_service.h"

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "net/messages/economy_messages.h"
#include "net/messages/game_kinds.h"
#include "net/messages/result_codes.h"
#include "rules/stake_tables.h"
#include "server/economy/jackpot_pools.h"
#include "server/lobby/chat_text.h"
#include "server/lobby/room_records.h"
#include "server/lobby/room_rules.h"
#include "server/log_text.h"
#include "server/session/reply.h"

namespace pelora::server {

namespace {

// The make and join replies: the client reads 0 as done and shows nothing for 1.
constexpr std::uint8_t kRefused = 1;

// Chat kinds: 0 a player's line (with the sender); 3 and 4 the operators' notices (4 also
// shows in a box).
constexpr std::uint8_t kChatPlayer = 0;
constexpr std::uint8_t kChatNotice = 3;
constexpr std::uint8_t kChatNoticeBox = 4;

// The placeholder players of the demo tables have ids no account gets (accounts count up
// from 1).
constexpr std::uint32_t kFirstDemoPlayerId = 0xFFF00000u;

// The demo tables are seeded for each of these games in both cash channels, which makes eight
// lobbies.
constexpr std::int32_t kLobbyGameKinds[] = {kGameHoldem, kGameBigTwo, kGameBaccarat,
                                            kGameBlackjack};
constexpr std::int32_t kCashChannels[] = {kChannelSilver, kChannelMoney};

// The cast makes the id match %llu in the log lines whatever type the platform uses for 64-bit
// numbers.
unsigned long long idOf(const Session& session) {
    return static_cast<unsigned long long>(session.id());
}

}  // namespace

// dealers_ and later_ are not set here, and the code below copes without them: seats are then
// freed at once and each seat change is sent by itself.
LobbyService::LobbyService(const ServerConfig& config, AccountStore& store,
                           ServerCounters& counters, const Clock& clock, JackpotPools& jackpots)
    : config_(config), store_(store), counters_(counters), clock_(clock), jackpots_(jackpots) {}

// The table is static because the returned span only points at it. The phase is a first filter;
// the handlers still check the presence and the room id themselves.
std::span<const ServiceRoute<LobbyService>> LobbyService::routes() {
    static constexpr ServiceRoute<LobbyService> kRoutes[] = {
        route<&LobbyService::onEnterChannel>(Phase::LoggedIn),
        route<&LobbyService::onChangeGame>(Phase::LoggedIn),
        route<&LobbyService::onMakeRoom>(Phase::InChannel),
        route<&LobbyService::onJoinRoom>(Phase::InChannel),
        route<&LobbyService::onQuickJoinAny>(Phase::InChannel),
        route<&LobbyService::onQuickJoin>(Phase::InChannel),
        route<&LobbyService::onRoomDetail>(Phase::InChannel),
        route<&LobbyService::onRoomExit>(Phase::AtTable),
        route<&LobbyService::onChat>(Phase::InChannel),
    };
    return kRoutes;
}

void LobbyService::send(Session& session, const CPacket& packet) {
    reply(session, packet, counters_);
}

// Counts and logs, but sends nothing: where the request has a reply, the caller sends the refusal
// itself.
void LobbyService::refuse(Session& session, const char* what, const char* why) {
    counters_.lobbyRequestsRefused.fetch_add(1, std::memory_order_relaxed);
    // The counter is raised before this check, so it also holds the refusals whose log line is
    // held back.
    if (session.admitLog(SessionLogKind::kRefusedLobbyRequest)) {
        engine::log("session %llu: %s refused (%s)", idOf(session), what, why);
    }
}

// Null until the session has passed enter(), and again after forget().
LobbyService::Presence* LobbyService::presenceOf(Session& session) {
    const auto found = presence_.find(session.id());
    return found == presence_.end() ? nullptr : &found->second;
}

// Makes the session's presence or refreshes the one it has, so a changed nickname or avatar is
// picked up at the next change of game. On null the session is already being closed and the caller
// must stop without a reply.
LobbyService::Presence* LobbyService::enter(Session& session) {
    const auto account = store_.findByUserId(session.state().userId);
    // The login id is compared too, so a user id that now belongs to a different login does not
    // pass for this session's account.
    if (!account || account->loginId != session.state().loginId) {
        engine::log("session %llu: account of user %u is gone", idOf(session),
                    session.state().userId);
        session.closeAfterFlush("account gone");
        return nullptr;
    }
    auto [found, made] = presence_.try_emplace(session.id());
    Presence& presence = found->second;
    // The chat limit is set up once per presence. Setting it on each entry would let a player
    // clear it by changing games.
    if (made) {
        presence.session = &session;
        presence.chatRate = LogThrottle(config_.lobby.chatRate);
    }
    presence.userId = account->userId;
    presence.nickname = account->nickname;
    presence.avatarIndex = account->avatarIndex;
    // The right to post notices goes by login id, not by the nickname the others see.
    const auto& operators = config_.lobby.chatOperators;
    presence.mayPostNotices =
        std::find(operators.begin(), operators.end(), account->loginId) != operators.end();
    return &presence;
}

// Reads the store on each call, so the caller gets the balance as it stands now. A channel other
// than silver gives the money balance; nullopt means the account is gone.
std::optional<std::int64_t> LobbyService::balanceOf(Session& session, std::int32_t channel) {
    const auto account = store_.findByUserId(session.state().userId);
    if (!account) {
        return std::nullopt;
    }
    return channel == kChannelSilver ? account->silver : account->money;
}

// --- entering and leaving lobbies ---------------------------------------------------------

void LobbyService::onEnterChannel(Session& session, const EnterChannelRequest&) {
    if (Presence* presence = presenceOf(session)) {
        // False, because the player is going back to choosing a channel: with true he would be set
        // to watch the table's lobby.
        leaveTable(*presence, false);
        unwatch(*presence);
    }
    send(session, EnterChannelReply{}.packet());
}

// The reply first, then the lobby's whole room list and the jackpot table.
void LobbyService::onChangeGame(Session& session, const ChangeGameRequest& request) {
    const std::int32_t gameKind = request.gameKind;
    const std::int32_t channel = request.channel;

    // Checked before anything is left, so a bad request keeps the player at his table or in his
    // lobby.
    if (!isKnownChannel(gameKind, channel)) {
        send(session, ChangeGameReply{result::kServerFailure}.packet());
        return;
    }
    Presence* presence = enter(session);
    if (presence == nullptr) {
        return;
    }
    // Leaves the old place before the new one is written down. unwatch goes by the key kept in the
    // presence, not by the game and channel in the session's state.
    leaveTable(*presence, false);
    unwatch(*presence);
    session.state().gameKind = gameKind;
    session.state().channel = channel;
    send(session, ChangeGameReply{result::kOk}.packet());
    watch(*presence, {gameKind, channel});
}

// The caller must have ended an earlier watch first: the key is overwritten here, and the session
// would stay among the old lobby's watchers.
void LobbyService::watch(Presence& presence, const LobbyKey& lobby) {
    presence.watching = lobby;
    presence.session->state().inLobby = true;
    watchers_[lobby].insert(presence.session->id());
    // While changes wait to be sent, the newcomer's list already shows them. The number of the
    // latest change is noted so that sendChangedRooms sends him only what changes after this.
    if (!changedRooms_.empty()) {
        freshWatchers_[presence.session->id()] = changesThisTurn_;
    }
    sendRoomList(presence, lobby);
    send(*presence.session, jackpots_.table().packet());
}

// May be called for a player who watches nothing; then only the flag is cleared.
void LobbyService::unwatch(Presence& presence) {
    if (presence.watching) {
        watchers_[*presence.watching].erase(presence.session->id());
        presence.watching.reset();
    }
    presence.session->state().inLobby = false;
}

void LobbyService::sendRoomList(Presence& presence, const LobbyKey& lobby) {
    for (const CPacket& packet : roomListPackets(std::as_const(rooms_).roomsOf(lobby))) {
        send(*presence.session, packet);
    }
}

// The presence is erased last, since both calls before it still work on it. At a table with a
// dealer the seat can outlast the session, until the dealer frees it.
void LobbyService::forget(Session& session) {
    Presence* presence = presenceOf(session);
    if (presence == nullptr) {
        return;
    }
    leaveTable(*presence, false);
    unwatch(*presence);
    presence_.erase(session.id());
}

// --- tables ---------------------------------------------------------------------------------

// string title, string password, uint8 0, uint16 maximum players, int64 enter money,
// int64 limit money, int32 stake index, uint8 0, uint8 0. The money fields are the client's
// copy of the stake tables: the server takes its own.
void LobbyService::onMakeRoom(Session& session, const MakeRoomRequest& request) {
    const auto& state = session.state();
    const std::int32_t gameKind = state.gameKind;
    const std::int32_t channel = state.channel;
    const std::int32_t stakeIndex = request.stakeIndex;
    const int maxPlayers = tableSizeForRequest(gameKind, request.maxPlayers);

    Presence* presence = presenceOf(session);
    const char* problem = nullptr;
    std::optional<std::int64_t> balance;
    // The first problem found is the one logged; the client gets the same refusal for all of them.
    // A player waiting for the dealer to free his seat still has a room id and is refused here.
    if (presence == nullptr || state.roomId != 0) {
        problem = "already at a table";
    } else if (!isCashChannel(channel)) {
        problem = "no tables in this channel";
    } else if (stakeIndex < 0 || stakeIndex >= kStakeLevelCount) {
        problem = "no such stake";
    } else if (!isAllowedTableSize(gameKind, maxPlayers)) {
        problem = "no such table size";
    }
    // The terms are filled in only after the checks, so the stake lookups are given an index
    // within range.
    RoomTerms terms;
    if (problem == nullptr) {
        terms.gameKind = gameKind;
        terms.channel = channel;
        terms.stakeIndex = stakeIndex;
        terms.maxPlayers = static_cast<std::uint16_t>(maxPlayers);
        terms.enterMoney = getRoomEnterMoney(gameKind, stakeIndex, config_.edition);
        terms.limitMoney = getRoomLimitMoney(gameKind, stakeIndex, config_.edition);
        terms.stakeMoney = getRoomStakeMoney(gameKind, stakeIndex, config_.edition);
        terms.title = request.title;
        terms.password = request.password;
        balance = balanceOf(session, channel);
        if (!balance || !balanceFitsStake(*balance, terms.enterMoney, terms.limitMoney)) {
            problem = "balance outside the stake's range";
        }
    }
    if (problem != nullptr) {
        refuse(session, "make room", problem);
        send(session, MakeRoomReply{kRefused}.packet());
        return;
    }
    Room& room = rooms_.create(std::move(terms));
    // The balance is set whenever no problem was found. Taking the seat also ends the maker's
    // watch, so the news of the new table goes to the others in the lobby and not to him.
    const auto seat = takeSeat(*presence, room, *balance);
    counters_.tablesMade.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: made table %u (game %d, channel %d, stake %d, %d seats%s)",
                idOf(session), room.id(), gameKind, channel, stakeIndex, maxPlayers,
                room.isLocked() ? ", locked" : "");
    // Goes before sitDown, so the client knows the table's id before the list of its players
    // arrives.
    send(session, MakeRoomReply{result::kOk, gameKind, room.id()}.packet());
    // The lobby hears of the table first: the dealer may free the seat (and end the room)
    // while the player sits down.
    tellLobbyOf(room, LobbyAddRoom{{lobbyRecordOf(room)}}.packet());
    sitDown(*presence, room, seat.value_or(0));
}

// uint32 room id; for a locked table the typed password follows.
void LobbyService::onJoinRoom(Session& session, const JoinRoomRequest& request) {
    const std::uint32_t roomId = request.roomId;

    Presence* presence = presenceOf(session);
    Room* room = rooms_.find(roomId);
    const char* problem = nullptr;
    bool wrongPassword = false;
    std::optional<std::int64_t> balance;
    // The order of this chain matters: the later branches use the presence, the watched lobby and
    // the room that the earlier ones have checked. The password comes after the free seat, so a
    // full locked table gives the plain refusal whatever was typed.
    if (presence == nullptr || session.state().roomId != 0 || !presence->watching) {
        problem = "already at a table";
    } else if (room == nullptr || rooms_.lobbyOf(*room) != *presence->watching ||
               !rooms_.isListed(*room)) {
        problem = "no such table in the lobby";
    } else if (room->isFull() || room->seatOf(presence->userId)) {
        problem = "no free seat";
    } else if (room->isLocked() &&
               (!request.hasPassword || !room->passwordMatches(request.password))) {
        problem = "wrong password";
        // A wrong password has a result code of its own; the other problems share one.
        wrongPassword = true;
    } else {
        // The room's own channel decides which balance must fit its range.
        balance = balanceOf(session, room->terms().channel);
        if (!balance ||
            !balanceFitsStake(*balance, room->terms().enterMoney, room->terms().limitMoney)) {
            problem = "balance outside the stake's range";
        }
    }
    if (problem != nullptr) {
        refuse(session, "join", problem);
        send(session,
             JoinRoomReply{wrongPassword ? result::kJoinWrongPassword : kRefused}.packet());
        return;
    }
    join(*presence, *room, *balance);
}

void LobbyService::onQuickJoinAny(Session& session, const QuickJoinAnyRequest&) {
    quickJoin(session, std::nullopt);
}

// int32 stake index
void LobbyService::onQuickJoin(Session& session, const QuickJoinRequest& request) {
    quickJoin(session, request.stakeIndex);
}

// The fullest open table the player can afford (the oldest among equals), so players meet;
// none: QuickJoinNoRoom, and the client makes a table. Demo tables are never picked.
void LobbyService::quickJoin(Session& session, std::optional<std::int32_t> stakeIndex) {
    Presence* presence = presenceOf(session);
    if (presence == nullptr || session.state().roomId != 0 || !presence->watching) {
        refuse(session, "quick join", "already at a table");
        send(session, JoinRoomReply{kRefused}.packet());
        return;
    }
    // Refused and not answered with QuickJoinNoRoom, since the client would then go on to make a
    // table.
    if (stakeIndex && (*stakeIndex < 0 || *stakeIndex >= kStakeLevelCount)) {
        refuse(session, "quick join", "no such stake");
        send(session, JoinRoomReply{kRefused}.packet());
        return;
    }
    const LobbyKey lobby = *presence->watching;
    // An account that is gone leaves no candidate, so the player gets QuickJoinNoRoom.
    const auto balance = balanceOf(session, lobby.channel);
    Room* best = nullptr;
    if (balance) {
        for (Room* room : rooms_.roomsOf(lobby)) {
            const RoomTerms& terms = room->terms();
            // The demo tables are scenery: their placeholder players never act, so quick join
            // looks for a table that plays, else the client makes one.
            const bool fits = !terms.permanent && !room->isLocked() && !room->isFull() &&
                              (!stakeIndex || terms.stakeIndex == *stakeIndex) &&
                              balanceFitsStake(*balance, terms.enterMoney, terms.limitMoney);
            // The strict comparison keeps the earlier room on a tie: of rooms with 3, 5 and 5
            // players the second is taken.
            if (fits && (best == nullptr || room->playerCount() > best->playerCount())) {
                best = room;
            }
        }
    }
    if (best == nullptr) {
        send(session, QuickJoinNoRoom{}.packet());
        return;
    }
    join(*presence, *best, *balance);
}

// Shared by joining by id and quick join, which have both checked the balance against the room's
// range before.
void LobbyService::join(Presence& presence, Room& room, std::int64_t balance) {
    Session& session = *presence.session;
    // With dealers the stack shown at the seat is theirs to decide; without them it is the whole
    // balance.
    const std::int64_t shown = dealers_ != nullptr ? dealers_->stackOnJoin(room, balance) : balance;
    const auto seat = takeSeat(presence, room, shown);
    // The room has the last word on the seat. If it gives none, nothing has changed and the player
    // still watches the lobby.
    if (!seat) {
        send(session, JoinRoomReply{kRefused}.packet());
        return;
    }
    engine::log("session %llu: joined table %u at seat %d", idOf(session), room.id(), *seat);
    send(session,
         JoinRoomReply{result::kOk, room.terms().gameKind, roomBlockOf(room, *seat)}.packet());
    tellLobbyOfSeats(room);
    // Comes last: the dealer may free the seat and end the room in here, so the room must not be
    // used afterwards.
    sitDown(presence, room, *seat);
}

// Writes the room id into both the presence and the session's state, and only once the room has
// given a seat. The two must agree: the handlers test the session's copy, while sending and
// leaving go by the presence's.
std::optional<int> LobbyService::takeSeat(Presence& presence, Room& room, std::int64_t balance) {
    const auto seat = room.seat({presence.userId, presence.session->id(), presence.nickname,
                                 balance, presence.avatarIndex});
    if (seat) {
        unwatch(presence);
        presence.roomId = room.id();
        presence.session->state().roomId = room.id();
        counters_.seatsTaken.fetch_add(1, std::memory_order_relaxed);
    }
    return seat;
}

// The newcomer gets everyone at the table; the others get the newcomer.
void LobbyService::sitDown(Presence& presence, Room& room, int seat) {
    send(*presence.session, userListOf(room).packet());
    const auto& newcomer = room.seats().at(static_cast<std::size_t>(seat));
    // With the seat empty there is no one to announce, and the dealer is not told either.
    if (!newcomer) {
        return;
    }
    RoomUserList arrival;
    arrival.header = room.id();
    arrival.bossSeat = room.bossSeat();
    arrival.users.push_back(userRecordOf(*newcomer, seat));
    sendToTable(room, arrival.packet(), presence.session->id());
    // The dealer is told last, so whatever he sends comes after the table has the newcomer's
    // record.
    if (dealers_ != nullptr && dealers_->deals(room)) {
        dealers_->seated(room, seat);
    }
}

// A bot is seated like a person who has no connection: the table and the lobby see it.
std::optional<int> LobbyService::seatBot(Room& room, SeatedPlayer bot) {
    const auto seat = room.seat(std::move(bot));
    if (!seat) {
        return std::nullopt;
    }
    RoomUserList arrival;
    arrival.header = room.id();
    arrival.bossSeat = room.bossSeat();
    arrival.users.push_back(userRecordOf(*room.seats().at(static_cast<std::size_t>(*seat)), *seat));
    sendToTable(room, arrival.packet());
    tellLobbyOfSeats(room);
    return seat;
}

void LobbyService::sendToSeat(const Room& room, int seat, const CPacket& packet) {
    if (seat < 0 || static_cast<std::size_t>(seat) >= room.seats().size()) {
        return;
    }
    const auto& player = room.seats()[static_cast<std::size_t>(seat)];
    // Empty seats and players without a connection (session id 0) are passed over.
    if (!player || player->sessionId == 0) {
        return;
    }
    const auto presence = presence_.find(player->sessionId);
    // The session must still be at this very room: a player who has gone on to another table gets
    // no more of this one's messages.
    if (presence != presence_.end() && presence->second.roomId == room.id()) {
        send(*presence->second.session, packet);
    }
}

// The dealer has told the table already (its own leave message); a player who asked to leave
// goes back to the table's lobby.
void LobbyService::seatFreed(std::uint32_t roomId, std::uint32_t userId) {
    Room* room = rooms_.find(roomId);
    if (room == nullptr) {
        return;
    }
    const auto seat = room->seatOf(userId);
    if (!seat) {
        return;
    }
    // Read before leave(), which takes the player out of the seat.
    const std::uint64_t sessionId = room->seats()[static_cast<std::size_t>(*seat)]->sessionId;
    room->leave(userId);
    Presence* presence = nullptr;
    // The presence stays null for a bot, for a session that has ended and for one that is no
    // longer at this room. The seat is freed all the same, but no one is moved to the lobby.
    if (const auto found = presence_.find(sessionId);
        sessionId != 0 && found != presence_.end() && found->second.roomId == roomId) {
        presence = &found->second;
        presence->roomId = 0;
        presence->session->state().roomId = 0;
        engine::log("session %llu: left table %u", idOf(*presence->session), roomId);
    }
    // Taken now, because the next call removes the room when this was its last player.
    const LobbyKey lobby = rooms_.lobbyOf(*room);
    tellLobbySeatFreed(*room);
    // Watching starts after the lobby was told, so the room list the player gets already shows the
    // free seat or lacks the closed table.
    if (presence != nullptr && presence->session->isOpen()) {
        watch(*presence, lobby);
    }
}

// Ends a room that has become empty, unless it is permanent. The caller must not use the room
// after this call.
void LobbyService::tellLobbySeatFreed(Room& room) {
    const LobbyKey lobby = rooms_.lobbyOf(room);
    if (room.playerCount() == 0 && !room.terms().permanent) {
        const std::uint32_t roomId = room.id();
        // Asked before the room is removed. An unlisted table is unknown to the lobby, so its end
        // is not announced there, but the dealers hear of it either way.
        const bool listed = rooms_.isListed(room);
        rooms_.remove(roomId);
        if (listed) {
            sendToLobby(lobby, LobbyDelRoom{roomId}.packet());
        }
        if (dealers_ != nullptr) {
            dealers_->closed(roomId);
        }
    } else {
        tellLobbyOfSeats(room);
    }
}

// uint32 room id: the seats of a table in the player's lobby.
void LobbyService::onRoomDetail(Session& session, const RoomDetailRequest& request) {
    const std::uint32_t roomId = request.roomId;

    Presence* presence = presenceOf(session);
    Room* room = rooms_.find(roomId);
    // A refused request gets no reply, only the count and the log line.
    if (presence == nullptr || !presence->watching || room == nullptr ||
        rooms_.lobbyOf(*room) != *presence->watching) {
        refuse(session, "room detail", "no such table in the lobby");
        return;
    }
    send(session, roomDetailOf(*room).packet());
}

void LobbyService::onRoomExit(Session& session, const RoomExitRequest&) {
    if (Presence* presence = presenceOf(session)) {
        leaveTable(*presence, true);
    }
}

// toLobby is true when the player asked to leave the table and false when he changes games or his
// session ends. Without a dealer the seat is freed here; with one, this only starts the leaving.
void LobbyService::leaveTable(Presence& presence, bool toLobby) {
    if (presence.roomId == 0) {
        return;
    }
    Session& session = *presence.session;
    Room* room = rooms_.find(presence.roomId);
    // Both copies of the room id are cleared first; the dealer's branch sets them again for a
    // player who has to wait.
    presence.roomId = 0;
    session.state().roomId = 0;
    if (room == nullptr) {
        return;
    }
    if (dealers_ != nullptr && dealers_->deals(*room)) {
        const auto seat = room->seatOf(presence.userId);
        if (!seat) {
            return;
        }
        // The ids must be back before the dealer is told: he may free the seat at once, and
        // seatFreed moves the player to the lobby only if his presence still names this room.
        if (toLobby && session.isOpen()) {
            // He stays at the table until the dealer frees his seat (at once between hands).
            presence.roomId = room->id();
            session.state().roomId = room->id();
        } else {
            // The session goes its own way now while the seat waits for the dealer. With the room
            // id at 0, seatFreed later frees the seat and leaves this session alone.
            room->detach(presence.userId);
        }
        dealers_->leaving(*room, *seat, toLobby && session.isOpen());
        return;
    }
    room->leave(presence.userId);
    // The boss seat is read after leave(), so the message names the one who has it now.
    const RoomUserLeave leave{presence.userId, 0, static_cast<std::uint32_t>(room->bossSeat())};
    // Only a player who asked to leave hears it: the client then goes back to the lobby.
    if (toLobby) {
        send(session, leave.packet());
    }
    // The leaver is no longer in a seat and is not reached by this, hence his own copy above.
    sendToTable(*room, leave.packet());
    engine::log("session %llu: left table %u", idOf(session), room->id());

    // Kept before the next call, which may remove the room.
    const LobbyKey lobby = rooms_.lobbyOf(*room);
    tellLobbySeatFreed(*room);
    if (toLobby && session.isOpen()) {
        watch(presence, lobby);
    }
}

// --- chat -----------------------------------------------------------------------------------

// uint8 kind; when 0: string nickname (ignored: the server names the sender); string text.
// A player's line goes to the lobby, or to the table the player sits at; an operator's notice
// goes to everyone in a lobby or at a table.
void LobbyService::onChat(Session& session, const ChatRequest& request) {
    const std::uint8_t kind = request.kind;

    Presence* presence = presenceOf(session);
    if (presence == nullptr) {
        return;
    }
    const char* problem = nullptr;
    // The rate is asked last, so a line refused for another reason does not count against the
    // player's limit.
    if (kind != kChatPlayer && kind != kChatNotice && kind != kChatNoticeBox) {
        problem = "unknown kind";
    } else if (kind != kChatPlayer && !presence->mayPostNotices) {
        problem = "a notice from a player";
    } else if (request.text.empty()) {
        problem = "empty line";
    } else if (!presence->chatRate.admit(clock_.monotonicTime())) {
        problem = "over the chat rate";
    }
    if (problem != nullptr) {
        counters_.chatLinesRefused.fetch_add(1, std::memory_order_relaxed);
        refuse(session, "chat line", problem);
        return;
    }
    ChatLine line{kind, cutChatText(request.text, config_.lobby.chatMaxBytes), ""};
    // A notice goes out without a name; only kinds with a sender carry the nickname.
    if (line.hasSender()) {
        line.sender = presence->nickname;
    }
    counters_.chatLinesRelayed.fetch_add(1, std::memory_order_relaxed);
    const CPacket packet = line.packet();
    // Notices are sorted out first, then a seated player's line goes to his table and one from the
    // lobby to its watchers. The sender is among the receivers and gets his own line back.
    if (kind != kChatPlayer) {
        engine::log("session %llu: notice (kind %u) from user %u", idOf(session), kind,
                    presence->userId);
        sendToEveryone(packet);
    } else if (Room* room = rooms_.find(presence->roomId)) {
        sendToTable(*room, packet);
    } else if (presence->watching) {
        sendToLobby(*presence->watching, packet);
    }
}

// --- sending --------------------------------------------------------------------------------

void LobbyService::sendToLobby(const LobbyKey& lobby, const CPacket& packet) {
    // Looked up with find, so sending to a lobby nobody has entered yet adds no empty entry.
    const auto found = watchers_.find(lobby);
    if (found == watchers_.end()) {
        return;
    }
    // A send may close a session whose queue is full, which ends up in forget(): walk a copy.
    const std::vector<std::uint64_t> ids(found->second.begin(), found->second.end());
    sendToEach(ids, packet);
}

// The message is framed once and its bytes shared by every recipient's queue.
void LobbyService::sendToEach(const std::vector<std::uint64_t>& sessionIds, const CPacket& packet) {
    if (sessionIds.empty()) {
        return;
    }
    const SharedFrame frame = shareFrame(packet, config_.scrambler);
    for (const std::uint64_t id : sessionIds) {
        // Looked up again at each step: an earlier send may have closed a session and taken its
        // presence away, and that id is then passed over.
        const auto presence = presence_.find(id);
        if (presence != presence_.end()) {
            reply(*presence->second.session, packet, frame, counters_);
        }
    }
}

// Several seat changes of one room in a turn become one message. Without later_ there is no turn
// to wait for and the change is sent now.
void LobbyService::tellLobbyOfSeats(const Room& room) {
    if (!later_) {
        tellLobbyOf(room, roomDetailOf(room).packet());
        return;
    }
    // The number is renewed even when the room is already waiting. If rooms 7, 9 and 7 change,
    // room 7 ends with 3 and room 9 with 2, and each stands in changedRooms_ once.
    const auto [entry, first] = lastChangeOf_.insert_or_assign(room.id(), ++changesThisTurn_);
    if (!first) {
        return;
    }
    changedRooms_.push_back(room.id());
    // Only the first waiting room asks for the callback; the others go out with it. The callback
    // holds this, so the service must still exist when it runs.
    if (changedRooms_.size() == 1) {
        later_([this] { sendChangedRooms(); });
    }
}

// A table that has gone since (its last player left) was sent as gone already; a session that
// entered the lobby after the table's last change got the whole list as it stands.
void LobbyService::sendChangedRooms() {
    // The lists are taken over and reset before the first send, because a send can close a
    // session, free its seat and so record a new change, which then belongs to the next run. The
    // clear() calls are needed since a moved-from container may hold anything.
    const std::vector<std::uint32_t> changed = std::move(changedRooms_);
    const auto lastChangeOf = std::move(lastChangeOf_);
    const auto fresh = std::move(freshWatchers_);
    changedRooms_.clear();
    lastChangeOf_.clear();
    freshWatchers_.clear();
    changesThisTurn_ = 0;
    for (const std::uint32_t id : changed) {
        const Room* room = rooms_.find(id);
        if (room == nullptr || !rooms_.isListed(*room)) {
            continue;
        }
        const auto watching = watchers_.find(rooms_.lobbyOf(*room));
        if (watching == watchers_.end()) {
            continue;
        }
        const std::uint64_t lastChange = lastChangeOf.at(id);
        std::vector<std::uint64_t> ids;
        ids.reserve(watching->second.size());
        for (const std::uint64_t watcher : watching->second) {
            const auto entered = fresh.find(watcher);
            // A watcher who entered at change 3 already has a room last changed at 2 in his list
            // and is left out; had the room changed again at 4, he would get it. One with no entry
            // was there before the changes and gets them all.
            if (entered == fresh.end() || entered->second < lastChange) {
                ids.push_back(watcher);
            }
        }
        // The detail is built now and shows the seats as they stand at sending, not as they were
        // at each change.
        sendToEach(ids, roomDetailOf(*room).packet());
    }
}

// Tables that are not listed stay silent towards the lobby.
void LobbyService::tellLobbyOf(const Room& room, const CPacket& packet) {
    if (rooms_.isListed(room)) {
        sendToLobby(rooms_.lobbyOf(room), packet);
    }
}

void LobbyService::sendToLobby(std::int32_t gameKind, std::int32_t channel, const CPacket& packet) {
    sendToLobby(LobbyKey{gameKind, channel}, packet);
}

// Walks all presences, so the cost grows with the number of players. Null when the user has not
// entered a lobby or is gone.
Session* LobbyService::sessionOfUser(std::uint32_t userId) {
    for (auto& [id, presence] : presence_) {
        if (presence.userId == userId) {
            return presence.session;
        }
    }
    return nullptr;
}

// --- rooms of the dealers -------------------------------------------------------------------

Room* LobbyService::openRoom(const RoomTerms& terms, bool listed) {
    Room& room = rooms_.create(terms);
    if (listed) {
        sendToLobby(rooms_.lobbyOf(room), LobbyAddRoom{{lobbyRecordOf(room)}}.packet());
    } else {
        rooms_.unlist(room.id());
    }
    return &room;
}

void LobbyService::unlistRoom(std::uint32_t roomId) {
    Room* room = rooms_.find(roomId);
    if (room == nullptr || !rooms_.isListed(*room)) {
        return;
    }
    // tellLobbyOf would send nothing from here on, so the message goes to the lobby directly. When
    // the room ends later it is no longer listed, and no second LobbyDelRoom is sent.
    rooms_.unlist(roomId);
    sendToLobby(rooms_.lobbyOf(*room), LobbyDelRoom{roomId}.packet());
}

// Seats a player without a request from him. The chips are the caller's and are not checked
// against a balance, and the lobby is not told of the seat.
std::optional<int> LobbyService::seatPerson(std::uint64_t sessionId, Room& room,
                                            std::int64_t chips) {
    const auto found = presence_.find(sessionId);
    // He must be connected, watching a lobby and at no table; otherwise nothing is sent or
    // changed.
    if (found == presence_.end() || found->second.roomId != 0 || !found->second.watching ||
        !found->second.session->isOpen()) {
        return std::nullopt;
    }
    Presence& presence = found->second;
    const auto seat = takeSeat(presence, room, chips);
    if (!seat) {
        return std::nullopt;
    }
    engine::log("session %llu: seated at tournament table %u, seat %d", idOf(*presence.session),
                room.id(), *seat);
    send(*presence.session,
         JoinRoomReply{result::kOk, room.terms().gameKind, roomBlockOf(room, *seat)}.packet());
    // The reply above has to come first, as in join, so the client has the room before the list of
    // its players.
    sitDown(presence, room, *seat);
    return seat;
}

void LobbyService::sendToTable(const Room& room, const CPacket& packet,
                               std::uint64_t exceptSession) {
    // The ids are gathered before the first send, since a send can lead to a seat being freed
    // while the seats are walked. Bots and demo players have session id 0 and are skipped.
    std::vector<std::uint64_t> ids;
    for (const auto& seat : room.seats()) {
        if (seat && seat->sessionId != 0 && seat->sessionId != exceptSession) {
            ids.push_back(seat->sessionId);
        }
    }
    sendToEach(ids, packet);
}

void LobbyService::sendToEveryone(const CPacket& packet) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, presence] : presence_) {
        // Leaves out players who have gone back to choosing a channel. The ids are copied first
        // because presence_ can lose entries while sending.
        if (presence.watching || presence.roomId != 0) {
            ids.push_back(id);
        }
    }
    sendToEach(ids, packet);
}

// --- demo tables ----------------------------------------------------------------------------

void LobbyService::seedDemoTables() {
    const LobbySettings& settings = config_.lobby;
    // Runs on across all the tables and is not reset, so no two demo players share an id.
    std::uint32_t nextPlayer = kFirstDemoPlayerId;
    for (const std::int32_t gameKind : kLobbyGameKinds) {
        for (const std::int32_t channel : kCashChannels) {
            for (int table = 0; table < settings.demoTablesPerLobby; ++table) {
                RoomTerms terms;
                terms.gameKind = gameKind;
                terms.channel = channel;
                // The tables go through the stakes in turn and start again at stake 0 after the
                // last one.
                terms.stakeIndex = table % kStakeLevelCount;
                terms.maxPlayers = static_cast<std::uint16_t>(seatCountOfGameKind(gameKind));
                terms.enterMoney = getRoomEnterMoney(gameKind, terms.stakeIndex, config_.edition);
                terms.limitMoney = getRoomLimitMoney(gameKind, terms.stakeIndex, config_.edition);
                terms.stakeMoney = getRoomStakeMoney(gameKind, terms.stakeIndex, config_.edition);
                terms.title = "demo table " + std::to_string(table + 1);
                // Keeps the room when it empties, and keeps quick join away from it.
                terms.permanent = true;
                Room& room = rooms_.create(std::move(terms));
                // Leaves at least one seat free: at a table of 9 no more than 8 are filled, and a
                // negative setting gives 0.
                const int players =
                    std::clamp(settings.demoPlayersPerTable, 0, room.terms().maxPlayers - 1);
                for (int p = 0; p < players; ++p) {
                    const std::uint32_t id = nextPlayer++;
                    // Session id 0 means no connection, so nothing is sent to these seats. The
                    // first is named demo-1, the stack is three times the enter money and the
                    // avatar index runs from 0 to 7.
                    room.seat({id, 0, "demo-" + std::to_string(id - kFirstDemoPlayerId + 1),
                               room.terms().enterMoney * 3, static_cast<std::int32_t>(id % 8)});
                }
            }
        }
    }
    // The size counts all rooms, so the logged number is that of the demo tables when no other
    // room was made before.
    if (rooms_.size() > 0) {
        engine::log("pelora-server: %zu demo tables seeded", rooms_.size());
    }
}

}  // namespace pelora::server
