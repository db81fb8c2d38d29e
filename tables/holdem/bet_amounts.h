#pragma once
// The amounts the Hold'em betting controls offer and send. The server checks every bet; these
// keep what the client offers inside the player's money and the room's stake. Every division
// checks its divisor first: a stake of 0 or a player whose money equals the minimum raise must
// not stop the table.

#include <cstdint>

// What the controls know of the betting round when the local player's turn comes.
struct BetRound {
    int64_t callLevel = 0;   // what a seat must have bet in this round to call
    int64_t highestBet = 0;  // the largest bet of a seat in this round
    int64_t myBet = 0;       // the local seat's bet in this round
    int64_t money = 0;       // the local seat's money
    int64_t stake = 0;       // the room's stake
};

// a - b and a + b, held at the ends of int64 instead of overflowing: amounts come from the
// wire and a malformed one must not become undefined arithmetic.
int64_t saturatingSub(int64_t a, int64_t b);
int64_t saturatingAdd(int64_t a, int64_t b);

// What is left to call: the call level less my bet.
int64_t amountToCall(const BetRound& round);

// What a raise adds at least: up to twice the highest bet, and never less than the highest bet
// and a stake on top (the dealer's rule: the call level plus the last full raise, at least a
// big blind), less my bet. The stake's part counts when a short big blind posted less than a
// blind; nobody having bet, it is the stake.
int64_t minimumRaise(const BetRound& round);

// minimum + (money - minimum) * percent / 100, truncating.
int64_t raiseBySlider(int64_t minimum, int64_t money, int percent);

// Below 100 percent the amount snaps to a multiple of the stake: up when the remainder is above
// half the stake, else down. A stake of 0 or less leaves the amount as it is.
int64_t snapRaiseToStake(int64_t amount, int64_t stake, int percent);

// Not above the money, not below the minimum.
int64_t clampRaise(int64_t amount, int64_t minimum, int64_t money);

// The slider percent (0..100) that shows `raise` between the minimum and the money; 100 when
// the two are equal (nothing to slide over).
int percentForRaise(int64_t raise, int64_t minimum, int64_t money);

// The amount of the bet request: the raise amount for a raise, what is left to call for a call,
// 0 for anything else; never above the money nor below 0.
int64_t betRequestAmount(int action, int64_t raiseAmount, const BetRound& round);

// The strongest action of a betting round after `incoming`: none 0 < bet 1 < all-in 6 <
// raise 2; blinds, calls, checks and folds leave it.
int strongerAction(int current, int incoming);

// The six reserve boxes, in the order their precedence is applied.
enum ReserveBox {
    kReserveFold,
    kReserveCheckFold,
    kReserveCheck,
    kReserveCall,
    kReserveCallAny,
    kReserveAllIn,
    kReserveBoxCount
};

// The action a selected reserve box answers the turn with, or -1: nothing is sent (no box, or
// "check" when there is something to call). `somethingToCall`: the call level is above my bet,
// whether by a bet, a raise or only the blinds.
int reserveAction(int box, bool somethingToCall);
