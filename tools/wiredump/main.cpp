// pelora-wiredump: the protocol dissector. Prints every message of a captured byte stream (one
// direction of a game connection) decoded field by field, passwords and proofs masked; or,
// for a session file of `pelora --record` (it starts with "PELOSESS"), every record of it: the
// received messages decoded the same way, the touches and the typing, each with its frame.
//
//   pelora-wiredump [--edition N] [--editions FILE] CAPTURE|SESSION|-
//
// The scrambler constants come from the edition's settings (default: edition 4 in the source
// tree's resources/editions.json).
// Exit status: 0 when the whole capture decoded, 1 when it ended inside a frame or held an
// oversized one (a session file: when it is corrupt or cut short, told with the offset), 2 for
// a usage or file error.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/edition_settings.h"
#include "net/session_file.h"
#include "tools/wiredump/stream_dissector.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "pelora-wiredump: %s\nusage: pelora-wiredump [--edition N] "
                 "[--editions FILE] CAPTURE|SESSION|-\n",
                 why);
    return 2;
}

bool readAll(const std::string& path, std::vector<uint8_t>& bytes) {
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool isSessionFile(const std::vector<uint8_t>& bytes) {
    const std::string_view magic = session_file::kMagic;
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

int dumpSession(const std::vector<uint8_t>& bytes) {
    std::variant<session_file::Session, std::string> parsed = session_file::parse(bytes);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::printf("(%s)\n", error->c_str());
        return 1;
    }
    const auto& session = std::get<session_file::Session>(parsed);
    std::printf("session version %u, saved login %s\n", session.version,
                session.savedLoginId.empty() ? "(none)" : session.savedLoginId.c_str());
    for (const session_file::Record& record : session.records) {
        std::printf("%s\n", session_file::describe(record).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int edition = 4;
    std::string editions = std::string(PELORA_RESOURCE_DIR) + "/editions.json";
    std::string capture;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            usage("decodes a captured game-protocol byte stream");
            return 0;
        }
        if ((arg == "--edition" || arg == "--editions") && i + 1 == argc) {
            return usage((arg + " needs a value").c_str());
        }
        if (arg == "--edition") {
            char* end = nullptr;
            edition = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (end == argv[i] || *end != '\0') {
                return usage("--edition needs a number");
            }
        } else if (arg == "--editions") {
            editions = argv[++i];
        } else if (capture.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
            capture = arg;
        } else {
            return usage(("unknown option '" + arg + "'").c_str());
        }
    }
    if (capture.empty()) {
        return usage("no capture named");
    }
    const auto settings = loadEditionSettings(editions, edition);
    if (!settings) {
        return usage(("no settings for edition " + std::to_string(edition)).c_str());
    }
    std::vector<uint8_t> bytes;
    if (!readAll(capture, bytes)) {
        return usage(("cannot read " + capture).c_str());
    }
    if (isSessionFile(bytes)) {
        return dumpSession(bytes);
    }
    const DissectedStream stream = dissectStream(bytes, settings->scrambler);
    for (const std::string& line : stream.lines) {
        std::printf("%s\n", line.c_str());
    }
    if (stream.oversizedFrame) {
        std::printf("(a frame header announces more than 20000 bytes; the rest is not read)\n");
        return 1;
    }
    if (stream.trailingBytes > 0) {
        std::printf("(%zu bytes of an incomplete frame at the end)\n", stream.trailingBytes);
        return 1;
    }
    return 0;
}
