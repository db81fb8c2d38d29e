#pragma once
// Loading: scene 1, the first screen. It shows the animated loading layout while the tables'
// pictures, sounds and sheets are preloaded; the last picture's arrival creates the popup
// manager and opens the connection. When the server's version check passes it logs on with the
// saved login, or hands over to the login screen when nothing is saved.

#include <array>
#include <memory>

#include "engine/render/texture.h"
#include "scenes/entry/saved_login.h"
#include "ui/layout_widgets.h"
#include "ui/ui_base.h"

class Loading : public CUI_Base {
public:
    static constexpr const char* kLayoutFile = "Loading/Layer_Loading.csb";
    static constexpr std::array<LayoutWidget, 3> kLayoutWidgets = {{
        {"aniLoading", "Node"},
        {"bg_ani", "ImageView"},
        {"text_loading", "Text"},
    }};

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
    std::shared_ptr<engine::Node> m_AniLoading;
};
