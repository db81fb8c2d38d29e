/*
 * Keeps open store offers in two maps, one from payload to offer and one from account to payload.
 * They must change together, or an account could lose track of its offer.
 */
#include "server/economy/store_offers.h"

namespace pelora::server {

bool StoreOffers::add(const std::string& payload, StoreOffer offer) {
    // The account's old offer goes first, so a full table can still take a replacement: with a
    // capacity of 2 and 2 offers, one is freed before the size is checked.
    if (const auto old = payloadOf_.find(offer.userId); old != payloadOf_.end()) {
        offers_.erase(old->second);
        payloadOf_.erase(old);
    }
    if (offers_.size() >= capacity_ || offers_.contains(payload)) {
        return false;
    }
    payloadOf_[offer.userId] = payload;
    offers_.emplace(payload, std::move(offer));
    return true;
}

StoreOffer* StoreOffers::find(const std::string& payload, std::uint32_t userId) {
    const auto found = offers_.find(payload);
    // Another account's payload looks the same as an unknown one.
    if (found == offers_.end() || found->second.userId != userId) {
        return nullptr;
    }
    return &found->second;
}

std::optional<StoreOffer> StoreOffers::take(const std::string& payload, std::uint32_t userId) {
    const auto found = offers_.find(payload);
    if (found == offers_.end() || found->second.userId != userId) {
        return std::nullopt;
    }
    StoreOffer offer = std::move(found->second);
    offers_.erase(found);
    payloadOf_.erase(userId);
    return offer;
}

}  // namespace pelora::server
