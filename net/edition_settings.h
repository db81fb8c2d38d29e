#pragma once
// The settings of one edition (operator brand): resource search path, server endpoint, client
// version for the update check, web pages, and the scrambler constants shared with the server.
// They live in resources/editions.json; the client and our own game server both read them.

#include <optional>
#include <string>
#include <variant>

#include "net/scrambler.h"

struct EditionSettings {
    int edition = 0;
    std::string searchPath;  // empty: resources come from the root of the resource tree
    std::string host;
    std::string port;  // service in decimal
    int clientVersion = 0;
    std::string downloadPage;
    std::string webSite;
    std::string noticePage;
    std::string phoneCertificationPage;
    ScramblerKey scrambler{0, 0, 0};
};

// The edition that supplies the endpoint of editions that have none of their own.
constexpr int kDefaultEndpointEdition = 4;

// Reads the settings of `edition`. An edition without a row, or whose row names no host (2 and
// 3), has no search path of its own unless its row gives one, and uses the default endpoint.
// Empty when the file is missing or malformed, or lacks the scrambler constants or the default
// endpoint.
std::optional<EditionSettings> loadEditionSettings(const std::string& jsonPath, int edition);
// The same from the file's text; `source` names it in the log.
std::optional<EditionSettings> parseEditionSettings(const std::string& text, int edition,
                                                    const std::string& source);

// Lets the user point the client at another server: "--server host:port" (or
// "--server=host:port") on the command line, else PELORA_SERVER=host:port in the environment.
// The command line wins. "[::1]:9617" names an IPv6 literal. A malformed value is logged and
// ignored. Returns whether the endpoint changed.
bool applyEndpointOverride(EditionSettings& settings, int argc, char** argv);

// Splits "host:port"; empty when the text is not that form or the port is not 1..65535.
struct HostPort {
    std::string host;
    std::string port;
};
std::optional<HostPort> parseHostPort(const std::string& text);
// The same, with the reason a text is not a usable endpoint ("no port after the colon", ...),
// for messages that tell the user what to fix.
std::variant<HostPort, std::string> readHostPort(const std::string& text);
