/*
 * Turns the JSON text of the editions file into one EditionSettings, and parses host:port text
 * that can replace its endpoint. Loading reads the whole file and hands the text to the parser,
 * which requires the scrambler constants, copies the edition's row if there is one, borrows an
 * endpoint if needed and checks the result. The override works on settings already loaded: it
 * picks one text from the command line or the environment and changes host and port together or
 * not at all. Both paths share one port check.
 */
#include "net/edition_settings.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"

using nlohmann::json;

namespace {

// A missing key and a value of another type both read as an empty string, so a port written as a
// JSON number counts as no port.
std::string stringField(const json& row, const char* name) {
    const auto it = row.find(name);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int intField(const json& row, const char* name) {
    const auto it = row.find(name);
    return it != row.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// Unlike intField, this keeps absent or unfit apart from zero, since 0 is a legal constant: 65535
// passes, while 65536, -1, 1.5 and "1" give nothing.
std::optional<uint16_t> uint16Field(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    const long long value = it->get<long long>();
    if (value < 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

// All three constants or none: a partial key is never returned.
std::optional<ScramblerKey> readScrambler(const json& root) {
    const auto it = root.find("scrambler");
    if (it == root.end() || !it->is_object()) {
        return std::nullopt;
    }
    const auto initial = uint16Field(*it, "initial");
    const auto multiplier = uint16Field(*it, "multiplier");
    const auto addend = uint16Field(*it, "addend");
    if (!initial || !multiplier || !addend) {
        return std::nullopt;
    }
    return ScramblerKey{*initial, *multiplier, *addend};
}

// The result points into `root`, so it is valid only while that document lives unmodified. Rows
// are keyed by the decimal text of the number, so edition -1 looks up "-1".
const json* editionRow(const json& root, int edition) {
    const auto editions = root.find("editions");
    if (editions == root.end() || !editions->is_object()) {
        return nullptr;
    }
    const auto row = editions->find(std::to_string(edition));
    return row != editions->end() && row->is_object() ? &*row : nullptr;
}

// The length limit comes before atoi so the number always fits an int: at most 99999 reaches the
// range check. Leading zeros count towards the five digits, so "00080" passes and "009617" does
// not.
bool validPort(const std::string& port) {
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int value = std::atoi(port.c_str());
    return value >= 1 && value <= 65535;
}

}  // namespace

std::optional<EditionSettings> loadEditionSettings(const std::string& jsonPath, int edition) {
    std::ifstream file(jsonPath, std::ios::binary);
    if (!file) {
        engine::log("editions: cannot open %s", jsonPath.c_str());
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return parseEditionSettings(text, edition, jsonPath);
}

std::optional<EditionSettings> parseEditionSettings(const std::string& text, int edition,
                                                    const std::string& source) {
    const char* name = source.c_str();
    // With exceptions off, a syntax error yields a discarded value, which is not an object. The
    // one test below therefore covers broken text as well as a valid document whose top level is,
    // say, an array.
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object()) {
        engine::log("editions: %s is not valid JSON", name);
        return std::nullopt;
    }
    const auto scrambler = readScrambler(root);
    if (!scrambler) {
        engine::log("editions: %s lacks the scrambler constants", name);
        return std::nullopt;
    }

    EditionSettings settings;
    settings.edition = edition;
    settings.scrambler = *scrambler;
    // A missing row is not an error: the fields keep their defaults, and the empty host leads to
    // the fallback below.
    if (const json* row = editionRow(root, edition)) {
        settings.searchPath = stringField(*row, "searchPath");
        settings.host = stringField(*row, "host");
        settings.port = stringField(*row, "port");
        settings.clientVersion = intField(*row, "clientVersion");
        settings.downloadPage = stringField(*row, "downloadPage");
        settings.webSite = stringField(*row, "webPage");
        settings.noticePage = stringField(*row, "noticePage");
        settings.phoneCertificationPage = stringField(*row, "phoneCertificationPage");
    }
    // Host and port are replaced as a pair. A row with a host but no port loses its host too, so
    // one edition's host is never joined to another's port.
    if (settings.host.empty() || settings.port.empty()) {
        const json* fallback = editionRow(root, kDefaultEndpointEdition);
        if (fallback) {
            settings.host = stringField(*fallback, "host");
            settings.port = stringField(*fallback, "port");
        }
    }
    // The fallback looks only for empty fields, so a port such as "96x7" in the edition's own row
    // is refused here and not replaced by the default endpoint.
    if (settings.host.empty() || !validPort(settings.port)) {
        engine::log("editions: no usable server endpoint for edition %d", edition);
        return std::nullopt;
    }
    return settings;
}

std::variant<HostPort, std::string> readHostPort(const std::string& text) {
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        // For "[::1]:9617" the bracket closes at index 4 and the colon must be at 5; the host is
        // then the three characters from index 1 and the port starts at 6. The size test keeps the
        // index inside the text when it ends at the bracket.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return std::string("not host:port (an IPv6 address goes in brackets: [::1]:9617)");
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const size_t colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon) {
            // No port, or a bare IPv6 literal without brackets.
            return std::string("not host:port (an IPv6 address goes in brackets: [::1]:9617)");
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host.empty()) {
        return std::string("no host before the port");
    }
    if (port.empty()) {
        return std::string("no port after the colon");
    }
    if (port.find_first_not_of("0123456789") != std::string::npos) {
        return "the port \"" + port + "\" is not a number";
    }
    // Only digits get this far, so a failure means zero, too large or more than five digits.
    if (!validPort(port)) {
        return "the port " + port + " is not between 1 and 65535";
    }
    return HostPort{host, port};
}

std::optional<HostPort> parseHostPort(const std::string& text) {
    std::variant<HostPort, std::string> read = readHostPort(text);
    if (HostPort* endpoint = std::get_if<HostPort>(&read)) {
        return std::move(*endpoint);
    }
    return std::nullopt;
}

namespace {

// Returns the raw text unchecked. "--server=" yields an empty but present value, which still
// outranks the environment and is then rejected as malformed.
std::optional<std::string> commandLineServer(int argc, char** argv) {
    std::optional<std::string> value;
    static constexpr const char kFlag[] = "--server";
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        const std::string arg = argv[i];
        // Stepping over the value keeps it from being read as a flag itself. A final "--server"
        // with nothing after it matches neither branch and is ignored.
        if (arg == kFlag && i + 1 < argc && argv[i + 1] != nullptr) {
            value = argv[++i];
        } else if (arg.rfind(std::string(kFlag) + "=", 0) == 0) {
            value = arg.substr(std::strlen(kFlag) + 1);
        }
    }
    return value;  // the last one given wins, as with most command lines
}

}  // namespace

bool applyEndpointOverride(EditionSettings& settings, int argc, char** argv) {
    std::optional<std::string> text = commandLineServer(argc, argv);
    const char* source = "--server";
    if (!text) {
        // An empty variable counts as unset, so it is passed over without a log line.
        if (const char* env = std::getenv("PELORA_SERVER"); env != nullptr && *env != '\0') {
            text = env;
            source = "PELORA_SERVER";
        }
    }
    if (!text) {
        return false;
    }
    // A malformed command-line value ends the matter here; the environment is not tried as a
    // second choice.
    const auto endpoint = parseHostPort(*text);
    if (!endpoint) {
        engine::log("%s: \"%s\" is not host:port; keeping %s:%s", source, text->c_str(),
                    settings.host.c_str(), settings.port.c_str());
        return false;
    }
    settings.host = endpoint->host;
    settings.port = endpoint->port;
    return true;
}
