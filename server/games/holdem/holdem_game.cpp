/*
 * Runs a Hold'em table as a state machine: on() takes one event and returns the messages,
 * transfers, log lines and timer request it led to, collected in out_. A hand goes from Waiting
 * through Starting and Dealing, then alternates Betting and Board until Showdown or Result, and
 * ends in Waiting again. Timers and the last needed action push it on, and steps call each other
 * directly, so one event may run through several. Each seat holds its chips three ways: stack is
 * what is left, streetBet the bet on this street, contributed the total put in this hand.
 */
#include "server/games/holdem/holdem_game.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "net/messages/game_kinds.h"
#include "net/messages/table_messages.h"
#include "rules/card.h"
#include "rules/hand_strength.h"
#include "rules/stake_tables.h"
#include "server/games/holdem/pots.h"

namespace pelora::server::holdem {

using games::ChipAccount;
using games::SeatSet;

namespace {

// No award event runs at these tables: a target no count reaches keeps the table's count-down
// and award animation off.
constexpr int32_t kNoAwardEvent = std::numeric_limits<int32_t>::max();

constexpr int kFlopCards = 3;
// street_ counts the board deals: 0 before the flop, 1 after it, 2 after the turn card and 3 after
// the river.
constexpr int kRiver = 3;

HoldemSettings checked(const HoldemSettings& settings) {
    if (settings.gameKind != kGameHoldem) {
        throw std::invalid_argument("a Hold'em table needs game kind 6");
    }
    if (settings.stakeIndex < 0 || settings.stakeIndex >= kStakeLevelCount) {
        throw std::invalid_argument("stake level outside 0..3");
    }
    if (settings.seatCount < 2 || settings.seatCount > kHoldemSeatCount) {
        throw std::invalid_argument("a Hold'em table has 2 to 9 seats");
    }
    return settings;
}

std::string seatText(int seat) {
    return "seat " + std::to_string(seat);
}

}  // namespace

HoldemGame::HoldemGame(const HoldemSettings& settings, const Clock& clock)
    : settings_(checked(settings)),
      clock_(clock),
      bigBlind_(getRoomStakeMoney(settings_.gameKind, settings_.stakeIndex, settings_.edition)) {}

// The random source is lent for one event only: random_ is cleared before returning, so no handler
// may rely on it later. out_ starts empty each time, which keeps an earlier event's messages or
// transfers from going out twice.
Outbox HoldemGame::on(const Event& event, RandomSource& random) {
    out_ = Outbox{};
    random_ = &random;
    std::visit([this](const auto& e) { handle(e); }, event);
    random_ = nullptr;
    return std::move(out_);
}

// The new blind waits in nextBigBlind_ until startHand takes it over, so the blinds and the
// minimum raise stay the same through a running hand. Zero or less is ignored, as zero there means
// that no change is pending.
void HoldemGame::setBigBlind(int64_t bigBlind) {
    if (bigBlind > 0) {
        nextBigBlind_ = bigBlind;
    }
}

// --- queries -----------------------------------------------------------------------------

SeatView HoldemGame::seat(int seat) const {
    if (!validSeat(seat)) {
        return {};
    }
    const Seat& s = seats_[seat];
    return {s.occupied, s.userId, s.stack, s.inHand, s.folded, s.streetBet, s.contributed};
}

std::array<uint8_t, 2> HoldemGame::pocket(int seat) const {
    return validSeat(seat) ? seats_[seat].cards : std::array<uint8_t, 2>{kNoCard, kNoCard};
}

// Folded players' chips count too, since contributed stays with the seat through the betting.
// settleHand zeroes it, so the pot has to be read before that.
int64_t HoldemGame::potTotal() const {
    int64_t total = 0;
    for (const Seat& s : seats_) {
        total += s.contributed;
    }
    return total;
}

int64_t HoldemGame::highestBet() const {
    int64_t highest = 0;
    for (const Seat& s : seats_) {
        highest = std::max(highest, s.streetBet);
    }
    return highest;
}

// Result still counts as running: the cards and the inHand flags last until finishHand, so a
// player who leaves in that pause is booked to leave instead of being freed at once.
bool HoldemGame::handRunning() const {
    return phase_ != TablePhase::Waiting && phase_ != TablePhase::Starting;
}

int HoldemGame::contenders() const {
    return static_cast<int>(std::count_if(seats_.begin(), seats_.end(),
                                          [](const Seat& s) { return s.inHand && !s.folded; }));
}

int HoldemGame::playersWhoCanAct() const {
    return static_cast<int>(
        std::count_if(seats_.begin(), seats_.end(), [this](const Seat& s) { return canAct(s); }));
}

// Asked when the start is scheduled and again when it comes, because players can leave, sit out or
// lose the connection during the pause. The seat index is not checked here.
bool HoldemGame::dealtInNextHand(int seat) const {
    const Seat& s = seats_[seat];
    return s.occupied && !s.sittingOut && !s.leaveBooked && !s.disconnected && s.stack > 0;
}

// The first seat after `from` (going round the table) for which `wanted` holds; -1 for none.
int HoldemGame::nextSeat(int from, bool (HoldemGame::*wanted)(int) const) const {
    const int n = settings_.seatCount;
    for (int step = 1; step <= n; ++step) {
        // Step n comes back to the starting seat, so that one is tried last. The double modulo
        // keeps a start of -1 in range: with 6 seats, step 1 gives seat 0.
        const int seat = ((from + step) % n + n) % n;
        if ((this->*wanted)(seat)) {
            return seat;
        }
    }
    return -1;
}

std::optional<HoldemTableState> HoldemGame::snapshotFor(int viewer) const {
    if (!handRunning()) {
        return std::nullopt;
    }
    HoldemTableState state{.pot = potTotal(), .eventCount = 0, .eventTarget = kNoAwardEvent};
    if (settings_.extras.award.everyHands > 0) {
        state.eventCount = awardCount_;
        state.eventTarget = settings_.extras.award.everyHands;
        state.eventPrize = settings_.extras.award.prizeBigBlinds * bigBlind_;
    }
    // Hands are open once an all-in run-out has turned them up, during the showdown, and in the
    // result unless the hand was won by folds. Folded hands stay hidden from other viewers even
    // then.
    const bool handsOpen = showdownSent_ || phase_ == TablePhase::Showdown ||
                           (phase_ == TablePhase::Result && wentToShowdown_);
    for (int seat = 0; seat < settings_.seatCount; ++seat) {
        const Seat& s = seats_[seat];
        if (!s.inHand) {
            continue;
        }
        const bool visible = seat == viewer || (handsOpen && !s.folded);
        state.seats.push_back({.seat = seat,
                               .bet = s.streetBet,
                               .folded = s.folded,
                               .card1 = visible ? s.cards[0] : kNoCard,
                               .card2 = visible ? s.cards[1] : kNoCard});
    }
    state.community.assign(board_.begin(), board_.end());
    const auto left = timerDeadline_ - clock_.monotonicTime();
    state.remainingSeconds = std::max(0.0f, std::chrono::duration<float>(left).count());
    switch (phase_) {
        case TablePhase::Dealing:
            state.phase = kPhaseDealing;
            break;
        case TablePhase::Board:
            state.phase = kPhaseBoard;
            break;
        case TablePhase::Betting:
            state.phase = kPhaseBetting;
            state.turnSeat = turnSeat_;
            break;
        default:
            if (handsOpen) {
                state.phase = kPhaseHandsOpen;
                state.openHands = contendersCards();
            }
            break;
    }
    return state;
}

// --- outbox helpers ------------------------------------------------------------------------

void HoldemGame::refuse(const std::string& why) {
    out_.refused = why;
    out_.logLines.push_back("holdem game " + std::to_string(gameNumber_) + " refused: " + why);
}

void HoldemGame::toEveryone(const CPacket& packet) {
    out_.messages.emplace_back(SeatSet::everyone(settings_.seatCount), packet);
}

void HoldemGame::toSeat(int seat, const CPacket& packet) {
    out_.messages.emplace_back(SeatSet::one(seat), packet);
}

// Every request gets a new token, which makes the timer before it stale: the TimerFired handler
// compares tokens, so an old one that still arrives does nothing. The deadline is kept for the
// snapshot's countdown.
void HoldemGame::requestTimer(std::chrono::milliseconds after) {
    ++timerToken_;
    timerArmed_ = true;
    timerDeadline_ = clock_.monotonicTime() + after;
    out_.nextTimer = games::TimerRequest{after, timerToken_};
}

// Call this after the seat's chips have moved: the stack, bet, pot and call level are all read
// from the seats here.
void HoldemGame::sendBet(int seat, int32_t action) {
    const Seat& s = seats_[seat];
    toEveryone(HoldemBet{.gameNumber = gameNumber_,
                         .seat = seat,
                         .action = action,
                         .money = s.stack,
                         .bet = s.streetBet,
                         .pot = potTotal(),
                         .callLevel = highestBet()}
                   .packet());
}

std::vector<HoldemPocketCards> HoldemGame::contendersCards() const {
    std::vector<HoldemPocketCards> cards;
    for (int seat = 0; seat < settings_.seatCount; ++seat) {
        const Seat& s = seats_[seat];
        if (s.inHand && !s.folded) {
            cards.push_back({seat, s.cards[0], s.cards[1]});
        }
    }
    return cards;
}

// --- seats ---------------------------------------------------------------------------------

void HoldemGame::handle(const SitDown& e) {
    if (!validSeat(e.seat)) {
        return refuse("sit at " + seatText(e.seat) + ": no such seat");
    }
    if (seats_[e.seat].occupied) {
        return refuse("sit at " + seatText(e.seat) + ": the seat is taken");
    }
    if (e.stack <= 0) {
        return refuse("sit at " + seatText(e.seat) + ": no chips to sit with");
    }
    for (const Seat& s : seats_) {
        if (s.occupied && s.userId == e.userId) {
            return refuse("sit at " + seatText(e.seat) + ": the player is seated already");
        }
    }
    Seat& s = seats_[e.seat];
    s = Seat{};
    s.occupied = true;
    s.userId = e.userId;
    s.nickname = e.nickname;
    s.stack = e.stack;
    out_.money.push_back(
        {ChipAccount::player(e.userId), ChipAccount::table(), e.stack, "holdem buy-in"});
    toSeat(e.seat, HoldemRoomStake{.stake = bigBlind_}.packet());
    if (const auto snapshot = snapshotFor(e.seat)) {
        toSeat(e.seat, snapshot->packet());
    }
    scheduleNextHandIfReady();
}

// The cash-out and the leave message need the old user id and stack, so the seat is cleared last.
// Call this only for a seat that is out of the running hand: clearing also wipes contributed, and
// with it that seat's part of the pot.
void HoldemGame::freeSeat(int seat) {
    Seat& s = seats_[seat];
    if (s.stack > 0) {
        out_.money.push_back(
            {ChipAccount::table(), ChipAccount::player(s.userId), s.stack, "holdem cash-out"});
    }
    const int boss = button_ >= 0 ? button_ : 0;
    toEveryone(RoomUserLeave{.userId = s.userId, .bossSeat = static_cast<uint32_t>(boss)}.packet());
    s = Seat{};
}

void HoldemGame::handle(const Leave& e) {
    if (!validSeat(e.seat) || !seats_[e.seat].occupied) {
        return refuse("leave " + seatText(e.seat) + ": nobody sits there");
    }
    Seat& s = seats_[e.seat];
    // A player dealt in cannot go before the hand is over, since his chips may be in the pot. The
    // exit is booked once, finishHand frees the seat, and asking again changes nothing.
    if (handRunning() && s.inHand) {
        if (!s.leaveBooked) {
            s.leaveBooked = true;
            toEveryone(RoomBookExit{.userId = s.userId, .booked = true}.packet());
        }
        return;
    }
    freeSeat(e.seat);
}

void HoldemGame::handle(const SitOut& e) {
    if (!validSeat(e.seat) || !seats_[e.seat].occupied) {
        return refuse("sit out " + seatText(e.seat) + ": nobody sits there");
    }
    seats_[e.seat].sittingOut = e.out;
    scheduleNextHandIfReady();
}

void HoldemGame::handle(const Disconnect& e) {
    if (!validSeat(e.seat) || !seats_[e.seat].occupied) {
        return refuse("disconnect " + seatText(e.seat) + ": nobody sits there");
    }
    Seat& s = seats_[e.seat];
    s.disconnected = true;
    if (!handRunning() || !s.inHand) {
        freeSeat(e.seat);
        return;
    }
    // finishHand will free the seat. If it is his turn he folds now; otherwise giveTurn folds him
    // when the turn reaches him, so a player already all in still plays for the pot.
    s.leaveBooked = true;
    if (phase_ == TablePhase::Betting && turnSeat_ == e.seat) {
        foldSeat(e.seat);
        actionDone(e.seat);
    }
}

void HoldemGame::handle(const ShowCards& e) {
    if (phase_ != TablePhase::Result) {
        return refuse("show cards of " + seatText(e.seat) + ": only after the result");
    }
    if (!validSeat(e.seat) || !seats_[e.seat].inHand) {
        return refuse("show cards of " + seatText(e.seat) + ": not dealt in");
    }
    Seat& s = seats_[e.seat];
    if (s.shown) {
        return refuse("show cards of " + seatText(e.seat) + ": shown already");
    }
    s.shown = true;
    toEveryone(HoldemShowCard{{e.seat, s.cards[0], s.cards[1]}}.packet());
}

// --- the hand ------------------------------------------------------------------------------

void HoldemGame::scheduleNextHandIfReady() {
    // In Starting the countdown is already running, so a third player who sits down neither
    // restarts nor delays it.
    if (phase_ != TablePhase::Waiting) {
        return;
    }
    int ready = 0;
    for (int seat = 0; seat < settings_.seatCount; ++seat) {
        ready += dealtInNextHand(seat) ? 1 : 0;
    }
    if (ready >= 2) {
        phase_ = TablePhase::Starting;
        requestTimer(settings_.nextHandPause);
    }
}

void HoldemGame::handle(const TimerFired& e) {
    // A timer that an event overtook (the player acted as his time ran out) is not news.
    if (!timerArmed_ || e.token != timerToken_) {
        return;
    }
    timerArmed_ = false;
    switch (phase_) {
        case TablePhase::Starting:
            startHand(*random_);
            break;
        case TablePhase::Dealing:
            startStreet();
            break;
        case TablePhase::Betting: {
            // Time is up: he checks if he can, else folds.
            const int seat = turnSeat_;
            if (highestBet() == seats_[seat].streetBet) {
                applyAction(seat, kHoldemCheck, 0);
            } else {
                foldSeat(seat);
                actionDone(seat);
            }
            break;
        }
        case TablePhase::Board:
            if (showdownSent_) {
                runOutOrShow();
            } else {
                startStreet();
            }
            break;
        case TablePhase::Showdown:
            settleHand();
            break;
        case TablePhase::Result:
            finishHand();
            break;
        case TablePhase::Waiting:
            break;
    }
}

void HoldemGame::startHand(RandomSource& random) {
    std::vector<int> dealt;
    for (int seat = 0; seat < settings_.seatCount; ++seat) {
        if (dealtInNextHand(seat)) {
            dealt.push_back(seat);
        }
    }
    // Players may have gone during the pause. The game number, the button and a pending blind are
    // left alone, so the next hand that does start carries on from there.
    if (dealt.size() < 2) {
        phase_ = TablePhase::Waiting;
        toEveryone(RoomWaitRound{}.packet());
        return;
    }
    if (nextBigBlind_ > 0) {
        bigBlind_ = nextBigBlind_;
        nextBigBlind_ = 0;
    }
    ++gameNumber_;
    street_ = 0;
    board_.clear();
    showdownSent_ = false;
    wentToShowdown_ = false;
    // The big blind counts as the opening raise: with a blind of 100 the first raise must reach
    // 100 + 100 = 200.
    lastRaiseSize_ = bigBlind_;
    // These flags are set before the button moves, because nextSeat looks for seats that are in
    // the hand.
    for (int seat : dealt) {
        Seat& s = seats_[seat];
        s.inHand = true;
        s.folded = false;
        s.shown = false;
        s.streetBet = 0;
        s.contributed = 0;
    }
    // The button moves to the next seat dealt in; the first hand starts it at the first one.
    button_ = nextSeat(button_ < 0 ? -1 : button_, &HoldemGame::inHandSeat);
    // Heads-up, the button posts the small blind. With seats 0, 1 and 2 dealt in and the button on
    // 0, the blinds fall on 1 and 2; with only 0 and 1 dealt in they fall on 0 and 1.
    const bool headsUp = dealt.size() == 2;
    const int smallBlindSeat = headsUp ? button_ : nextSeat(button_, &HoldemGame::inHandSeat);
    bigBlindSeat_ = nextSeat(smallBlindSeat, &HoldemGame::inHandSeat);

    deck_.resize(kCardCount);
    for (int code = 0; code < kCardCount; ++code) {
        deck_[code] = static_cast<uint8_t>(code);
    }
    // Fisher-Yates from the top: each draw picks among the i + 1 cards not placed yet, card i
    // itself included; leaving it out would make some orders impossible. Cards are later taken
    // from the back.
    for (uint32_t i = kCardCount - 1; i > 0; --i) {
        std::swap(deck_[i], deck_[random.below(i + 1)]);
    }

    // Filled in before the blinds are posted, so it carries the full stacks and a pot of 0; the
    // blind messages that follow bring both up to date. startExtras adds the award numbers and
    // sends it.
    RoomStartRound start{.status = 0,
                         .gameNumber = gameNumber_,
                         .bossSeat = button_,
                         .pot = 0,
                         .eventCount = 0,
                         .eventTarget = kNoAwardEvent,
                         .eventPrize = 0};
    for (int seat : dealt) {
        start.seats.push_back({seat, seats_[seat].stack});
    }
    startExtras(random, start);
    postBlind(smallBlindSeat, smallBlind(), kHoldemSmallBlind);
    postBlind(bigBlindSeat_, bigBlind_, kHoldemBigBlind);
    dealPockets();
    phase_ = TablePhase::Dealing;
    requestTimer(settings_.dealPause);
}

void HoldemGame::postBlind(int seat, int64_t amount, int32_t action) {
    Seat& s = seats_[seat];
    // A stack shorter than the blind goes in whole: with 60 chips and a blind of 100 he posts 60
    // and is all in.
    const int64_t paid = std::min(amount, s.stack);
    s.stack -= paid;
    s.streetBet += paid;
    s.contributed += paid;
    sendBet(seat, action);
}

void HoldemGame::dealPockets() {
    // One card at a time round the table from the small blind, as a dealer does.
    const int first = nextSeat(button_, &HoldemGame::inHandSeat);
    for (int round = 0; round < 2; ++round) {
        int seat = first;
        do {
            seats_[seat].cards[round] = deck_.back();
            deck_.pop_back();
            seat = nextSeat(seat, &HoldemGame::inHandSeat);
        } while (seat != first);
    }
    // Each seat sees its own cards only; watchers see none.
    HoldemDealCard hidden{.gameNumber = gameNumber_};
    for (int seat = 0; seat < settings_.seatCount; ++seat) {
        if (seats_[seat].inHand) {
            hidden.pockets.push_back({seat, kNoCard, kNoCard});
        }
    }
    for (const HoldemPocketCards& pocket : hidden.pockets) {
        HoldemDealCard own = hidden;
        for (HoldemPocketCards& p : own.pockets) {
            if (p.seat == pocket.seat) {
                p.card1 = seats_[p.seat].cards[0];
                p.card2 = seats_[p.seat].cards[1];
            }
        }
        toSeat(pocket.seat, own.packet());
    }
    out_.messages.emplace_back(SeatSet::watchersOnly(), hidden.packet());
}

// Opens the betting on the current street: after the deal for street 0, after a board pause for
// the later ones. With two or more able to act each of them is asked, so the big blind gets his
// say pre-flop even when the others only called. If nobody needs to act, the street ends at once.
void HoldemGame::startStreet() {
    phase_ = TablePhase::Betting;
    if (street_ > 0) {
        // Zero makes the big blind the smallest bet, through the max with bigBlind_ in the raise
        // checks.
        lastRaiseSize_ = 0;
    }
    const int64_t highest = highestBet();
    // Say the small blind is all in for 50 and only the big blind, with 100 posted, can still act:
    // his bet is already the highest, so he is not asked.
    const bool aloneToAct = playersWhoCanAct() <= 1;
    for (Seat& s : seats_) {
        s.actedSinceFullRaise = false;
        // A lone player who can still bet only has to answer a bet he has not matched.
        s.needsToAct = canAct(s) && (!aloneToAct || s.streetBet < highest);
    }
    // Pre-flop the seat after the big blind opens; after the flop the seat after the button.
    const int from = street_ == 0 ? bigBlindSeat_ : button_;
    const int first = nextSeat(from, &HoldemGame::needsToActSeat);
    if (first < 0) {
        endStreet();
        return;
    }
    giveTurn(first);
}

void HoldemGame::giveTurn(int seat) {
    turnSeat_ = seat;
    toEveryone(HoldemTurn{gameNumber_, button_, seat}.packet());
    // This chains through actionDone to the next seat. It comes to an end because each fold leaves
    // one player fewer who needs to act.
    if (seats_[seat].disconnected) {
        foldSeat(seat);
        actionDone(seat);
        return;
    }
    requestTimer(settings_.turnTime);
}

void HoldemGame::foldSeat(int seat) {
    Seat& s = seats_[seat];
    s.folded = true;
    s.needsToAct = false;
    sendBet(seat, kHoldemFold);
}

void HoldemGame::handle(const Act& e) {
    const HoldemBetRequest& r = e.request;
    const std::string what = seatText(e.seat) + " action " + std::to_string(r.action) + " amount " +
                             std::to_string(r.amount) + ": ";
    if (!validSeat(e.seat) || !seats_[e.seat].occupied) {
        return refuse(what + "nobody sits there");
    }
    if (r.seat != e.seat) {
        return refuse(what + "the request names seat " + std::to_string(r.seat));
    }
    if (phase_ != TablePhase::Betting) {
        return refuse(what + "no betting now");
    }
    if (r.gameNumber != gameNumber_) {
        return refuse(what + "stale game number " + std::to_string(r.gameNumber));
    }
    if (e.seat != turnSeat_) {
        return refuse(what + "not his turn");
    }
    const Seat& s = seats_[e.seat];
    const int64_t toCall = highestBet() - s.streetBet;
    if (r.amount < 0) {
        return refuse(what + "negative amount");
    }
    if (r.amount > s.stack) {
        return refuse(what + "above his stack of " + std::to_string(s.stack));
    }
    switch (r.action) {
        case kHoldemCheck:
            if (toCall > 0) {
                return refuse(what + "cannot check facing " + std::to_string(toCall));
            }
            return applyAction(e.seat, kHoldemCheck, 0);
        case kHoldemFold:
            foldSeat(e.seat);
            return actionDone(e.seat);
        case kHoldemCall: {
            // With fewer chips than the call he owes only his stack: facing 200 with 150 left, he
            // must send exactly 150.
            const int64_t owed = std::min(toCall, s.stack);
            if (toCall <= 0) {
                return refuse(what + "nothing to call");
            }
            if (r.amount != owed) {
                return refuse(what + "the call is " + std::to_string(owed));
            }
            return applyAction(e.seat, kHoldemCall, owed);
        }
        case kHoldemAllIn:
        case kHoldemRaise: {
            const int64_t chips = r.action == kHoldemAllIn ? s.stack : r.amount;
            if (chips <= toCall) {
                // An all-in that does not exceed the call is played as a call and raises nothing;
                // applyAction still announces it as all-in because the stack is empty.
                if (chips == s.stack && r.action == kHoldemAllIn) {
                    return applyAction(e.seat, kHoldemCall, chips);  // all in for a call
                }
                return refuse(what + "a raise must put in more than the call");
            }
            // Set once he has acted, and cleared only by another player's full raise or a new
            // street. After a short all-in he is asked again but cannot raise.
            if (s.actedSinceFullRaise) {
                return refuse(what + "the betting was not reopened to him");
            }
            // The count includes the player himself. When everyone else is folded or all in,
            // nobody could answer a raise, so he may only call or fold.
            if (playersWhoCanAct() - 1 == 0) {
                return refuse(what + "nobody left to raise against");
            }
            // With a highest bet of 300 and a last raise of 200, the next raise must reach 500.
            // Only a player putting in his whole stack may stop short of that.
            const int64_t minimumTotal = highestBet() + std::max(lastRaiseSize_, bigBlind_);
            if (chips < s.stack && s.streetBet + chips < minimumTotal) {
                return refuse(what + "the raise must reach " + std::to_string(minimumTotal));
            }
            return applyAction(e.seat, kHoldemRaise, chips);
        }
        default:
            return refuse(what + "not an action a player sends");
    }
}

// Moves the chips without checking them: callers make sure that they fit the stack and the action.
// The highest bet is taken before the chips move, or the raise would be measured against itself.
void HoldemGame::applyAction(int seat, int32_t action, int64_t chips) {
    Seat& s = seats_[seat];
    const int64_t highestBefore = highestBet();
    s.stack -= chips;
    s.streetBet += chips;
    s.contributed += chips;
    // Zero or less for a check or a call. Suppose the bet stands at 300 after a raise of 200 and
    // someone goes all in to 400: the increase of 100 is below 200, so lastRaiseSize_ stays 200
    // and the next raise must reach 600.
    const int64_t increase = s.streetBet - highestBefore;
    if (increase > 0) {
        // A full raise reopens the betting to everyone; a short all-in only asks the others to
        // answer it, and who has acted since the last full raise may then only call or fold.
        const bool fullRaise = increase >= std::max(lastRaiseSize_, bigBlind_);
        if (fullRaise) {
            lastRaiseSize_ = increase;
        }
        for (Seat& other : seats_) {
            if (&other != &s && canAct(other)) {
                other.needsToAct = true;
                if (fullRaise) {
                    other.actedSinceFullRaise = false;
                }
            }
        }
    }
    s.needsToAct = false;
    s.actedSinceFullRaise = true;
    sendBet(seat, s.stack == 0 && chips > 0 ? kHoldemAllIn : action);
    actionDone(seat);
}

void HoldemGame::actionDone(int seat) {
    // Checked first: a last contender wins without being asked, even if he still had a bet to
    // answer.
    if (contenders() == 1) {
        endStreet();
        return;
    }
    const int next = nextSeat(seat, &HoldemGame::needsToActSeat);
    if (next < 0) {
        endStreet();
        return;
    }
    giveTurn(next);
}

void HoldemGame::endStreet() {
    turnSeat_ = -1;
    toEveryone(HoldemBetRoundEnd{gameNumber_}.packet());
    for (Seat& s : seats_) {
        // Only the street's bets are cleared; contributed keeps the totals from which the pots are
        // made.
        s.streetBet = 0;
        s.needsToAct = false;
    }
    if (contenders() == 1) {
        settleHand();
        return;
    }
    if (street_ == kRiver) {
        wentToShowdown_ = true;
        toEveryone(HoldemOpenHands{gameNumber_, contendersCards()}.packet());
        phase_ = TablePhase::Showdown;
        requestTimer(settings_.showdownPause);
        return;
    }
    if (playersWhoCanAct() <= 1 && !showdownSent_) {
        // Nobody can bet any more: the hands are turned up and the board is dealt out.
        showdownSent_ = true;
        // Set here because a run-out goes from the river straight to settleHand and never passes
        // through the Showdown phase.
        wentToShowdown_ = true;
        toEveryone(HoldemShowdown{contendersCards()}.packet());
    }
    dealBoard();
}

void HoldemGame::dealBoard() {
    ++street_;
    HoldemDownCard down{.gameNumber = gameNumber_};
    // An all-in before the flop comes through here three times: 3 + 1 + 1 = 5 cards. None is
    // burned.
    const int count = street_ == 1 ? kFlopCards : 1;
    for (int i = 0; i < count; ++i) {
        board_.push_back(deck_.back());
        down.cards.push_back(deck_.back());
        deck_.pop_back();
    }
    toEveryone(down.packet());
    phase_ = TablePhase::Board;
    requestTimer(settings_.boardPause);
}

// After a street of an all-in run-out: the next street, or the result after the river.
void HoldemGame::runOutOrShow() {
    if (street_ == kRiver) {
        settleHand();
        return;
    }
    dealBoard();
}

// Pays the hand out: settlePots divides the contributions, the extras adjust the winnings, and
// only then do the stacks take them. Chips won from the pot need no transfer, since the buy-ins
// already moved them to the table's account.
void HoldemGame::settleHand() {
    const int n = settings_.seatCount;
    std::vector<int64_t> contributed(n, 0);
    std::vector<HandStrength> strength(n, 0);
    std::array<bool, kHoldemSeatCount> contending{};
    for (int seat = 0; seat < n; ++seat) {
        const Seat& s = seats_[seat];
        contributed[seat] = s.contributed;
        contending[seat] = s.inHand && !s.folded;
        // Folds can end a hand before all five board cards are out; the strengths then stay 0, and
        // with one contender left there is nothing to compare.
        if (contending[seat] && board_.size() == kHoldemCommunityCards) {
            std::array<uint8_t, 7> cards{};
            std::copy(board_.begin(), board_.end(), cards.begin());
            cards[5] = s.cards[0];
            cards[6] = s.cards[1];
            strength[seat] = evaluateStrength(cards);
        }
    }
    const Settlement settled =
        settlePots(contributed, std::span<const bool>(contending.data(), n), strength, button_);
    std::vector<int64_t> won = settled.won;
    payExtras(won, potTotal());
    claimJackpot(won, strength);
    const int nextButton = nextSeat(button_, &HoldemGame::occupiedSeat);
    HoldemResult result{.gameNumber = gameNumber_,
                        .showResult = wentToShowdown_,
                        .bossSeat = nextButton >= 0 ? nextButton : button_};
    std::string summary =
        "holdem game " + std::to_string(gameNumber_) + " over: pot " + std::to_string(potTotal());
    for (int seat = 0; seat < n; ++seat) {
        Seat& s = seats_[seat];
        if (!s.inHand) {
            continue;
        }
        // A refund goes back to the stack but does not count as won, and a loser's line takes it
        // off: 500 put in with 200 back shows a loss of 300.
        s.stack += won[seat] + settled.refund[seat];
        if (won[seat] > 0) {
            result.winners.push_back({{seat, s.nickname, s.stack, won[seat]}});
            summary += ", " + seatText(seat) + " won " + std::to_string(won[seat]);
        } else {
            result.losers.push_back(
                {seat, s.nickname, s.stack, s.contributed - settled.refund[seat]});
        }
        s.contributed = 0;
        s.streetBet = 0;
    }
    toEveryone(result.packet());
    out_.logLines.push_back(summary);
    ++handsPlayed_;
    turnSeat_ = -1;
    phase_ = TablePhase::Result;
    requestTimer(settings_.resultPause);
}

// --- the extras ----------------------------------------------------------------------------

// The award event's count and the reel game go out with the start of the hand.
void HoldemGame::startExtras(RandomSource& random, RoomStartRound& start) {
    const TableExtras& extras = settings_.extras;
    awardThisHand_ = false;
    if (extras.award.everyHands > 0) {
        // Capped at the target, so an award that found no winner stays due and is tried again in
        // the next hand.
        awardCount_ = std::min(awardCount_ + 1, extras.award.everyHands);
        awardThisHand_ = awardCount_ >= extras.award.everyHands;
        start.eventCount = awardCount_;
        start.eventTarget = extras.award.everyHands;
        start.eventPrize = extras.award.prizeBigBlinds * bigBlind_;
    }
    toEveryone(start.packet());
    reel_.reset();
    const int betIndex = getBetMoneyIndex_Holdem(bigBlind_);
    // The tests run left to right, so no random number is drawn when the reel is off or this table
    // has none. With oneInHands at 20, one of the 20 possible draws starts it.
    if (extras.reel.oneInHands > 0 && tableHasReelGame(settings_.edition, betIndex) &&
        random.below(static_cast<uint32_t>(extras.reel.oneInHands)) == 0) {
        reel_ = drawReels(random);
        toEveryone(HoldemReelEvent{.awardLevel = reel_->level,
                                   .symbol1 = reel_->symbols[0],
                                   .symbol2 = reel_->symbols[1],
                                   .symbol3 = reel_->symbols[2]}
                       .packet());
    }
}

// Before the stacks take their winnings: each winner's feed leaves for the jackpot pool, and
// the award and the reel prize come from the house, split among the winners (odd chips one by
// one from the button's left, as in a pot).
void HoldemGame::payExtras(std::vector<int64_t>& won, int64_t pot) {
    const TableExtras& extras = settings_.extras;
    int64_t fed = 0;
    std::vector<int> winners;
    // Goes from the button's left round to the button itself: with 6 seats and the button on 4 the
    // order is 5, 0, 1, 2, 3, 4.
    for (int step = 1; step <= settings_.seatCount; ++step) {
        const int seat = (button_ + step) % settings_.seatCount;
        if (won[seat] <= 0) {
            continue;
        }
        winners.push_back(seat);
        // Taken from the pot winnings before a prize is added, so award and reel money is not fed
        // to the jackpot.
        const int64_t feed = jackpotFeed(won[seat], pot, bigBlind_, extras.jackpot);
        won[seat] -= feed;
        fed += feed;
    }
    if (fed > 0) {
        out_.money.push_back(
            {ChipAccount::table(), ChipAccount::jackpot(), fed, "holdem jackpot feed"});
    }
    if (winners.empty()) {
        return;  // the award waits for a hand with a winner
    }
    auto share = [&](int64_t prize, std::string_view reason) {
        if (prize <= 0) {
            return;
        }
        // The prize ends up in the players' stacks, so the table's account has to receive the same
        // amount from the house.
        out_.money.push_back({ChipAccount::house(), ChipAccount::table(), prize, reason});
        const auto count = static_cast<int64_t>(winners.size());
        for (size_t i = 0; i < winners.size(); ++i) {
            // A prize of 100 for 3 winners gives 34, 33 and 33, so the shares add up to the prize
            // exactly.
            won[winners[i]] += prize / count + (static_cast<int64_t>(i) < prize % count ? 1 : 0);
        }
    };
    if (awardThisHand_) {
        share(extras.award.prizeBigBlinds * bigBlind_, "holdem award event");
        awardCount_ = 0;
    }
    if (reel_) {
        share(reelPrize(getBetMoneyIndex_Holdem(bigBlind_), reel_->level), "holdem reel game");
    }
}

// The strongest showdown winner whose hand wins a share of the pool (the first from the
// button's left among equals).
void HoldemGame::claimJackpot(const std::vector<int64_t>& won,
                              const std::vector<HandStrength>& strength) {
    jackpotClaim_.reset();
    if (!settings_.extras.jackpot.enabled || !wentToShowdown_ ||
        board_.size() != kHoldemCommunityCards) {
        return;
    }
    const HandStrength boardAlone = evaluateStrength(board_);
    HandStrength best = 0;
    for (int step = 1; step <= settings_.seatCount; ++step) {
        const int seat = (button_ + step) % settings_.seatCount;
        const int share =
            jackpotSharePerMille(strength[seat], boardAlone, settings_.extras.jackpot);
        // The strict comparison keeps the first of equal hands. This only records the claim; the
        // chips come with a later JackpotPaid event.
        if (won[seat] > 0 && share > 0 && strength[seat] > best) {
            best = strength[seat];
            jackpotClaim_ = JackpotClaim{seat, seats_[seat].userId, share};
        }
    }
}

// The payment is an event of its own, so the seat may have been freed or taken by someone else
// since the claim; the user id must still match.
void HoldemGame::handle(const JackpotPaid& e) {
    if (!validSeat(e.seat) || !seats_[e.seat].occupied || seats_[e.seat].userId != e.userId ||
        e.prize <= 0) {
        return refuse("jackpot for " + seatText(e.seat) + ": not his seat");
    }
    Seat& s = seats_[e.seat];
    out_.money.push_back(
        {ChipAccount::jackpot(), ChipAccount::table(), e.prize, "holdem jackpot win"});
    s.stack += e.prize;
    toEveryone(RoomJackpotWin{
        .userId = s.userId, .nickname = s.nickname, .prize = e.prize, .money = s.stack}
                   .packet());
    out_.logLines.push_back("holdem game " + std::to_string(gameNumber_) + ": " + seatText(e.seat) +
                            " won the jackpot of " + std::to_string(e.prize));
}

void HoldemGame::finishHand() {
    toEveryone(RoomEndRound{}.packet());
    for (int seat = 0; seat < settings_.seatCount; ++seat) {
        Seat& s = seats_[seat];
        s.inHand = false;
        s.folded = false;
        s.shown = false;
        s.cards = {kNoCard, kNoCard};
        // Whoever booked an exit or lost the connection during the hand goes now, with what his
        // stack holds after the payout.
        if (s.occupied && s.leaveBooked) {
            freeSeat(seat);
        }
    }
    board_.clear();
    // Waiting has to be set first, as scheduleNextHandIfReady does nothing in other phases. If the
    // phase stays Waiting, no timer is armed and the next start depends on a player sitting down
    // or coming back.
    phase_ = TablePhase::Waiting;
    scheduleNextHandIfReady();
    if (phase_ == TablePhase::Waiting) {
        toEveryone(RoomWaitRound{}.packet());
    }
}

}  // namespace pelora::server::holdem
