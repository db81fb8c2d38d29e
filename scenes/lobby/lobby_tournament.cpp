// The tournament channels of the Hold'em lobby: channel 2 shows one page per sit-and-go level
// (its table's seats, prize, starting chips and ante, and a join button); channel 3 one page per
// scheduled tournament (blinds, start time, the clocks, and register / withdraw / play). Every
// id, state, count and time from the server is checked before it picks a page or a button.

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text.h"
#include "net/messages/game_kinds.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/tournament_messages.h"
#include "rules/money_text.h"
#include "rules/stake_tables.h"
#include "scenes/lobby/lobby_holdem.h"

namespace {

// The ante of each sit-and-go level; it is also the level's buy-in into the prize.
constexpr std::array<int64_t, 4> kSitAndGoAnte = {50'000, 200'000, 500'000, 1'000'000};
constexpr const char* kDefaultAvatar = "Lobby/Holdem/avatar_00.png";

int64_t anteOf(int32_t stakeIndex) {
    return stakeIndex >= 0 && stakeIndex < static_cast<int32_t>(kSitAndGoAnte.size())
               ? kSitAndGoAnte[static_cast<size_t>(stakeIndex)]
               : 0;
}

void showAt(const engine::Node& under, std::string_view path, bool visible) {
    if (std::shared_ptr<engine::Node> node = under.findByPath(path)) {
        node->setVisible(visible);
    }
}

void textAt(const engine::Node& under, std::string_view path, const std::string& text) {
    if (auto label = under.findAs<engine::ui::Text>(path)) {
        label->setString(text);
    }
}

std::string clockText(int64_t first, int64_t second) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(first),
                  static_cast<long long>(second));
    return text;
}

}  // namespace

bool CLobby_Holdem::isSitAndGoChannel() const {
    return g_GameMain != nullptr && g_GameMain->m_Channel == kChannelSitAndGo;
}

bool CLobby_Holdem::isTournamentChannel() const {
    return g_GameMain != nullptr && g_GameMain->m_Channel == kChannelTournament;
}

// The list is asked for on every entry; so is the registration, in channel 3: the lobby starts
// unregistered every time it is built, and a player who comes back from a table must still see
// his withdraw button.
void CLobby_Holdem::enterTournamentChannel() {
    m_RoomPages->removeAllPages();
    m_CurRoomPage = 0;
    const int32_t channel = g_GameMain->m_Channel;
    g_GameMain->SendPacket(TournamentListRequest{channel});
    if (channel == kChannelTournament) {
        g_GameMain->SendPacket(TournamentStateQuery{});
    }
}

// ---- scheduled tournaments ---------------------------------------------------------------------

_MULTI_TABLE_TOURNAMENT* CLobby_Holdem::getTournamentInfo(int32_t tournamentId) {
    auto it =
        std::find_if(m_Tournaments.begin(), m_Tournaments.end(),
                     [tournamentId](const auto& t) { return t.tournamentId == tournamentId; });
    return it == m_Tournaments.end() ? nullptr : &*it;
}

std::shared_ptr<engine::ui::Widget> CLobby_Holdem::GetTournamentPage(int32_t tournamentId) const {
    for (const auto& page : m_RoomPages->getPages()) {
        const auto* id = std::any_cast<int32_t>(&page->getUserData());
        if (id != nullptr && *id == tournamentId && page->getName() == "Panel_Tournament") {
            return page;
        }
    }
    return nullptr;
}

void CLobby_Holdem::addTournamentInfo(const _MULTI_TABLE_TOURNAMENT& record) {
    if (getTournamentInfo(record.tournamentId) != nullptr ||
        m_Tournaments.size() >= kMaxTournamentRecords) {
        engine::log("addTournamentInfo: tournament %d listed already or the list is full",
                    record.tournamentId);
        return;
    }
    m_Tournaments.push_back(record);
    engine::log("addTournamentInfo !");
    auto source = m_Root->findAs<engine::ui::Widget>("Panel_Tournament");
    auto page = source ? std::dynamic_pointer_cast<engine::ui::Widget>(source->clone()) : nullptr;
    if (!page) {
        return;
    }
    page->setUserData(record.tournamentId);
    page->setVisible(true);
    page->setPosition(kRoomPagePosition);
    m_RoomPages->addPage(page);
    const int32_t id = record.tournamentId;
    for (const char* name : {"tournament/regist", "tournament/deregister", "tournament/play_mtt"}) {
        if (auto button = page->findAs<engine::ui::Button>(name)) {
            button->addTouchEventListener(
                [this, id](engine::Node*, engine::ui::TouchEventType type) {
                    if (type == engine::ui::TouchEventType::ENDED) {
                        On_TouchEvent_Tournament(id);
                    }
                });
        }
    }
    showTournamentTexts(*page, record);
    showTournamentButtons(*page, record);
}

void CLobby_Holdem::showTournamentTexts(engine::Node& page, const _MULTI_TABLE_TOURNAMENT& record) {
    textAt(page, "tournament/small_blind", std::to_string(record.smallBlind));
    textAt(page, "tournament/big_blind", std::to_string(record.smallBlind * 2));
    textAt(page, "tournament/start_time", clockText(record.startHour, record.startMinute));
    if (record.state != kTournamentRunning) {
        textAt(page, "tournament/elapse_time", clockText(0, 0));
    }
}

// Registration open: register, or withdraw on the tournament the player is registered for.
// Running: play, for a player registered for it who is not blocked. Any other state: nothing
// to press.
void CLobby_Holdem::showTournamentButtons(engine::Node& page,
                                          const _MULTI_TABLE_TOURNAMENT& record) {
    const bool here = m_TournamentRegistered && m_RegisteredTournamentId == record.tournamentId;
    const bool open = record.state == kTournamentRegistering;
    const bool running = record.state == kTournamentRunning;
    showAt(page, "tournament/regist", open && !here);
    showAt(page, "tournament/deregister", open && here);
    showAt(page, "tournament/play_mtt", running && here && !m_TournamentBlocked);
}

void CLobby_Holdem::updateTournamentInfo(const _MULTI_TABLE_TOURNAMENT& record) {
    _MULTI_TABLE_TOURNAMENT* stored = getTournamentInfo(record.tournamentId);
    if (stored == nullptr) {
        return;
    }
    *stored = record;
    if (std::shared_ptr<engine::ui::Widget> page = GetTournamentPage(record.tournamentId)) {
        showTournamentTexts(*page, *stored);
        showTournamentButtons(*page, *stored);
    }
}

// Every page shows where the player stands now: the page he registered for, and the one he
// withdrew from, which offers its register button again.
void CLobby_Holdem::bookTournament() {
    for (const _MULTI_TABLE_TOURNAMENT& record : m_Tournaments) {
        if (std::shared_ptr<engine::ui::Widget> page = GetTournamentPage(record.tournamentId)) {
            showTournamentButtons(*page, record);
        }
    }
    g_GameMain->SetInputEnable(true);
}

void CLobby_Holdem::On_TouchEvent_Tournament(int32_t tournamentId) {
    if (getTournamentInfo(tournamentId) == nullptr) {
        return;
    }
    g_GameMain->SendPacket(TournamentAction{tournamentId});
    g_GameMain->SetInputEnable(false);
}

// The local time on the current page, whichever it is, and the running time of every running
// tournament, each frame.
void CLobby_Holdem::updateTournamentClocks() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long current = m_RoomPages->getCurrentPageIndex();
    if (current >= 0) {
        if (auto page = m_RoomPages->getPage(static_cast<size_t>(current))) {
            textAt(*page, "tournament/cur_time", clockText(local.tm_hour, local.tm_min));
        }
    }
    for (const _MULTI_TABLE_TOURNAMENT& record : m_Tournaments) {
        if (record.state != kTournamentRunning) {
            continue;
        }
        if (auto page = GetTournamentPage(record.tournamentId)) {
            const int64_t seconds = record.secondsRunningAt(m_TournamentClock);
            textAt(*page, "tournament/elapse_time", clockText(seconds / 3600, seconds / 60 % 60));
        }
    }
}

// int32 list kind; when 3: tournament records to the end
void CLobby_Holdem::On_TournamentList(CPacket& packet) {
    const std::optional<TournamentList> list = TournamentList::read(packet);
    if (!list || list->kind != kTournamentListScheduled || !isTournamentChannel()) {
        return;
    }
    for (const TournamentRecord& record : list->tournaments) {
        addTournamentInfo(_MULTI_TABLE_TOURNAMENT::from(record, m_TournamentClock));
    }
}

// one tournament record
void CLobby_Holdem::On_TournamentUpdate(CPacket& packet) {
    const std::optional<TournamentUpdate> update = TournamentUpdate::read(packet);
    if (!update || !isTournamentChannel()) {
        return;
    }
    updateTournamentInfo(_MULTI_TABLE_TOURNAMENT::from(update->tournament, m_TournamentClock));
}

// bool registered, int32 tournament id
void CLobby_Holdem::On_TournamentRegister(CPacket& packet) {
    const std::optional<TournamentRegister> reply = TournamentRegister::read(packet);
    if (!reply) {
        return;
    }
    // A reply about a tournament the lobby does not list changes nothing it shows; the
    // request's lock still goes.
    if (getTournamentInfo(reply->tournamentId) != nullptr) {
        m_TournamentRegistered = reply->registered;
        m_RegisteredTournamentId = reply->tournamentId;
    }
    bookTournament();
}

// bool registered, bool blocked, int32 tournament id
void CLobby_Holdem::On_TournamentState(CPacket& packet) {
    const std::optional<TournamentStateReply> reply = TournamentStateReply::read(packet);
    if (!reply) {
        return;
    }
    m_TournamentRegistered = reply->registered;
    m_TournamentBlocked = reply->blocked;
    m_RegisteredTournamentId = reply->tournamentId;
    bookTournament();
}

// ---- sit-and-go --------------------------------------------------------------------------------

ListBoxItem_Room* CLobby_Holdem::GetSnGRoom(int32_t stakeIndex) {
    auto it = std::find_if(m_Rooms.begin(), m_Rooms.end(), [stakeIndex](const auto& room) {
        return room->stakeIndex == stakeIndex;
    });
    return it == m_Rooms.end() ? nullptr : it->get();
}

std::shared_ptr<engine::ui::Widget> CLobby_Holdem::GetSnGPanelByBetIndex(int32_t stakeIndex) const {
    for (const auto& page : m_RoomPages->getPages()) {
        const auto* index = std::any_cast<int32_t>(&page->getUserData());
        if (index != nullptr && *index == stakeIndex && page->getName() == "Panel_sng") {
            return page;
        }
    }
    return nullptr;
}

// A level has one page: a table that arrives for a level already shown (the level's next
// table, once the one before has started) takes that page over.
void CLobby_Holdem::addSnGInfo(ListBoxItem_Room& room) {
    engine::log("addSnGInfo !");
    std::shared_ptr<engine::ui::Widget> page = GetSnGPanelByBetIndex(room.stakeIndex);
    if (!page) {
        auto source = m_Root->findAs<engine::ui::Widget>("Panel_sng");
        page = source ? std::dynamic_pointer_cast<engine::ui::Widget>(source->clone()) : nullptr;
        if (!page) {
            return;
        }
        page->setUserData(room.stakeIndex);
        page->setVisible(true);
        page->setPosition(kRoomPagePosition);
        m_RoomPages->addPage(page);
        for (int i = 0; i < 3; ++i) {
            showAt(*page, "bg_" + std::to_string(i), i == room.stakeIndex % 3);
        }
        textAt(*page, "start_chip", toChipString(getBuyIn(room.stakeIndex)));
        textAt(*page, "ant", toChipString(anteOf(room.stakeIndex)));
        const int32_t stakeIndex = room.stakeIndex;
        if (auto join = page->findAs<engine::ui::Button>("join_sng")) {
            join->addTouchEventListener(
                [this, stakeIndex](engine::Node*, engine::ui::TouchEventType type) {
                    if (type == engine::ui::TouchEventType::ENDED) {
                        On_TouchEvent_JoinSnG(stakeIndex);
                    }
                });
        }
    }
    drawSnGPage(*page, room);
}

// The prize and the player count follow the seats: a page drawn once would keep the prize of
// the table as it was when the lobby opened.
void CLobby_Holdem::drawSnGPage(engine::Node& page, ListBoxItem_Room& room) {
    const int seats = room.usableSeats();
    for (int seat = 0; seat < static_cast<int>(room.seats.size()); ++seat) {
        ListBoxItem_UserInfo& user = room.seats[static_cast<size_t>(seat)];
        const bool taken = seat < seats && user.userId != 0;
        const std::string path = "user_" + std::to_string(seat);
        showAt(page, path, taken);
        if (taken) {
            textAt(page, path + "/nick", StrConv::a2u(user.nickname));
            std::string money;
            toMoneyString(user.money, &money, true);
            textAt(page, path + "/money", money);
        }
    }
    textAt(page, "prize",
           toChipString(static_cast<int64_t>(room.players) * anteOf(room.stakeIndex)));
    textAt(page, "player_left", toChipString(room.players));
    showAt(page, "join_sng", room.enterable);
}

void CLobby_Holdem::updatedSnGInfo(int32_t stakeIndex) {
    std::shared_ptr<engine::ui::Widget> page = GetSnGPanelByBetIndex(stakeIndex);
    ListBoxItem_Room* room = GetSnGRoom(stakeIndex);
    if (!page || room == nullptr) {
        if (page) {
            showAt(*page, "join_sng", false);  // no table behind the page: nothing to join
        }
        return;
    }
    drawSnGPage(*page, *room);
    const long current = m_RoomPages->getCurrentPageIndex();
    if (current < 0 || m_RoomPages->getPage(static_cast<size_t>(current)) != page) {
        return;
    }
    for (int seat = 0; seat < room->usableSeats(); ++seat) {
        ListBoxItem_UserInfo& user = room->seats[static_cast<size_t>(seat)];
        auto image = page->findAs<engine::ui::ImageView>("user_" + std::to_string(seat));
        if (!image || user.userId == 0) {
            continue;
        }
        if (user.avatarKind == 1) {
            if (user.photoShown != user.userId) {
                setUserProfileImage(user.userId, image.get(), &user.photoShown);
            }
        } else if (user.avatarKind == 0 && user.photoShown != 0) {
            image->loadTexture(kDefaultAvatar);
            user.photoShown = 0;
        }
    }
}

void CLobby_Holdem::On_TouchEvent_JoinSnG(int32_t stakeIndex) {
    ListBoxItem_Room* room = GetSnGRoom(stakeIndex);
    if (room == nullptr || !room->enterable) {
        return;
    }
    g_GameMain->SendPacket(JoinRoomRequest{.roomId = room->roomId});
    g_GameMain->SetInputEnable(false);
}
