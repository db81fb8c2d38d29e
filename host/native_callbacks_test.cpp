/*
 * Plays the host by calling the entry points, from worker threads where it matters, and then
 * drains the main queue by hand, so the test's own thread acts as the main thread. Recording
 * handlers turn each reaction into a short text such as "payload P-1", and the tests compare these
 * texts after drain(). The queue, the handlers and the log listener are process-wide, so the
 * fixture resets them for each test.
 */
#include "host/native_callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"

namespace host {
namespace {

// Records what each reaction saw and on which thread it ran.
class NativeCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops tasks left over from elsewhere, which would otherwise run in this test's first
        // drain.
        engine::MainQueue::instance().clear();
        engine::setLogListener([this](std::string_view line) {
            std::lock_guard lock(mutex);
            logLines.emplace_back(line);
        });
    }
    void TearDown() override {
        // The handlers and the listener capture this fixture, so both are removed before it is
        // destroyed. Tasks still queued are discarded, not run.
        setNativeCallbackHandlers({});
        engine::setLogListener(nullptr);
        engine::MainQueue::instance().clear();
    }

    void installRecordingHandlers() {
        // Designated initialisers must follow the order in which NativeCallbackHandlers declares
        // its members.
        setNativeCallbackHandlers({
            .sendCheckPayLoad = [this](const std::string& p) { seen("payload " + p); },
            .sendInAppFinish = [this](const std::string& a,
                                      const std::string& b) { seen("finish " + a + "," + b); },
            .sendImageFile = [this](const std::string& path) { seen("image " + path); },
            .sendAvatarPickerDone = [this] { seen("avatar"); },
            .webDialogLogin = [this](const std::string& id,
                                     const std::string& pwd) { seen("login " + id + "," + pwd); },
        });
    }

    // Needs no lock, because reactions run on the one thread that drains the queue; only the log
    // lines can come from others.
    void seen(std::string what) {
        reactionThreads.push_back(std::this_thread::get_id());
        reactions.push_back(std::move(what));
    }

    std::vector<std::string> logged() {
        std::lock_guard lock(mutex);
        return logLines;
    }

    std::vector<std::string> reactions;
    std::vector<std::thread::id> reactionThreads;
    std::mutex mutex;
    std::vector<std::string> logLines;
};

TEST_F(NativeCallbacksTest, ReactionsRunOnTheMainThreadInArrivalOrder) {
    installRecordingHandlers();
    std::thread hostThread([] {
        // The host frees its texts as soon as each call returns; the buffer is reused.
        char buffer[32];
        std::strcpy(buffer, "P-1");
        cppSendPayloadCheck(buffer);
        std::strcpy(buffer, "/tmp/pic.png");
        cppSendImagePath(buffer);
        // The path is overwritten while its task is still queued, so a task that had kept only the
        // pointer could not report it.
        std::memset(buffer, 'x', sizeof buffer - 1);
        cppSelectAvatarImage();
        cppSendInAppFinish("order-1", "sig-1");
        cppSendLoginInfo("player1", "pw-in-test");
        cppSendPayloadCheck("P-2");
    });
    // After the join all six tasks are queued and no other thread is adding more.
    hostThread.join();
    EXPECT_TRUE(reactions.empty()) << "nothing runs before the main thread drains";

    engine::MainQueue::instance().drain();

    EXPECT_EQ(reactions, (std::vector<std::string>{
                             "payload P-1",
                             "image /tmp/pic.png",
                             "avatar",
                             "finish order-1,sig-1",
                             "login player1,pw-in-test",
                             "payload P-2",
                         }));
    // The reactions must carry this thread's id, though the calls came from hostThread.
    for (const auto& id : reactionThreads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(NativeCallbacksTest, CallbacksFromSeveralThreadsKeepEachThreadsOrder) {
    installRecordingHandlers();
    constexpr int kThreads = 3;
    constexpr int kCalls = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, since the loop changes it while earlier threads
        // are running.
        threads.emplace_back([t] {
            for (int i = 0; i < kCalls; ++i) {
                // The temporary string dies at the end of this statement, long before the drain,
                // so this also relies on the callback copying its text.
                cppSendPayloadCheck((std::to_string(t) + ":" + std::to_string(i)).c_str());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    engine::MainQueue::instance().drain();

    // 3 threads with 50 calls each make 150 reactions, with none lost or doubled.
    ASSERT_EQ(reactions.size(), static_cast<size_t>(kThreads * kCalls));
    std::vector<int> next(kThreads, 0);
    for (const std::string& r : reactions) {
        // "payload " is 8 characters long, so index 8 holds the thread digit: "payload 2:17" gives
        // 2. This works for up to ten threads.
        const int t = r[8] - '0';  // "payload T:I"
        ASSERT_TRUE(t >= 0 && t < kThreads) << r;
        // next[t] is the call number due from thread t. The threads may mix in any way, but each
        // one's numbers must come as 0, 1, 2 and so on.
        EXPECT_EQ(r, "payload " + std::to_string(t) + ":" + std::to_string(next[t]++));
    }
}

TEST_F(NativeCallbacksTest, WithoutReactionsCallbacksAreLoggedAndIgnored) {
    cppSendPayloadCheck("P");
    cppSendInAppFinish("a", "b");
    cppSendImagePath("/tmp/x.png");
    cppSelectAvatarImage();
    cppSendLoginInfo("player1", "pw-in-test");
    // drain() returns how many tasks it ran; a callback without a reaction still queues one.
    EXPECT_EQ(engine::MainQueue::instance().drain(), 5u);
    const auto lines = logged();
    for (const char* name : {"cppSendPayloadCheck", "cppSendInAppFinish", "cppSendImagePath",
                             "cppSelectAvatarImage", "cppSendLoginInfo"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            std::string(name) + ": no reaction installed, ignored"),
                  lines.end())
            << name;
    }
}

TEST_F(NativeCallbacksTest, LoginInfoIsLoggedWithoutThePassword) {
    // The first round takes the "no reaction installed" path, the second the installed one. The
    // recording handler keeps the password in reactions, not in the log, so the search below
    // covers what the callback itself writes.
    for (bool installed : {false, true}) {
        if (installed) {
            installRecordingHandlers();
        }
        cppSendLoginInfo("player1", "pw-in-test");
        engine::MainQueue::instance().drain();
    }
    const auto lines = logged();
    // The client's reaction logs the call; the callback itself does not, so it shows once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Call Sned LoginInfo"), 0);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("pw-in-test"), std::string::npos) << line;
    }
}

TEST_F(NativeCallbacksTest, NullTextsArriveEmpty) {
    installRecordingHandlers();
    cppSendPayloadCheck(nullptr);
    cppSendInAppFinish(nullptr, "b");
    cppSendImagePath(nullptr);
    cppSendLoginInfo(nullptr, nullptr);
    engine::MainQueue::instance().drain();
    // The labels come from the recording handlers. In "finish ,b" the null first text leaves an
    // empty place and "b" stays second.
    EXPECT_EQ(reactions, (std::vector<std::string>{"payload ", "finish ,b", "image ", "login ,"}));
}

}  // namespace
}  // namespace host
