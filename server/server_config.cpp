/*
 * Turns one edition's entry in the settings file into the port, client version and scrambler the
 * server starts with, or into an error text.
 */
#include "server/server_config.h"

#include <charconv>

#include "net/edition_settings.h"

namespace pelora::server {

std::optional<EditionServerSettings> loadEditionServerSettings(
    const std::filesystem::path& settingsPath, int edition, std::string& error) {
    // The same reader as the client's, so both sides agree on the constants.
    const auto settings = loadEditionSettings(settingsPath.string(), edition);
    if (!settings) {
        error = "cannot read the settings of edition " + std::to_string(edition) + " from " +
                settingsPath.string();
        return std::nullopt;
    }
    unsigned port = 0;
    const char* begin = settings->port.data();
    const char* end = begin + settings->port.size();
    const auto [ptr, ec] = std::from_chars(begin, end, port);
    // from_chars stops at the first character that is not a digit and still reports success:
    // "96x7" gives 96 with ptr short of end, so ptr is checked too. The value is held wider than
    // 16 bits, so 65536 is refused here instead of wrapping to 0 in the cast below.
    if (settings->port.empty() || ec != std::errc() || ptr != end || port == 0 || port > 65535) {
        error = "edition " + std::to_string(edition) + " has no usable port in " +
                settingsPath.string();
        return std::nullopt;
    }
    EditionServerSettings out;
    out.port = static_cast<std::uint16_t>(port);
    out.requiredClientVersion = settings->clientVersion;
    out.scrambler = settings->scrambler;
    return out;
}

}  // namespace pelora::server
