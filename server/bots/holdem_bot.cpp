/*
 * Follows one Hold'em hand from the packets sent to a single seat and answers that seat's turn
 * with a bet request. The messages build up shared state: round start resets it, bets move pot,
 * stacks and call level, street end clears the street's bets, and dealt cards fill pocket and
 * board. The turn message then hands that state to decide, which compares estimated equity with
 * the pot odds. The room stake has to arrive before the round start, because startRound takes its
 * first minimum raise from it.
 */
#include "server/bots/holdem_bot.h"

#include <algorithm>

#include "server/bots/equity.h"

namespace pelora::server::bots {

namespace {

template <class M>
std::optional<M> decode(const CPacket& packet) {
    // Reading moves a packet's read position, so a rewound copy is read and the caller's packet
    // keeps its own.
    CPacket copy = packet;
    copy.seekRead(0);
    return M::read(copy);
}

bool isBlind(int32_t action) {
    return action == kHoldemSmallBlind || action == kHoldemBigBlind || action == kHoldemPostBlind;
}

// How much better than an even share of the pot a hand must look before the bot bets or raises.
constexpr double kBetMargin = 0.2;
// Raising over a bet takes a wider margin than opening: against one opponent the even share is
// 0.5, so the score must pass 0.7 to open and 0.8 to raise.
constexpr double kRaiseMargin = 0.3;
constexpr double kButtonBonus = 0.04;
constexpr double kNoiseWidth = 0.1;

}  // namespace

HoldemBot::HoldemBot(int seat, HoldemBotSettings settings) : seat_(seat), settings_(settings) {}

std::optional<BotReply> HoldemBot::onMessage(const CPacket& packet, RandomSource& random) {
    switch (packet.opcode()) {
        case OP_SC_HOLDEM_ROOM_STAKE:
            if (auto m = decode<HoldemRoomStake>(packet)) {
                stake_ = m->stake;
            }
            break;
        case OP_SC_ROOM_START_ROUND:
            if (auto m = decode<RoomStartRound>(packet); m && m->status == 0) {
                startRound(*m);
            }
            break;
        case OP_SC_ROOM_DEAL_CARD:
            if (auto m = decode<HoldemDealCard>(packet)) {
                for (const HoldemPocketCards& p : m->pockets) {
                    if (p.seat == seat_) {
                        pocket_ = {static_cast<uint8_t>(p.card1), static_cast<uint8_t>(p.card2)};
                    }
                }
            }
            break;
        case OP_SC_HOLDEM_BET:
            if (auto m = decode<HoldemBet>(packet)) {
                applyBet(*m);
            }
            break;
        case OP_SC_HOLDEM_BET_ROUND_END:
            endStreet();
            break;
        case OP_SC_ROOM_DOWN_CARD:
            if (auto m = decode<HoldemDownCard>(packet)) {
                for (int32_t c : m->cards) {
                    if (board_.size() < kHoldemCommunityCards) {
                        board_.push_back(static_cast<uint8_t>(c));
                    }
                }
            }
            break;
        case OP_SC_HOLDEM_TURN:
            if (auto m = decode<HoldemTurn>(packet)) {
                dealer_ = m->dealerSeat;
                // Being dealt in and matching the hand number keep a late turn message from an
                // earlier hand from drawing an answer.
                if (m->turnSeat == seat_ && dealtIn_ && m->gameNumber == gameNumber_) {
                    return decide(random);
                }
            }
            break;
        case OP_SC_ROOM_END_ROUND:
            dealtIn_ = false;
            break;
        default:
            break;
    }
    return std::nullopt;
}

void HoldemBot::startRound(const RoomStartRound& start) {
    gameNumber_ = start.gameNumber;
    dealer_ = start.bossSeat;
    // Both cards hold 52 until the deal message overwrites them, so the last hand's cards cannot
    // carry over.
    pocket_ = {52, 52};
    board_.clear();
    seats_ = {};
    pot_ = start.pot;
    callLevel_ = 0;
    lastRaise_ = stake_;
    actedSinceFullRaise_ = false;
    dealtIn_ = false;
    for (const RoundSeatMoney& s : start.seats) {
        seats_[s.seat].inRound = true;
        seats_[s.seat].stack = s.money;
        dealtIn_ = dealtIn_ || s.seat == seat_;
    }
}

// Mirrors the dealer's rule: a raise of at least the last raise (and the big blind) reopens the
// betting; a smaller all-in does not, for whoever has acted since.
void HoldemBot::applyBet(const HoldemBet& bet) {
    if (bet.gameNumber != gameNumber_) {
        return;
    }
    SeatState& s = seats_[bet.seat];
    const int64_t before = callLevel_;
    s.stack = bet.money;
    s.streetBet = bet.bet;
    // A fold sticks for the rest of the hand, whatever later bet messages say about the seat.
    s.folded = s.folded || bet.action == kHoldemFold;
    pot_ = bet.pot;
    callLevel_ = bet.callLevel;
    // Blinds move the pot and call level but count neither as a raise nor as having acted, so a
    // blind can still raise on its first turn.
    if (isBlind(bet.action)) {
        return;
    }
    const int64_t increase = callLevel_ - before;
    // With a last raise and stake of 100, going from 100 to 300 is a full raise of 200; a
    // following all-in to 400 adds 100 and reopens nothing.
    if (increase > 0 && increase >= std::max(lastRaise_, stake_)) {
        lastRaise_ = increase;
        actedSinceFullRaise_ = false;
    }
    // This must follow the reset above: the bot's own full raise clears the flag, then sets it
    // again until someone else raises in full.
    if (bet.seat == seat_) {
        actedSinceFullRaise_ = true;
    }
}

void HoldemBot::endStreet() {
    for (SeatState& s : seats_) {
        s.streetBet = 0;
    }
    callLevel_ = 0;
    // Zero does not allow tiny raises, since the users of this field take the larger of it and the
    // stake.
    lastRaise_ = 0;
    actedSinceFullRaise_ = false;
}

int HoldemBot::opponentsInHand() const {
    int count = 0;
    for (int seat = 0; seat < kHoldemSeatCount; ++seat) {
        // All-in opponents count here, as they still contest the pot; canRaise leaves them out
        // because they cannot call more.
        count += seat != seat_ && seats_[seat].inRound && !seats_[seat].folded ? 1 : 0;
    }
    return count;
}

bool HoldemBot::canRaise() const {
    const SeatState& me = seats_[seat_];
    if (actedSinceFullRaise_ || me.stack <= callLevel_ - me.streetBet) {
        return false;
    }
    for (int seat = 0; seat < kHoldemSeatCount; ++seat) {
        const SeatState& s = seats_[seat];
        if (seat != seat_ && s.inRound && !s.folded && s.stack > 0) {
            return true;
        }
    }
    return false;
}

BotReply HoldemBot::decide(RandomSource& random) {
    const SeatState& me = seats_[seat_];
    const int64_t toCall = std::max<int64_t>(0, callLevel_ - me.streetBet);
    const int opponents = std::max(1, opponentsInHand());
    const double equity =
        estimateEquity(pocket_, board_, opponents, settings_.equitySamples, random);
    const double noise = (static_cast<double>(random.below(1001)) / 1000.0 - 0.5) * kNoiseWidth;
    const double score = equity + noise + (seat_ == dealer_ ? kButtonBonus : 0.0);
    const double evenShare = 1.0 / (opponents + 1);
    // Calling 50 into a pot of 150 gives 50 / 200, so a score of 0.25 is enough to call.
    const double potOdds =
        toCall > 0 ? static_cast<double>(toCall) / static_cast<double>(pot_ + toCall) : 0.0;

    // Raise to the pot's fraction above the call, at least the minimum, at most all in.
    const auto raiseBy = [&](double potFraction) {
        const int64_t minimumTotal = callLevel_ + std::max(lastRaise_, stake_);
        const int64_t wanted =
            callLevel_ + static_cast<int64_t>(static_cast<double>(pot_) * potFraction);
        // The amount is the chips to add, not the new total: with 50 already in, call level 100,
        // last raise 100 and pot 150, a full-pot raise aims at 250 and adds 200.
        const int64_t amount = std::max(minimumTotal, wanted) - me.streetBet;
        return std::min(amount, me.stack);
    };

    HoldemBetRequest request{.gameNumber = gameNumber_, .seat = seat_};
    if (toCall == 0) {
        if (score > evenShare + kBetMargin && canRaise()) {
            request.action = kHoldemRaise;
            request.amount = raiseBy(0.6);
        } else {
            request.action = kHoldemCheck;
        }
    } else if (score > evenShare + kRaiseMargin && canRaise()) {
        request.action = kHoldemRaise;
        request.amount = raiseBy(1.0);
    } else if (score >= potOdds) {
        request.action = kHoldemCall;
        request.amount = std::min(toCall, me.stack);
    } else {
        request.action = kHoldemFold;
    }
    return {request, settings_.thinkTime};
}

}  // namespace pelora::server::bots
