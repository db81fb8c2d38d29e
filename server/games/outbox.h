#pragma once
// What a game engine hands back for every event: the messages to send and to whom, the money
// to move on the ledger, and the timer it wants next. The room service sends the messages,
// passes the money to the ledger in one transaction before they go out, and arms the timer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/packet.h"

namespace pelora::server::games {

// The receivers of a message: some seats of the table and, apart from them, the watchers (the
// room's players without a seat).
struct SeatSet {
    uint32_t seats = 0;
    bool watchers = false;

    static SeatSet one(int seat) { return {1u << seat, false}; }
    static SeatSet watchersOnly() { return {0, true}; }
    static SeatSet everyone(int seatCount) { return {(1u << seatCount) - 1, true}; }
    bool has(int seat) const { return seat >= 0 && seat < 32 && (seats >> seat & 1u) != 0; }
    friend bool operator==(const SeatSet&, const SeatSet&) = default;
};

// A ledger account as the engine knows it: a player's balance of the table's currency, or the
// table's own account, which holds the chips of every seated player while they play; the
// house's balance of the table's currency (prizes it pays) and the game's jackpot pool.
struct ChipAccount {
    enum class Kind { Player, Table, House, Jackpot };
    Kind kind = Kind::Table;
    uint32_t userId = 0;

    static ChipAccount player(uint32_t userId) { return {Kind::Player, userId}; }
    static ChipAccount table() { return {Kind::Table, 0}; }
    static ChipAccount house() { return {Kind::House, 0}; }
    static ChipAccount jackpot() { return {Kind::Jackpot, 0}; }
    friend bool operator==(const ChipAccount&, const ChipAccount&) = default;
};

struct Transfer {
    ChipAccount from;
    ChipAccount to;
    int64_t amount = 0;
    std::string_view reason;  // a literal: "holdem buy-in", "holdem cash-out"
};

// The timer the engine wants: fire `after` from now, with `token`. A new request replaces the
// one before it; a fired timer whose token is not the latest is ignored.
struct TimerRequest {
    std::chrono::milliseconds after{0};
    uint64_t token = 0;
};

struct Outbox {
    std::vector<std::pair<SeatSet, CPacket>> messages;
    std::vector<Transfer> money;
    std::optional<TimerRequest> nextTimer;
    // Why the event was refused (nothing else in the outbox then); empty when it was taken.
    std::string refused;
    // Lines for the server's log: one per hand, and the events the engine refused.
    std::vector<std::string> logLines;

    bool wasRefused() const { return !refused.empty(); }
};

}  // namespace pelora::server::games
