#pragma once
// Writing a file so that readers see either the old contents or the new, never a mix: the
// bytes go to a fresh temporary file beside the target (created exclusively, with the final
// mode), are synced, and the temporary is renamed over the target.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace engine {

// False (and no change to the target) on any failure; errno-style details go to the log,
// the contents never do.
bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode);

}  // namespace engine
