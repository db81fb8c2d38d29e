/*
 * Tests the bridge with small lambdas as handlers instead of a real host. Most tests register a
 * lambda, make a call, and check both the returned flag and what the lambda left in a local
 * variable. The bridge is one shared object, so the fixture empties it before and after each test;
 * that also drops lambdas that refer to locals of a finished test.
 */
#include "host/host_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_calls.h"

namespace host {
namespace {

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { HostBridge::instance().clear(); }
    void TearDown() override { HostBridge::instance().clear(); }
    HostBridge& bridge = HostBridge::instance();
};

TEST_F(HostBridgeTest, MethodNobodyRegisteredDoesNothing) {
    // The arguments fit the signature, so the false can only come from the failed lookup.
    EXPECT_FALSE(bridge.callStaticVoidMethod("some/Class", "makeToast", "(Ljava/lang/String;)V",
                                             {std::string("hi")}));
    // Every out-call of the client, with no host behind it.
    EXPECT_FALSE(makeToastByJNI("hi"));
    EXPECT_FALSE(LoadWebDownloadViewByJNI("http://example.invalid/"));
    EXPECT_FALSE(LoadWebViewByJNI("http://example.invalid/", "?a=1", 1280, 720));
    EXPECT_FALSE(BuyItemByJNI("payload", "item"));
    EXPECT_FALSE(InitInAppByJNI("key"));
    EXPECT_FALSE(RequestPayloadSuccess());
    EXPECT_FALSE(jni_setKeepScreenOn());
    EXPECT_FALSE(jni_setKeepScreenOff());
}

TEST_F(HostBridgeTest, LookupNeedsClassMethodAndSignatureToMatch) {
    int calls = 0;
    ASSERT_TRUE(
        bridge.registerStaticMethod("a/Host", "show", "(I)V", [&](const HostArgs&) { ++calls; }));
    // The second to fourth cases change one part of the key each, letter case included. In the
    // last, "a/Hos" and "tshow" join to the same text as "a/Host" and "show", so a lookup on the
    // joined names would wrongly find it.
    const struct {
        const char* cls;
        const char* method;
        const char* sig;
        bool runs;
    } cases[] = {
        {"a/Host", "show", "(I)V", true},  {"b/Host", "show", "(I)V", false},
        {"a/Host", "Show", "(I)V", false}, {"a/Host", "show", "(Z)V", false},
        {"a/Hos", "tshow", "(I)V", false},
    };
    for (const auto& c : cases) {
        // Starting each case at zero keeps a stray run in one case from hiding in the next.
        calls = 0;
        EXPECT_EQ(bridge.callStaticVoidMethod(c.cls, c.method, c.sig, {7}), c.runs)
            << c.cls << "." << c.method << c.sig;
        EXPECT_EQ(calls, c.runs ? 1 : 0);
    }
}

TEST_F(HostBridgeTest, ArgumentsMustMatchTheSignature) {
    HostArgs received;
    ASSERT_TRUE(bridge.registerStaticMethod("a/Host", "open", "(Ljava/lang/String;II)V",
                                            [&](const HostArgs& a) { received = a; }));
    // In "wrong kind" 10.0 is a double, alternative 3, where the signature asks for 1, an int.
    // Nothing is converted, so even a whole number of the wrong type is refused.
    const struct {
        const char* name;
        HostArgs args;
        bool runs;
    } cases[] = {
        {"matching", {std::string("page"), 10, 20}, true},
        // A text literal becomes a string, never a bool.
        {"literal text", {"page", 10, 20}, true},
        {"too few", {std::string("page"), 10}, false},
        {"too many", {std::string("page"), 10, 20, 30}, false},
        {"wrong kind", {std::string("page"), 10.0, 20}, false},
        {"none", {}, false},
    };
    for (const auto& c : cases) {
        // Emptied so that a matching case cannot pass on arguments left from the one before.
        received.clear();
        EXPECT_EQ(bridge.callStaticVoidMethod("a/Host", "open", "(Ljava/lang/String;II)V", c.args),
                  c.runs)
            << c.name;
        if (c.runs) {
            EXPECT_EQ(received, c.args) << c.name;
        }
    }
}

TEST_F(HostBridgeTest, SignaturesTheBridgeSpeaks) {
    const struct {
        const char* sig;
        bool valid;
        // The numbers are HostArg positions: string 0, int 1, bool 2, double 3. So "(ZDI)V" reads
        // as {2, 3, 1}.
        std::vector<size_t> kinds;
    } cases[] = {
        {"()V", true, {}},
        {"(Ljava/lang/String;)V", true, {0}},
        {"(Ljava/lang/String;Ljava/lang/String;)V", true, {0, 0}},
        {"(Ljava/lang/String;II)V", true, {0, 1, 1}},
        {"(ZDI)V", true, {2, 3, 1}},
        {"(I)I", false, {}},
        {"()", false, {}},
        {"", false, {}},
        {"(Ljava/lang/Object;)V", false, {}},
        {"(Ljava/lang/String)V", false, {}},
        {"(X)V", false, {}},
    };
    for (const auto& c : cases) {
        // 99 is no valid position; if it is still there afterwards, parseSignature did not clear
        // its output.
        std::vector<size_t> kinds{99};
        EXPECT_EQ(parseSignature(c.sig, kinds), c.valid) << c.sig;
        EXPECT_EQ(kinds, c.kinds) << c.sig;
    }
    EXPECT_FALSE(bridge.registerStaticMethod("a/Host", "bad", "(Q)V", [](const HostArgs&) {}));
    EXPECT_FALSE(bridge.hasStaticMethod("a/Host", "bad", "(Q)V"));
    // The signature is valid here, so the refusal is due to the empty handler alone.
    EXPECT_FALSE(bridge.registerStaticMethod("a/Host", "empty", "()V", HostMethod{}));
}

TEST_F(HostBridgeTest, ReRegisteringReplacesAndUnregisteringRemoves) {
    std::vector<std::string> log;
    bridge.registerStaticMethod("a/Host", "m", "()V", [&](const HostArgs&) { log.push_back("1"); });
    // Same key as the line above, so this takes over the existing entry instead of adding a second
    // one.
    bridge.registerStaticMethod("a/Host", "m", "()V", [&](const HostArgs&) { log.push_back("2"); });
    EXPECT_TRUE(bridge.callStaticVoidMethod("a/Host", "m", "()V"));
    bridge.unregisterStaticMethod("a/Host", "m", "()V");
    EXPECT_FALSE(bridge.callStaticVoidMethod("a/Host", "m", "()V"));
    // A single "2" shows that the replaced handler never ran and that the call after the removal
    // added nothing.
    EXPECT_EQ(log, std::vector<std::string>{"2"});
}

// A host method may call back into the bridge (a toast that opens a page, a handler that
// replaces itself); the registry's lock must not be held while it runs.
TEST_F(HostBridgeTest, HandlerMayReenterTheBridge) {
    int inner = 0;
    bridge.registerStaticMethod("a/Host", "inner", "()V", [&](const HostArgs&) { ++inner; });
    // The mutex is not recursive, so both calls inside would block or worse if it were held here.
    // Replacing "outer" destroys the stored lambda while it is running; that works because the
    // bridge runs its own copy.
    bridge.registerStaticMethod("a/Host", "outer", "()V", [&](const HostArgs&) {
        bridge.callStaticVoidMethod("a/Host", "inner", "()V");
        bridge.registerStaticMethod("a/Host", "outer", "()V", [](const HostArgs&) {});
    });
    EXPECT_TRUE(bridge.callStaticVoidMethod("a/Host", "outer", "()V"));
    EXPECT_EQ(inner, 1);
}

}  // namespace
}  // namespace host
