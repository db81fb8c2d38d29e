#pragma once
// The settings of the free refill, the jackpot pools, presents, the shop, deposit requests and
// the mailbox.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pelora::server {

struct EconomySettings {
    // A refill is granted only while the player's silver is at or under the limit: the
    // logon reply's (ServerConfig::freeRefillLimit), or this one for a premium member, which
    // the channel screen applies on its side.
    std::int64_t premiumFreeRefillLimit = 200'000;
    // Refills granted per account per day (UTC days of the server's wall clock).
    int refillsPerDay = 3;
    // What a refill tops the silver up to, paid by the house.
    std::int64_t refillAmount = 50'000;
    std::int64_t premiumRefillAmount = 500'000;
    // Every interval the house pays `jackpotDripAmount` into each game kind's pool, so the
    // lobby's counter moves in a demo. 0: no drip.
    std::chrono::milliseconds jackpotDripInterval{std::chrono::seconds(5)};
    std::int64_t jackpotDripAmount = 1'250;

    // A present is at least this much game money, in whole steps of it (the present dialog
    // offers nothing else).
    std::int64_t presentMinimum = 10'000'000;
    // What one purchase of the premium item adds to the membership.
    std::chrono::seconds premiumPurchaseTime{std::chrono::hours(24 * 30)};
    // One deposit request per account per interval (the dialog's "ok" waits as long).
    std::chrono::seconds depositRequestInterval{300};
    // Waiting presents listed in one mail list, oldest first; the rest follow as these are
    // accepted. The list also stops short of the frame's payload limit.
    std::size_t mailListLength = 100;
    // The cash pack a store purchase brings, offered when a player short of the membership's
    // price asks for the cash balance; 0: never offered. Store purchases open at once, at most.
    std::int64_t storeCashPack = 30'000;
    std::size_t storeOfferCapacity = 1024;
};

}  // namespace pelora::server
