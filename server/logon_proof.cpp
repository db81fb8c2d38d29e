/*
 * Wraps the shared proof rule for the server, turning a missing hash into an exception and drawing
 * challenges from the given random source.
 */
#include "server/logon_proof.h"

#include <optional>
#include <stdexcept>

namespace pelora::server {

std::string makeLogonSecret(std::string_view loginId, std::string_view password) {
    return logonProofText(loginId, password);
}

LogonProof computeLogonProof(const LogonChallenge& challenge, std::string_view secret) {
    const std::optional<LogonProof> proof = hashLogonProof(challenge, secret);
    // No proof value stands for failure, so a caller cannot compare against one by mistake.
    if (!proof) {
        throw std::runtime_error("SHA-1 is not available");
    }
    return *proof;
}

LogonChallenge makeLogonChallenge(RandomSource& random) {
    LogonChallenge challenge{};
    random.fill(challenge);
    return challenge;
}

}  // namespace pelora::server
