#pragma once
// The lobbies and the tables as players meet them: entering a channel, changing game (which
// joins the lobby of that game kind and channel and sends its room list), making, joining and
// quick joining a table, a table's seats, leaving a table, and chat. Every player in a lobby
// sees the lobby change as it happens: a table made, seats taken or freed, a table gone.
// Runs on the io_context thread with the sessions it serves.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/log_throttle.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/room_messages.h"
#include "net/messages/table_messages.h"
#include "server/core/clock.h"
#include "server/lobby/room_directory.h"
#include "server/room/table_links.h"
#include "server/server_config.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class JackpotPools;

class LobbyService final : public TableSeats {
public:
    LobbyService(const ServerConfig& config, AccountStore& store, ServerCounters& counters,
                 const Clock& clock, JackpotPools& jackpots);

    static std::span<const ServiceRoute<LobbyService>> routes();

    // The demo tables of the settings, in every lobby of the cash channels.
    void seedDemoTables();
    // The session leaves its table and its lobby: it closed, or its logon ended (a kick, a
    // new logon on the same connection).
    void forget(Session& session);
    // To every player in a lobby or at a table (the jackpot table when a pool moved).
    void sendToEveryone(const CPacket& packet);

    const RoomDirectory& rooms() const { return rooms_; }
    // How the lobby's news of changed tables waits for the end of the turn: `later` runs a
    // function once the handlers now due have run. A table whose seats change several times in
    // a turn (a burst of quick joins fills the fullest table first) is then sent once, as it
    // stands. Without it every change is sent at once.
    void sendRoomNewsLater(std::function<void(std::function<void()>)> later) {
        later_ = std::move(later);
    }

    // The dealers of the tables; without them a table only seats players.
    void connect(TableDealers& dealers) { dealers_ = &dealers; }
    Room* findRoom(std::uint32_t roomId) override { return rooms_.find(roomId); }
    void sendToSeat(const Room& room, int seat, const CPacket& packet) override;
    std::optional<int> seatBot(Room& room, SeatedPlayer bot) override;
    void seatFreed(std::uint32_t roomId, std::uint32_t userId) override;
    Room* openRoom(const RoomTerms& terms, bool listed) override;
    void unlistRoom(std::uint32_t roomId) override;
    std::optional<int> seatPerson(std::uint64_t sessionId, Room& room, std::int64_t chips) override;
    void sendToLobby(std::int32_t gameKind, std::int32_t channel, const CPacket& packet) override;
    // The session of the player's presence, when he is logged in here.
    Session* sessionOfUser(std::uint32_t userId);

private:
    // A logged-in session the lobby knows: where it is, and what the tables show of it.
    struct Presence {
        Session* session = nullptr;  // not owned; forgotten before the session goes
        std::uint32_t userId = 0;
        std::string nickname;
        std::int32_t avatarIndex = 0;
        bool mayPostNotices = false;
        std::optional<LobbyKey> watching;
        std::uint32_t roomId = 0;
        LogThrottle chatRate;
    };

    void onEnterChannel(Session& session, const EnterChannelRequest& request);
    void onChangeGame(Session& session, const ChangeGameRequest& request);
    void onMakeRoom(Session& session, const MakeRoomRequest& request);
    void onJoinRoom(Session& session, const JoinRoomRequest& request);
    void onQuickJoinAny(Session& session, const QuickJoinAnyRequest& request);
    void onQuickJoin(Session& session, const QuickJoinRequest& request);
    void onRoomDetail(Session& session, const RoomDetailRequest& request);
    void onRoomExit(Session& session, const RoomExitRequest& request);
    void onChat(Session& session, const ChatRequest& request);

    void send(Session& session, const CPacket& packet);
    void refuse(Session& session, const char* what, const char* why);
    Presence* presenceOf(Session& session);
    // The session's presence, made (or refreshed) from its account; nullptr when the account
    // has gone (the session then closes).
    Presence* enter(Session& session);
    // The player's balance of the channel, read fresh from the store.
    std::optional<std::int64_t> balanceOf(Session& session, std::int32_t channel);

    void watch(Presence& presence, const LobbyKey& lobby);
    void unwatch(Presence& presence);
    void sendRoomList(Presence& presence, const LobbyKey& lobby);
    // Frees the player's seat, tells the table and the lobby; `toLobby` (the player asked to
    // leave) tells the player too and puts it back in the table's lobby with its whole list.
    void leaveTable(Presence& presence, bool toLobby);
    // Sits the player down and sends the table's user list; the caller has replied already.
    void sitDown(Presence& presence, Room& room, int seat);
    // The join reply, then the user lists and the lobby's news of the seat.
    void join(Presence& presence, Room& room, std::int64_t balance);
    std::optional<int> takeSeat(Presence& presence, Room& room, std::int64_t balance);
    void quickJoin(Session& session, std::optional<std::int32_t> stakeIndex);

    // The room's news after a seat was freed: its seats, or its end when nobody is left.
    void tellLobbySeatFreed(Room& room);
    void sendToLobby(const LobbyKey& lobby, const CPacket& packet);
    // Sessions that a send closes (a full queue) are forgotten on the way: pass a copy.
    void sendToEach(const std::vector<std::uint64_t>& sessionIds, const CPacket& packet);
    // The room's news to its lobby, while the lobby lists it.
    void tellLobbyOf(const Room& room, const CPacket& packet);
    // The table's seats changed: its RoomDetail to its lobby, now or at the end of the turn.
    void tellLobbyOfSeats(const Room& room);
    void sendChangedRooms();
    void sendToTable(const Room& room, const CPacket& packet, std::uint64_t exceptSession = 0);

    const ServerConfig& config_;
    AccountStore& store_;
    ServerCounters& counters_;
    const Clock& clock_;
    JackpotPools& jackpots_;
    TableDealers* dealers_ = nullptr;
    RoomDirectory rooms_;
    std::unordered_map<std::uint64_t, Presence> presence_;  // by session id
    std::map<LobbyKey, std::set<std::uint64_t>> watchers_;  // session ids, per lobby
    std::function<void(std::function<void()>)> later_;
    // Tables whose seats changed in this turn, in the order they first changed, and the
    // number of the turn's last change of each.
    std::vector<std::uint32_t> changedRooms_;
    std::unordered_map<std::uint32_t, std::uint64_t> lastChangeOf_;
    std::uint64_t changesThisTurn_ = 0;
    // Sessions that entered a lobby (and got its whole list) while changes were waiting, with
    // the number of the changes their list already shows.
    std::unordered_map<std::uint64_t, std::uint64_t> freshWatchers_;
};

}  // namespace pelora::server
