#pragma once
// CGameWebView: popup 13, the operator's notice page (editions 0 and 4; the others have none
// and show an empty page). The page is loaded once, when the dialog is made, into a web view
// inside "web"; showing and closing the dialog shows and hides it without reloading. A desktop
// has no page inside the window, so "cover/open" hands the address to the host, which opens it
// in the system browser.

#include <memory>
#include <string>

#include "engine/widgets/text.h"
#include "engine/widgets/web_view.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CGameWebView : public CPopupDialog {
    std::shared_ptr<engine::Node> m_Web;
    std::shared_ptr<engine::ui::Button> m_Open;
    std::shared_ptr<engine::ui::Text> m_Address;

public:
    static constexpr float kPageWidth = 1154;
    static constexpr float kPageHeight = 480;
    // Below the window's centre, under the cover's title bar.
    static constexpr float kPageDrop = 35;

    const char* typeName() const override { return "CGameWebView"; }

    const std::string& noticeUrl() const { return m_NoticeUrl; }
    const std::shared_ptr<engine::ui::WebView>& webView() const { return m_WebView; }

    void On_TouchEvent_Close();
    void On_TouchEvent_Open();

    static constexpr auto kLayout = layout(
        "UI/WebView/Node_WebView.csb", required(&CGameWebView::m_Web, "web"),
        button("cover/close", &CGameWebView::On_TouchEvent_Close),
        optionalButton(&CGameWebView::m_Open, "cover/open", &CGameWebView::On_TouchEvent_Open),
        optional(&CGameWebView::m_Address, "cover/address"));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    void onLayoutBound() override;
    void onShown() override;

private:
    void setPageVisible(bool visible);

    std::string m_NoticeUrl;
    std::shared_ptr<engine::ui::WebView> m_WebView;
};
