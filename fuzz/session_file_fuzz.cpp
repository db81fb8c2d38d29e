// The session file of --record and --replay: any bytes are read without a fault; a file that
// reads is refused nowhere when written again, record by record, and reads back the same.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "net/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = session_file::parse(std::span<const uint8_t>(data, size));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        FUZZ_CHECK(error->rfind("session file: offset ", 0) == 0);
        return 0;
    }
    const auto& session = std::get<session_file::Session>(parsed);
    std::vector<uint8_t> again = session_file::encodeHeader(session.savedLoginId);
    for (const session_file::Record& record : session.records) {
        FUZZ_CHECK(!session_file::describe(record).empty());
        const std::vector<uint8_t> bytes = session_file::encodeRecord(record);
        again.insert(again.end(), bytes.begin(), bytes.end());
    }
    FUZZ_CHECK(again == std::vector<uint8_t>(data, data + size));
    return 0;
}
