#include "server/security/logon_throttle.h"

namespace pelora::server {

namespace {

std::string accountKey(std::uint32_t userId) {
    return std::to_string(userId);
}

}  // namespace

LogonThrottle::LogonThrottle(const ThrottleSettings& settings, const Clock& clock)
    : settings_(settings), addresses_(settings, clock), accounts_(settings, clock) {}

bool LogonThrottle::mayTryUnknownId(const std::string& address) const {
    return !addresses_.isDelayed(address);
}

bool LogonThrottle::mayChallenge(const std::string& address, std::uint32_t userId,
                                 bool lockedOut) const {
    if (addresses_.isDelayed(address)) {
        return false;
    }
    const bool accountHeld = lockedOut || accounts_.isDelayed(accountKey(userId));
    return !accountHeld || addresses_.isClean(address);
}

void LogonThrottle::countUnknownId(const std::string& address) {
    addresses_.count(address);
}

bool LogonThrottle::countChallenge(const std::string& address, std::uint32_t userId) {
    addresses_.count(address);
    const std::string key = accountKey(userId);
    if (accounts_.count(key) < settings_.lockOutAttempts) {
        return false;
    }
    accounts_.forget(key);
    return true;
}

void LogonThrottle::countProven(const std::string& address, std::uint32_t userId) {
    addresses_.refund(address);
    accounts_.forget(accountKey(userId));
}

std::string addressOfPeer(const std::string& peer) {
    const auto colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

}  // namespace pelora::server
