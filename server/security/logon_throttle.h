#pragma once
// Who may be sent a logon challenge. Every challenge (and every logon for an unknown ID) is an
// unproven attempt, counted against the remote address and, for a known ID, the account, until
// its proof matches. A delayed address gets no challenge. A delayed or locked-out account gets
// none from an address with attempts on record, but still gets one from a clean address: the
// owner logs on from a fresh address while a guesser stays shut out, so nobody can keep a
// player out by failing on purpose.

#include <cstdint>
#include <string>

#include "server/core/clock.h"
#include "server/security/attempt_counter.h"

namespace pelora::server {

class LogonThrottle {
public:
    LogonThrottle(const ThrottleSettings& settings, const Clock& clock);

    bool mayTryUnknownId(const std::string& address) const;
    // `lockedOut`: the account's lock-out in the database has not run out.
    bool mayChallenge(const std::string& address, std::uint32_t userId, bool lockedOut) const;

    void countUnknownId(const std::string& address);
    // Counts the challenge; true when it brings the account to its lock-out, which the caller
    // writes down (the account's own count then starts again).
    bool countChallenge(const std::string& address, std::uint32_t userId);
    // The proof matched: the address gets its attempt back and the account starts afresh.
    void countProven(const std::string& address, std::uint32_t userId);

    const AttemptCounter& addresses() const { return addresses_; }
    const AttemptCounter& accounts() const { return accounts_; }

private:
    bool trusted(const std::string& address) const;

    const ThrottleSettings& settings_;
    AttemptCounter addresses_;
    AttemptCounter accounts_;
};

// The address part of a peer written "address:port"; the whole text when it has no port.
std::string addressOfPeer(const std::string& peer);

}  // namespace pelora::server
