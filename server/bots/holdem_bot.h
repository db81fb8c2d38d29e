#pragma once
// A Hold'em player without a socket. It reads only the messages its seat is sent (decoded with
// the message structs, as the table does) and answers its turn with the bet request a player
// would send, after a think time the room waits out on its clock. It never reads the dealer.
//
// How it plays: the equity of its hand against the players still in (Monte Carlo over the cards
// it has not seen), set against the pot odds; a little more daring on the button; a little
// noise from the random source, so two bots with the same cards do not always agree.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/messages/holdem_messages.h"
#include "net/packet.h"
#include "server/core/random_source.h"

namespace pelora::server::bots {

struct HoldemBotSettings {
    std::chrono::milliseconds thinkTime{1'500};
    int equitySamples = 200;
};

struct BotReply {
    HoldemBetRequest request;
    std::chrono::milliseconds thinkTime{0};
};

class HoldemBot {
public:
    HoldemBot(int seat, HoldemBotSettings settings);

    // One message sent to the bot's seat; a reply when it is the bot's turn.
    std::optional<BotReply> onMessage(const CPacket& packet, RandomSource& random);

    int seat() const { return seat_; }

private:
    struct SeatState {
        bool inRound = false;
        bool folded = false;
        int64_t stack = 0;
        int64_t streetBet = 0;
    };

    void startRound(const RoomStartRound& start);
    void applyBet(const HoldemBet& bet);
    void endStreet();
    BotReply decide(RandomSource& random);
    bool canRaise() const;
    int opponentsInHand() const;

    int seat_;
    HoldemBotSettings settings_;
    int64_t stake_ = 0;
    int32_t gameNumber_ = 0;
    int dealer_ = 0;
    std::array<uint8_t, 2> pocket_{52, 52};
    std::vector<uint8_t> board_;
    std::array<SeatState, kHoldemSeatCount> seats_{};
    int64_t pot_ = 0;
    int64_t callLevel_ = 0;
    int64_t lastRaise_ = 0;
    bool actedSinceFullRaise_ = false;
    bool dealtIn_ = false;
};

}  // namespace pelora::server::bots
