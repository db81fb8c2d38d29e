#pragma once
// An embedded web page. Headless, it records what it was asked to show (address, size,
// visibility, fit-to-size) so the host or tests can read it.

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/widget.h"

namespace engine::ui {

class WebView : public Widget {
public:
    WebView();
    static std::shared_ptr<WebView> create() { return engine::create<WebView>(); }
    const char* typeName() const override { return "WebView"; }

    void loadURL(const std::string& url);
    const std::string& getURL() const { return url_; }
    // Every address loaded, in order.
    const std::vector<std::string>& getHistory() const { return history_; }
    void reload() { ++reloads_; }
    int reloadCount() const { return reloads_; }
    void setScalesPageToFit(bool fit) { scalesPageToFit_ = fit; }
    bool getScalesPageToFit() const { return scalesPageToFit_; }

    std::string describeText() const override { return url_; }

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<WebView>(*this); }

private:
    std::string url_;
    std::vector<std::string> history_;
    int reloads_ = 0;
    bool scalesPageToFit_ = false;
};

}  // namespace engine::ui
