#include "app/startup/screen_registry.h"

#include <array>
#include <memory>

#include "app/scene_ids.h"
#include "scenes/entry/loading.h"
#include "scenes/entry/login_dlg.h"
#include "scenes/entry/login_scene.h"
#include "scenes/entry/member_join_dlg.h"
#include "scenes/placeholder/not_built_screen.h"
#include "tables/holdem/room_holdem.h"
#include "ui/game_message_box.h"
#include "ui/popup_ids.h"

namespace {

template <const auto&... Specs>
inline constexpr std::array<LayoutContract, sizeof...(Specs)> kContracts = {
    layoutContractOf<Specs>()...};

// A screen id whose screen is not built yet: a plain screen that says so and leads back.
ScreenEntry notBuilt(int32_t id, std::string_view className, const char* title) {
    return {id, className,
            [id, className, title] {
                return std::make_shared<CNotBuiltScreen>(id, std::string(className), title);
            },
            kContracts<CNotBuiltScreen::kLayout>};
}

}  // namespace

std::span<const ScreenEntry> builtinScreens() {
    static const ScreenEntry screens[] = {
        {kSceneLoading, "Loading", [] { return std::make_shared<Loading>(); },
         kContracts<Loading::kLayout>},
        {kSceneLogin, "CLogInScene", [] { return std::make_shared<CLogInScene>(); },
         kContracts<CLogInScene::kLayout>},
        notBuilt(kSceneChannel, "CChannel_Holdem", "Channel"),
        notBuilt(kSceneLobby, "CLobby_Holdem", "Lobby"),
        {kSceneHoldem, "CRoom_Holdem", [] { return std::make_shared<CRoom_Holdem>(); },
         kContracts<CRoom_Holdem::kLayout>},
        notBuilt(kSceneBigTwo, "CRoom_BigTwo", "Big Two table"),
        notBuilt(kSceneBaccarat, "CRoom_Baccarat", "Baccarat table"),
        notBuilt(kSceneBlackjack, "CRoom_Blackjack", "Blackjack table"),
    };
    return screens;
}

std::span<const PopupEntry> builtinPopups() {
    static const PopupEntry popups[] = {
        {popup::kLogIn, "CLogInDlg", [] { return std::make_shared<CLogInDlg>(); },
         kContracts<CLogInDlg::kLayout>},
        {popup::kMemberJoin, "CMemberJoinDlg", [] { return std::make_shared<CMemberJoinDlg>(); },
         kContracts<CMemberJoinDlg::kLayout, CMemberJoinDlg::kSponsorLayout>},
        {popup::kMessageBox, "CGameMessageBox", [] { return std::make_shared<CGameMessageBox>(); },
         kContracts<CGameMessageBox::kLayout>},
    };
    return popups;
}

void registerBuiltinScenes() {
    for (const ScreenEntry& screen : builtinScreens()) {
        if (!hasScene(screen.sceneId)) {
            registerScene(screen.sceneId, screen.construct);
        }
    }
}

void registerBuiltinPopups() {
    for (const PopupEntry& dialog : builtinPopups()) {
        if (!hasPopup(dialog.popupId)) {
            registerPopup(dialog.popupId, dialog.construct);
        }
    }
}
