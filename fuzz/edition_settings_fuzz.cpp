// The edition settings file and the endpoint override on any text. The first byte picks the
// edition; the rest is the file's text, given to the parser as it is (the file reader in front
// of it only reads the bytes, and a file written per input made the disk most of the cost).
// Settings that load name a host and a port the override parser accepts; a host:port that
// parses has a port of 1..65535.

#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "net/edition_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const int edition = in.byte() % 8;
    const std::string text = in.text(in.remaining());
    if (const std::optional<EditionSettings> settings =
            parseEditionSettings(text, edition, "editions.json")) {
        FUZZ_CHECK(!settings->host.empty());
        FUZZ_CHECK(parseHostPort("host:" + settings->port).has_value());
    }

    if (const std::optional<HostPort> parsed = parseHostPort(text)) {
        const int port = std::stoi(parsed->port);
        FUZZ_CHECK(port >= 1 && port <= 65535);
    }
    return 0;
}
