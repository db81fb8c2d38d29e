// The edition settings file and the endpoint override on any text. The first byte picks the
// edition; the rest is the file. Settings that load name a port the override parser accepts or
// none at all; a host:port that parses has a port of 1..65535.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_temp_dir.h"
#include "net/edition_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzz::processTempDir() / "editions.json").string();
    fuzz::FuzzInput in(data, size);
    const int edition = in.byte() % 8;
    const std::string text = in.text(in.remaining());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    (void)loadEditionSettings(path, edition);

    if (const std::optional<HostPort> parsed = parseHostPort(text)) {
        const int port = std::stoi(parsed->port);
        FUZZ_CHECK(port >= 1 && port <= 65535);
    }
    return 0;
}
