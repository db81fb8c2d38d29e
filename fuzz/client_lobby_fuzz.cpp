// The client's dispatch of server messages into the main controller and the Hold'em lobby, with
// none or one of its dialogs open over it (fuzz/client_screen_target.h).

#include <cstddef>
#include <cstdint>

#include "app/scene_ids.h"
#include "fuzz/client_screen_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::dispatchOnScreen(kSceneLobby, data, size);
}
