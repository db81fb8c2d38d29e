/*
 * Holds the tables that tie each built-in scene and popup id to a name, a function that makes the
 * screen and the contracts of the layouts it uses, and feeds them to the scene and popup
 * registries. The tables are built on first use and shared by all callers as read-only spans.
 * Registration takes only the id and the function from a row; the name and the contracts serve
 * code that reads the tables directly. No screen is made until one of the functions is called.
 */
#include "app/startup/screen_registry.h"

#include <array>
#include <memory>

#include "app/scene_ids.h"
#include "scenes/channel/channel_holdem.h"
#include "scenes/dialogs/chat_box.h"
#include "scenes/dialogs/deposit_money_dlg.h"
#include "scenes/dialogs/exit_game_dlg.h"
#include "scenes/dialogs/game_info.h"
#include "scenes/dialogs/game_tip.h"
#include "scenes/dialogs/game_web_view.h"
#include "scenes/dialogs/mail_box.h"
#include "scenes/dialogs/option_dlg.h"
#include "scenes/dialogs/safe_dlg.h"
#include "scenes/dialogs/send_present_dlg.h"
#include "scenes/dialogs/shop_dlg.h"
#include "scenes/dialogs/warning.h"
#include "scenes/entry/loading.h"
#include "scenes/entry/login_dlg.h"
#include "scenes/entry/login_scene.h"
#include "scenes/entry/member_join_dlg.h"
#include "scenes/lobby/enter_secret_room.h"
#include "scenes/lobby/lobby_holdem.h"
#include "scenes/lobby/make_room_dlg.h"
#include "tables/baccarat/room_baccarat.h"
#include "tables/bigtwo/room_bigtwo.h"
#include "tables/blackjack/room_blackjack.h"
#include "tables/holdem/room_holdem.h"
#include "ui/game_message_box.h"
#include "ui/popup_ids.h"

namespace {

// One array for each distinct list of layouts, with a contract per layout in the order given:
// kContracts<CShopDlg::kLayout, CShopDlg::kBuyLayout> has two elements, the kBuyLayout one at
// index 1. The layouts are passed by reference as template arguments, so they must be objects with
// static storage. The arrays have static storage too, so a row may refer to one for the whole run.
template <const auto&... Specs>
inline constexpr std::array<LayoutContract, sizeof...(Specs)> kContracts = {
    layoutContractOf<Specs>()...};

}  // namespace

std::span<const ScreenEntry> builtinScreens() {
    // Static because the returned span only points at the rows; an ordinary local array would be
    // gone by the time the caller read it. Each function makes a new object on every call, so
    // screens built from the same row share no instance through this table.
    static const ScreenEntry screens[] = {
        {kSceneLoading, "Loading", [] { return std::make_shared<Loading>(); },
         kContracts<Loading::kLayout>},
        {kSceneLogin, "CLogInScene", [] { return std::make_shared<CLogInScene>(); },
         kContracts<CLogInScene::kLayout>},
        {kSceneChannel, "CChannel_Holdem", [] { return std::make_shared<CChannel_Holdem>(); },
         kContracts<CChannel_Holdem::kLayout, CChannel_Holdem::kMyInfoLayout>},
        {kSceneLobby, "CLobby_Holdem", [] { return std::make_shared<CLobby_Holdem>(); },
         kContracts<CLobby_Holdem::kLayout>},
        {kSceneHoldem, "CRoom_Holdem", [] { return std::make_shared<CRoom_Holdem>(); },
         kContracts<CRoom_Holdem::kLayout>},
        {kSceneBigTwo, "CRoom_BigTwo", [] { return std::make_shared<CRoom_BigTwo>(); },
         kContracts<CRoom_BigTwo::kLayout>},
        {kSceneBaccarat, "CRoom_Baccarat", [] { return std::make_shared<CRoom_Baccarat>(); },
         kContracts<CRoom_Baccarat::kLayout>},
        {kSceneBlackjack, "CRoom_Blackjack", [] { return std::make_shared<CRoom_Blackjack>(); },
         kContracts<CRoom_Blackjack::kLayout>},
    };
    return screens;
}

// Same form and lifetime as the scene table, keyed by popup id. A dialog that uses a second layout
// lists both in its row, as the member join and shop dialogs do; one left out would be missing
// from the contracts that readers of this table see.
std::span<const PopupEntry> builtinPopups() {
    static const PopupEntry popups[] = {
        {popup::kLogIn, "CLogInDlg", [] { return std::make_shared<CLogInDlg>(); },
         kContracts<CLogInDlg::kLayout>},
        {popup::kMemberJoin, "CMemberJoinDlg", [] { return std::make_shared<CMemberJoinDlg>(); },
         kContracts<CMemberJoinDlg::kLayout, CMemberJoinDlg::kSponsorLayout>},
        {popup::kChatBox, "CChatBox", [] { return std::make_shared<CChatBox>(); },
         kContracts<CChatBox::kLayout>},
        {popup::kMessageBox, "CGameMessageBox", [] { return std::make_shared<CGameMessageBox>(); },
         kContracts<CGameMessageBox::kLayout>},
        {popup::kMakeRoom, "CMakeRoom", [] { return std::make_shared<CMakeRoom>(); },
         kContracts<CMakeRoom::kLayout>},
        {popup::kEnterSecretRoom, "CEnterSecretRoom",
         [] { return std::make_shared<CEnterSecretRoom>(); },
         kContracts<CEnterSecretRoom::kLayout>},
        {popup::kExitGame, "CExitGameDlg", [] { return std::make_shared<CExitGameDlg>(); },
         kContracts<CExitGameDlg::kLayout>},
        {popup::kOption, "COptionDlg", [] { return std::make_shared<COptionDlg>(); },
         kContracts<COptionDlg::kLayout>},
        {popup::kGameInfo, "CGameInfo", [] { return std::make_shared<CGameInfo>(); },
         kContracts<CGameInfo::kLayout>},
        {popup::kWebView, "CGameWebView", [] { return std::make_shared<CGameWebView>(); },
         kContracts<CGameWebView::kLayout>},
        {popup::kGameTip, "CGameTip", [] { return std::make_shared<CGameTip>(); },
         kContracts<CGameTip::kLayout>},
        {popup::kWarning, "CWarning", [] { return std::make_shared<CWarning>(); },
         kContracts<CWarning::kLayout>},
        {popup::kSafe, "CSafeDlg", [] { return std::make_shared<CSafeDlg>(); },
         kContracts<CSafeDlg::kLayout>},
        {popup::kSendPresent, "CSendPresentDlg", [] { return std::make_shared<CSendPresentDlg>(); },
         kContracts<CSendPresentDlg::kLayout>},
        {popup::kMailBox, "CMailBox", [] { return std::make_shared<CMailBox>(); },
         kContracts<CMailBox::kLayout>},
        {popup::kDepositMoney, "CDepositMoneyDlg",
         [] { return std::make_shared<CDepositMoneyDlg>(); },
         kContracts<CDepositMoneyDlg::kLayout>},
        {popup::kShop, "CShopDlg", [] { return std::make_shared<CShopDlg>(); },
         kContracts<CShopDlg::kLayout, CShopDlg::kBuyLayout>},
    };
    return popups;
}

void registerBuiltinScenes() {
    for (const ScreenEntry& screen : builtinScreens()) {
        // An id that is already taken keeps the function it has. If kSceneLobby was registered
        // beforehand, its row is skipped and the other scenes are still added, so a caller wanting
        // its own screen for an id has to register it before this runs.
        if (!hasScene(screen.sceneId)) {
            registerScene(screen.sceneId, screen.construct);
        }
    }
}

void registerBuiltinPopups() {
    for (const PopupEntry& dialog : builtinPopups()) {
        // The same rule as for scenes: a popup registered earlier under this id stays in place,
        // and the check is made row by row, so one taken id does not keep the rest out.
        if (!hasPopup(dialog.popupId)) {
            registerPopup(dialog.popupId, dialog.construct);
        }
    }
}
