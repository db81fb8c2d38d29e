#include "ui/gui_event_sink.h"

namespace {

// Main thread only, like every dialog.
CGuiEventSink* g_Sink = nullptr;

}  // namespace

CGuiEventSink* guiEventSink() {
    return g_Sink;
}

void setGuiEventSink(CGuiEventSink* sink) {
    g_Sink = sink;
}
