/*
 * Prints deposit requests as text lines and settles one by its number. Both work directly on the
 * store they are given. Settling goes through the same desk class the server uses, and its status
 * is turned into text for the caller.
 */
#include "server/deposit_admin.h"

#include <ctime>

#include "server/economy/deposit_desk.h"
#include "server/log_text.h"

namespace pelora::server {

namespace {

std::string utcTime(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

}  // namespace

void writeDepositList(AccountStore& store, bool withSettled, std::ostream& out) {
    const auto records = store.deposits().list(withSettled);
    if (records.empty()) {
        out << (withSettled ? "no deposit requests\n" : "no deposit requests waiting\n");
        return;
    }
    for (const DepositRecord& r : records) {
        out << "request " << r.requestId << "  account " << printableForLog(r.loginId) << " (user "
            << r.userId << ")  amount " << r.amount << "  name " << printableForLog(r.depositorName)
            << "  asked " << utcTime(r.requestedAt) << "  "
            << (r.settledAt ? "settled " + utcTime(*r.settledAt) : std::string("waiting")) << '\n';
    }
}

std::string settleDepositRequest(AccountStore& store, std::int64_t requestId,
                                 std::int64_t& creditedCash) {
    // Static because the desk keeps a reference to it. Default settings and edition 0 are enough
    // here: settling reads neither, nor the clock; only new requests do.
    static const EconomySettings kSettings;
    DepositDesk desk(kSettings, 0, store, systemClock());
    const DepositOutcome outcome = desk.settle(requestId);
    // On failure creditedCash is left untouched, so the caller must look at the returned text
    // first.
    if (outcome.status != DepositStatus::Done) {
        return depositStatusName(outcome.status);
    }
    creditedCash = outcome.cash;
    return "";
}

}  // namespace pelora::server
