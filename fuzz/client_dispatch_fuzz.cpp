// The client's dispatch of server messages into the main controller and the current screen.
// The whole client is launched once per process (the real application against a scripted
// peer on loopback) and brought to the login screen; each input is up to four messages
// (uint16 opcode, uint16 length, payload), each dispatched and followed by one display frame.
// A message that moved the client off the entry screens is undone by going back to the login
// screen, which is all the reset an input needs.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "fuzz/fuzz_input.h"
#include "net/opcodes.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"

namespace {

harness::ClientHarness& launchedClient() {
    static const std::unique_ptr<harness::ClientHarness> client = [] {
        auto launched = std::make_unique<harness::ClientHarness>();
        if (!launched->advanceUntilSent(OP_CS_VERSION_CHECK)) {
            std::abort();
        }
        launched->send(entry_messages::versionCheck(0));
        if (!launched->advanceUntil([&] { return launched->main().m_CurSceneId == kSceneLogin; })) {
            std::abort();
        }
        // The harness keeps every log line for its tests; millions of inputs would pile them
        // up. The log itself still goes to standard error.
        engine::setLogListener(nullptr);
        return launched;
    }();
    return *client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness::ClientHarness& client = launchedClient();
    CGameMain& main = client.main();
    fuzz::FuzzInput in(data, size);
    for (int i = 0; i < 4 && !in.empty(); ++i) {
        CPacket packet(in.u16());
        const std::vector<uint8_t> payload = in.bytes(in.u16());
        packet.append(payload.data(), static_cast<uint32_t>(payload.size()));
        main.DispatchPacket(packet);
        engine::Director::instance().advance(1.0f / 60.0f);
    }
    if (main.m_CurSceneId != kSceneLogin) {
        main.changeScene(kSceneLogin);
        engine::Director::instance().advance(1.0f / 60.0f);
    }
    return 0;
}
