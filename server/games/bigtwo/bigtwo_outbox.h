#pragma once
// What a Big Two table hands back for every event: the messages for each set of seats, the
// money to move (for the room to hand to the ledger in one transaction before the messages go
// out), the players who have now left the table, and the one timer it wants.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "net/packet.h"
#include "server/store/ledger.h"

namespace pelora::server::bigtwo {

using Duration = std::chrono::milliseconds;

// A set of the table's seats (bit s for seat s).
class SeatSet {
public:
    static SeatSet only(int seat) { return SeatSet(static_cast<std::uint8_t>(1u << seat)); }
    static SeatSet of(std::uint8_t bits) { return SeatSet(bits); }
    bool has(int seat) const { return seat >= 0 && seat < 8 && ((bits_ >> seat) & 1u) != 0; }
    bool empty() const { return bits_ == 0; }
    std::uint8_t bits() const { return bits_; }
    friend bool operator==(SeatSet, SeatSet) = default;

private:
    explicit SeatSet(std::uint8_t bits) : bits_(bits) {}
    std::uint8_t bits_ = 0;
};

struct Outbox {
    std::vector<std::pair<SeatSet, CPacket>> messages;
    // Reasons are static texts ("big two hand"); the accounts are the players' own.
    std::vector<Transfer> money;
    // User ids whose seat is free now: the room detaches them (their own user-leave message is
    // among the messages).
    std::vector<std::uint32_t> departed;
    // The time until the table wants a timer event; nothing: no timer. Each outbox replaces
    // the timer of the one before.
    std::optional<Duration> nextTimer;
    // Why a play or pass was refused (it changed nothing but the seat's turn message); empty
    // when the event was taken.
    std::string_view refused;
};

}  // namespace pelora::server::bigtwo
