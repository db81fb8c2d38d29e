/*
 * Records each requested address; loading the same one twice lists it twice.
 */
#include "engine/widgets/web_view.h"

namespace engine::ui {

WebView::WebView() {
    setAnchorPoint({0.5f, 0.5f});
}

void WebView::loadURL(const std::string& url) {
    url_ = url;
    history_.push_back(url);
}

}  // namespace engine::ui
