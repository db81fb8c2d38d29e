#pragma once
// Loading: scene 1, the first screen. It shows the animated loading layout while the tables'
// pictures, sounds and sheets are preloaded; the last picture's arrival creates the popup
// manager and opens the connection. When the server's version check passes it logs on with the
// saved login, or hands over to the login screen when nothing is saved.

#include <memory>

#include "app/saved_login.h"
#include "engine/render/texture.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text.h"
#include "ui/layout_binding.h"
#include "ui/ui_base.h"

class Loading : public CUI_Base {
    std::shared_ptr<engine::Node> m_AniLoading;
    std::shared_ptr<engine::ui::ImageView> m_BgAni;
    std::shared_ptr<engine::ui::Text> m_TextLoading;

public:
    static constexpr auto kLayout = layout(
        "Loading/Layer_Loading.csb", required(&Loading::m_AniLoading, "aniLoading"),
        required(&Loading::m_BgAni, "bg_ani"), required(&Loading::m_TextLoading, "text_loading"));

    const char* typeName() const override { return "Loading"; }
    bool init() override;
    void update(float /*dt*/) override {}
    void DispatchPacket(CPacket& packet) override;

    // The version check passed: log on with the saved login, or show the login screen.
    void Loading_Login();
    // The saved ID and password, each "UnDefined" when not saved.
    static SavedLogin Loading_getUserData();

private:
    void startAnimation();
    void startPreload();
    // Runs when the last picture has been handled (main thread); null when it failed to load.
    static void onLastPictureLoaded(engine::TexturePtr texture);
    void onVersionCheck(CPacket& packet);
    void onMainUrl(CPacket& packet);
    void hideLoadingAnimation();
    // Edition 1 certifies the player's phone on a web page before any logon; with
    // `alsoInScene` the page is shown in a web view on this screen as well as by the host.
    void openPhoneCertificationPage(bool alsoInScene);

    std::shared_ptr<engine::Node> m_Root;
};
