/*
 * Sends the client's out-calls through the real host bridge into a DesktopHost and checks what is
 * kept of them: call records, toasts, the keep-screen flag and log lines. A test calls a free
 * function such as makeToastByJNI, the bridge singleton finds the handler put there by install(),
 * and the test reads the outcome back from the fixture's desktop object. The bridge, the toast
 * overlay and the log listener are shared by the whole process, so the fixture resets them around
 * each test.
 */
#include "host/desktop_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/text/message_catalogue.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"
#include "engine/window/toast_overlay.h"
#include "host/host_bridge.h"
#include "host/host_calls.h"

namespace host {
namespace {

class DesktopHostTest : public ::testing::Test {
protected:
    // The bridge is emptied before install(), because clearing it afterwards would drop the
    // handlers the desktop host has just registered.
    void SetUp() override {
        HostBridge::instance().clear();
        engine::setLogListener([this](std::string_view line) {
            // The same mutex guards logged(), so a line written from another thread cannot race
            // with the copy taken there.
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        });
        engine::ToastOverlay::instance().clear();
        desktop.install();
    }
    void TearDown() override {
        engine::ToastOverlay::instance().clear();
        // The listener captures this fixture, so it must be gone before the members are destroyed;
        // a later log line would otherwise write into a dead vector.
        engine::setLogListener(nullptr);
        desktop.uninstall();
        HostBridge::instance().clear();
    }
    std::vector<std::string> logged() {
        std::lock_guard lock(logMutex);
        return logLines;
    }

    DesktopHost desktop;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

// The call passes on the bridge's answer, which is true once a handler has run.
struct OutCall {
    std::function<bool()> call;
    HostCallRecord expected;
};

// Every out-call of the client with the record the desktop host keeps of it.
const std::vector<OutCall>& allOutCalls() {
    // Numbers are recorded as decimal text, and base and suffix arrive already joined. The
    // purchase payload is recorded only by its length: "payload-1" has 9 characters, hence "<9
    // bytes>".
    static const std::vector<OutCall> calls = {
        {[] { return makeToastByJNI("hello"); }, {"makeToast", {"hello"}}},
        {[] { return LoadWebDownloadViewByJNI("https://download.example.invalid/app"); },
         {"openDownloadPage", {"https://download.example.invalid/app"}}},
        {[] { return LoadWebViewByJNI("https://cert.example.invalid/", "?id=7", 1280, 720); },
         {"openWebView", {"https://cert.example.invalid/?id=7", "1280", "720"}}},
        {[] { return BuyItemByJNI("payload-1", "gold_100"); },
         {"InAppBuyItem", {"<9 bytes>", "gold_100"}}},
        {[] { return InitInAppByJNI("public-key"); }, {"InAppInit", {"public-key"}}},
        {[] { return RequestPayloadSuccess(); }, {"RequestCheckPayload", {}}},
        {[] { return jni_setKeepScreenOn(); }, {"setKeepScreenOn", {}}},
        {[] { return jni_setKeepScreenOff(); }, {"setKeepScreenOff", {}}},
    };
    return calls;
}

TEST_F(DesktopHostTest, AnswersEveryOutCall) {
    for (const auto& c : allOutCalls()) {
        // Emptying the records each round makes exactly one record the right count for every
        // entry.
        desktop.clearRecords();
        EXPECT_TRUE(c.call()) << c.expected.method;
        const auto calls = desktop.calls();
        ASSERT_EQ(calls.size(), 1u) << c.expected.method;
        EXPECT_EQ(calls[0].method, c.expected.method);
        EXPECT_EQ(calls[0].args, c.expected.args) << c.expected.method;
    }
}

TEST_F(DesktopHostTest, ToastTextsArriveIntact) {
    // Four texts are sent, one more than the overlay shows at once, so the waiting line is tested
    // too.
    const std::string texts[] = {
        std::string(catalogueMessage(CatalogueLanguage::Korean, kMsgConnectionClosed)),
        std::string(catalogueMessage(CatalogueLanguage::Mongolian, kMsgWrongIdOrPassword)),
        std::string(catalogueMessage(CatalogueLanguage::Vietnamese, kMsgNotOperatingHours)),
        // A nickname from the server, converted for display, glued to an entry.
        StrConv::a2u("\xC8\xAB\xB1\xE6\xB5\xBF") +
            std::string(catalogueMessage(CatalogueLanguage::Mongolian, kMsgUserEntered)),
    };
    for (const std::string& text : texts) {
        makeToastByJNI(text);
    }
    EXPECT_EQ(desktop.toasts(), std::vector<std::string>(std::begin(texts), std::end(texts)));
    // The text is spelled out here to check the conversion itself; comparing with texts alone
    // would pass even if a2u had produced the wrong characters.
    EXPECT_EQ(desktop.toasts().back(), "홍길동 Эрхэм  орлоо");
    const auto lines = logged();
    for (const std::string& text : texts) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Toast: " + text), lines.end()) << text;
    }
    // The window's overlay gets the same bytes: three shown, the fourth waiting its turn.
    auto& overlay = engine::ToastOverlay::instance();
    // A step of zero seconds, so the first toasts are read with none of their show time used up.
    overlay.advance(0.0f);
    const auto shown = overlay.shown();
    // The loop below indexes texts by position, so it must not start on an unexpected count.
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, texts[i]);
    }
    EXPECT_EQ(overlay.waitingCount(), 1u);
    // One full show time ends the first three toasts, and the fourth takes its place in the same
    // step.
    overlay.advance(engine::ToastOverlay::kShowSeconds);
    ASSERT_EQ(overlay.shown().size(), 1u);
    EXPECT_EQ(overlay.shown()[0].text, "홍길동 Эрхэм  орлоо");
}

TEST_F(DesktopHostTest, PurchasePayloadStaysOutOfTheLog) {
    BuyItemByJNI("payload-7f3a9c", "gold_100");
    const auto lines = logged();
    // With an empty log the loop below would pass without having checked a line.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("payload-7f3a9c"), std::string::npos) << line;
    }
}

TEST_F(DesktopHostTest, PurchasePayloadStaysOutOfTheRecord) {
    BuyItemByJNI("payload-7f3a9c", "gold_100");
    const auto calls = desktop.calls();
    ASSERT_EQ(calls.size(), 1u);
    // "payload-7f3a9c" is 8 + 6 = 14 characters; the item name is kept as it is.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"<14 bytes>", "gold_100"}));
}

// The server decides how many store calls and toasts a client makes: thousands of 20 KB keys
// and payloads leave only the last few records, each argument cut down to its size.
TEST_F(DesktopHostTest, RecordStaysBoundedUnderAFloodOfCalls) {
    // Without this the fixture would collect the log lines of 9000 calls in logLines.
    engine::setLogListener(nullptr);
    const std::string big(20 * 1024, 'k');
    constexpr int kRounds = 3000;
    for (int i = 0; i < kRounds; ++i) {
        InitInAppByJNI(big);
        BuyItemByJNI(big, "gold_100");
        makeToastByJNI("toast " + std::to_string(i));
    }
    const auto calls = desktop.calls();
    // 3000 rounds of three calls make 9000, of which only the newest kKeptRecords remain.
    ASSERT_EQ(calls.size(), DesktopHost::kKeptRecords);
    for (const HostCallRecord& call : calls) {
        for (const std::string& arg : call.args) {
            EXPECT_LE(arg.size(), DesktopHost::kMaxKeptArgBytes) << call.method;
        }
    }
    // Each round ends with the toast, so counting back from the end gives makeToast, InAppBuyItem
    // and InAppInit of the last round. The key is 20 * 1024 = 20480 bytes and is replaced by its
    // length, while the short key in allOutCalls() is kept whole.
    EXPECT_EQ(calls.back().method, "makeToast");
    EXPECT_EQ(calls[calls.size() - 2].args,
              (std::vector<std::string>{"<20480 bytes>", "gold_100"}));
    EXPECT_EQ(calls[calls.size() - 3].args, std::vector<std::string>{"<20480 bytes>"});

    const auto toasts = desktop.toasts();
    // Toasts fill a list of their own up to the same limit. Picked out of the mixed call records,
    // where one in three is a toast, they would be fewer.
    ASSERT_EQ(toasts.size(), DesktopHost::kKeptRecords);
    EXPECT_EQ(toasts.back(), "toast " + std::to_string(kRounds - 1));
    // The counter covers dropped toasts as well: 3000 were made, the last being "toast 2999".
    // clearRecords() sets it back to zero.
    EXPECT_EQ(desktop.toastCount(), static_cast<size_t>(kRounds));
    desktop.clearRecords();
    EXPECT_EQ(desktop.toastCount(), 0u);
}

TEST_F(DesktopHostTest, KeepScreenFollowsTheLastSwitch) {
    EXPECT_FALSE(desktop.keepScreenOn());
    jni_setKeepScreenOn();
    EXPECT_TRUE(desktop.keepScreenOn());
    jni_setKeepScreenOff();
    EXPECT_FALSE(desktop.keepScreenOn());
}

TEST_F(DesktopHostTest, AfterUninstallCallsDoNothing) {
    // TearDown calls uninstall() once more after this test, so it has to bear being called twice.
    desktop.uninstall();
    for (const auto& c : allOutCalls()) {
        EXPECT_FALSE(c.call()) << c.expected.method;
    }
    // The bridge finds no handler and returns false, so nothing reaches the desktop host to be
    // recorded.
    EXPECT_TRUE(desktop.toasts().empty());
    EXPECT_TRUE(desktop.calls().empty());
}

}  // namespace
}  // namespace host
