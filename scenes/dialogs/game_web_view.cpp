/*
 * Creates the web view once, when the layout is bound, and afterwards only switches the visibility
 * of the nodes under m_Web. The address chosen at that moment serves both the embedded page and
 * the button that opens it outside.
 */
#include "scenes/dialogs/game_web_view.h"

#include "app/edition.h"
#include "app/game_main.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "host/host_calls.h"

void CGameWebView::onLayoutBound() {
    const int editionId = g_GameMain != nullptr ? g_GameMain->m_EditionId : edition::kBuildEdition;
    m_NoticeUrl = edition::noticePage(editionId, edition::current());

    m_WebView = engine::ui::WebView::create();
    m_WebView->loadURL(m_NoticeUrl);
    m_WebView->setContentSize({kPageWidth, kPageHeight});
    const engine::Size window = engine::Director::instance().getVisibleSize();
    // In a 1280 by 720 window the page sits at (640, 325).
    m_WebView->setPosition({window.width / 2, window.height / 2 - kPageDrop});
    m_WebView->setScalesPageToFit(true);
    m_Web->addChild(m_WebView);

    // The address text and the open button are optional in the layout, so either may be null.
    if (m_Address) {
        m_Address->setString(m_NoticeUrl.empty() ? "No notices" : m_NoticeUrl);
    }
    if (m_Open) {
        m_Open->setVisible(!m_NoticeUrl.empty());
    }
}

void CGameWebView::setPageVisible(bool visible) {
    for (const auto& child : m_Web->getChildren()) {
        child->setVisible(visible);
    }
}

void CGameWebView::onShown() {
    // Closing hid the children themselves; without this the dialog would reopen with no page.
    setPageVisible(true);
}

void CGameWebView::On_TouchEvent_Close() {
    setPageVisible(false);
    setVisible(false);
}

void CGameWebView::On_TouchEvent_Open() {
    if (m_NoticeUrl.empty()) {
        return;
    }
    engine::log("WebView: notice page opened outside");
    LoadWebViewByJNI(m_NoticeUrl, "", static_cast<int>(kPageWidth), static_cast<int>(kPageHeight));
}
