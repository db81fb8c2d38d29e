#pragma once
// Store purchases of cash, as the server drives them. When a player short of the premium price
// presses "cash" (a cash query after the one the client makes by itself at the logon), the
// server asks the client for a store purchase of a cash pack
// (OP_SC_INAPP_BUY with a fresh random payload). The client's host buys it from the store and
// sends the payload back for checking, then the store's purchase record and signature. The
// server credits the cash only for a record whose signature verifies with the store's public
// key (a setting), whose payload is an offer made to this very account and checked, and whose
// order id has never been credited; everything else is refused and nothing moves.
//
// Without a valid store key in the settings, no purchase is ever offered.

#include <optional>
#include <span>
#include <string>

#include "net/messages/economy_messages.h"
#include "server/core/random_source.h"
#include "server/economy/store_offers.h"
#include "server/security/store_signature.h"
#include "server/server_config.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

inline constexpr const char* kStorePurchaseReason = "store purchase";

class StoreService {
public:
    StoreService(const ServerConfig& config, AccountStore& store, ServerCounters& counters,
                 RandomSource& random);

    static std::span<const ServiceRoute<StoreService>> routes();

    bool enabled() const { return verifier_.has_value(); }
    // After a cash reply: asks for a store purchase when the player pressed "cash", cannot
    // afford the membership and the store is on.
    void offerIfShort(Session& session, const Account& account);

private:
    void onPayloadCheck(Session& session, const InAppPayloadCheckRequest& request);
    void onFinish(Session& session, const InAppFinishRequest& request);
    // Why the finished purchase is refused, or nullptr once the cash is credited.
    const char* credit(const Account& account, const InAppFinishRequest& request,
                       std::int64_t& cashAfter);

    const ServerConfig& config_;
    AccountStore& store_;
    ServerCounters& counters_;
    RandomSource& random_;
    std::optional<StoreSignatureVerifier> verifier_;
    StoreOffers offers_;
};

}  // namespace pelora::server
