#include "net/wire_trace.h"

#include <atomic>

#include "engine/base/log.h"
#include "net/messages/message_catalog.h"

namespace {

// Set once at start-up; read by the network thread (sends) and the main thread (receives).
std::atomic<bool> g_traceEnabled{false};

}  // namespace

void setWireTraceEnabled(bool enabled) {
    g_traceEnabled.store(enabled, std::memory_order_relaxed);
}

bool wireTraceEnabled() {
    return g_traceEnabled.load(std::memory_order_relaxed);
}

void traceWire(WireDirection direction, const CPacket& packet) {
    if (!wireTraceEnabled()) {
        return;
    }
    const char* arrow = direction == WireDirection::kSent ? ">" : "<";
    engine::log("wire %s %s", arrow, describeMessage(packet).c_str());
}
