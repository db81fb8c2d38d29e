/*
 * Decides on challenges with two independent counters, one keyed by address and one by account,
 * under the same settings. The `may...` methods only read; the caller asks them first, then
 * records the attempt with a `count...` method, and calls `countProven` when the proof matches.
 */
#include "server/security/logon_throttle.h"

#include <algorithm>

namespace pelora::server {

namespace {

std::string accountKey(std::uint32_t userId) {
    return std::to_string(userId);
}

}  // namespace

LogonThrottle::LogonThrottle(const ThrottleSettings& settings, const Clock& clock)
    : settings_(settings), addresses_(settings, clock), accounts_(settings, clock) {}

bool LogonThrottle::trusted(const std::string& address) const {
    const auto& list = settings_.trustedAddresses;
    return std::find(list.begin(), list.end(), address) != list.end();
}

bool LogonThrottle::mayTryUnknownId(const std::string& address) const {
    return trusted(address) || !addresses_.isDelayed(address);
}

bool LogonThrottle::mayChallenge(const std::string& address, std::uint32_t userId,
                                 bool lockedOut) const {
    const bool accountHeld = lockedOut || accounts_.isDelayed(accountKey(userId));
    // Attempts from a trusted address are not counted, so it would look clean; the exception for
    // clean addresses below must not apply, or a held account would never be refused there.
    if (trusted(address)) {
        return !accountHeld;
    }
    if (addresses_.isDelayed(address)) {
        return false;
    }
    return !accountHeld || addresses_.isClean(address);
}

void LogonThrottle::countUnknownId(const std::string& address) {
    if (!trusted(address)) {
        addresses_.count(address);
    }
}

bool LogonThrottle::countChallenge(const std::string& address, std::uint32_t userId) {
    if (!trusted(address)) {
        addresses_.count(address);
    }
    const std::string key = accountKey(userId);
    // With a limit of 20, the 19th attempt returns false and the 20th true. The account's delay is
    // dropped along with its count, so from then on the hold rests on the `lockedOut` the caller
    // passes in.
    if (accounts_.count(key) < settings_.lockOutAttempts) {
        return false;
    }
    accounts_.forget(key);
    return true;
}

void LogonThrottle::countProven(const std::string& address, std::uint32_t userId) {
    if (!trusted(address)) {
        addresses_.refund(address);
    }
    accounts_.forget(accountKey(userId));
}

std::string addressOfPeer(const std::string& peer) {
    // The last colon is the one before the port, since an IPv6 address has colons of its own:
    // "::1:5000" gives "::1".
    const auto colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

}  // namespace pelora::server
