#pragma once
// The store purchases the server has asked clients for, by payload: whose they are, what they
// credit, and whether the payload check has passed. One offer per account (a new one replaces
// it) and a cap on all of them, so no client can make the table grow. Kept in memory: a
// restart forgets them, and a receipt for a forgotten offer is refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace pelora::server {

struct StoreOffer {
    std::uint32_t userId = 0;
    std::int64_t cash = 0;
    std::string itemName;
    bool checked = false;  // the client has sent the payload back and it matched
};

class StoreOffers {
public:
    explicit StoreOffers(std::size_t capacity) : capacity_(capacity) {}

    // False when the table is full of other accounts' offers.
    bool add(const std::string& payload, StoreOffer offer);
    // The account's offer with that payload, or null.
    StoreOffer* find(const std::string& payload, std::uint32_t userId);
    // Takes the account's offer out, once.
    std::optional<StoreOffer> take(const std::string& payload, std::uint32_t userId);
    bool hasOfferFor(std::uint32_t userId) const { return payloadOf_.contains(userId); }
    std::size_t size() const { return offers_.size(); }

private:
    std::size_t capacity_;
    std::unordered_map<std::string, StoreOffer> offers_;
    std::unordered_map<std::uint32_t, std::string> payloadOf_;
};

}  // namespace pelora::server
