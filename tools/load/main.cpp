// pelora-load: many protocol clients against the local server; see load_options.cpp for usage.

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "server/account_admin.h"
#include "server/server_config.h"
#include "tools/load/load_accounts.h"
#include "tools/load/load_options.h"
#include "tools/load/load_run.h"

namespace {

// 3 marks a run that was carried out but did not hold; 1 means the setup failed before any load
// was made.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSessionsLost = 3;

// Each client is a descriptor: take what the hard limit allows.
void raiseDescriptorLimit() {
    // Only the soft limit moves, up to the existing hard limit, which needs no privilege. A
    // failure is ignored and the run goes on with the limit it has.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The password and the edition's settings are read before the accounts are touched, so a wrong
// path ends the run without changing the database.
int run(const pelora::load::LoadOptions& options) {
    std::ifstream passwordFile(options.passwordFile);
    const auto password = pelora::server::readPasswordLine(passwordFile);
    if (!password) {
        std::fprintf(stderr, "pelora-load: no password in %s\n", options.passwordFile.c_str());
        return kExitFailure;
    }
    std::string error;
    const auto edition =
        pelora::server::loadEditionServerSettings(options.settingsPath, options.edition, error);
    if (!edition) {
        std::fprintf(stderr, "pelora-load: %s\n", error.c_str());
        return kExitFailure;
    }
    // With no database path nothing is created, and the run relies on accounts that already exist.
    // An empty string from ensureLoadAccounts means success.
    if (!options.databasePath.empty()) {
        error = pelora::load::ensureLoadAccounts(options.databasePath, options.idPrefix,
                                                 options.clients, *password);
        if (!error.empty()) {
            std::fprintf(stderr, "pelora-load: cannot make the accounts: %s\n", error.c_str());
            return kExitFailure;
        }
    }
    // Must come before runLoad, whose clients need the descriptors.
    raiseDescriptorLimit();
    const auto report = pelora::load::runLoad(options, edition->scrambler, *password, &std::cerr);
    report.print(std::cout);
    // A session the server dropped, a request it left unanswered, a client that never sat
    // down: the run did not hold, whatever its latencies say.
    const bool allSeated = options.logonOnly || report.seated >= options.clients;
    const bool held = report.loggedOn >= options.clients && allSeated && report.errorCount() == 0;
    return held ? kExitOk : kExitSessionsLost;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto command = pelora::load::parseLoadCommandLine(args);
    if (std::holds_alternative<pelora::load::LoadHelp>(command)) {
        std::fputs(pelora::load::kLoadUsage, stdout);
        return kExitOk;
    }
    if (const auto* usage = std::get_if<pelora::load::LoadUsageError>(&command)) {
        std::fprintf(stderr, "pelora-load: %s\n%s", usage->message.c_str(),
                     pelora::load::kLoadUsage);
        return kExitUsage;
    }
    // std::get throws on any other alternative, so help and usage errors have to return first.
    return run(std::get<pelora::load::LoadOptions>(command));
}
