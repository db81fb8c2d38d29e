#pragma once
// How a dealt Hold'em table hands out what its engine says: each message goes to the
// connection of every person in a seat it names and to every bot in a seat it names, in the
// engine's order. The cash tables' service and the tournament tables share it; what a bot
// answers is theirs to schedule.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "server/bots/holdem_bot.h"
#include "server/core/random_source.h"
#include "server/games/holdem/holdem_game.h"
#include "server/room/table_links.h"

namespace pelora::server {

// The user the engine seats in each seat (0: none), and the bot that plays it, if any.
using DealtUsers = std::array<std::uint32_t, kHoldemSeatCount>;
using SeatBots = std::array<std::optional<bots::HoldemBot>, kHoldemSeatCount>;
using BotAnswered = std::function<void(int seat, const bots::BotReply& reply)>;

void castToSeats(const games::Outbox& out, int seatCount, std::uint32_t roomId, TableSeats& seats,
                 const DealtUsers& dealtUser, SeatBots& bots, RandomSource& random,
                 const BotAnswered& answered);

}  // namespace pelora::server
