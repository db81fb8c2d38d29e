/*
 * Runs one Big Two table as a state machine that goes from Waiting to Dealing, Playing, Result and
 * back to Waiting. on() hands an event to its handler, takes the turns of disconnected seats, and
 * returns an Outbox with the messages, the money transfers and the next timer. One deadline serves
 * the whole table, and the phase decides what happens when it runs out. A seat keeps its playing
 * flag from the deal until clearTable, so leaving in between is only booked or marked.
 */
#include "server/games/bigtwo/bigtwo_game.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "engine/base/log.h"
#include "net/messages/bigtwo_messages.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "rules/card.h"

namespace pelora::server::bigtwo {

namespace {

constexpr std::string_view kHandReason = "big two hand";

std::vector<int32_t> wireCards(const std::vector<int>& cards) {
    return {cards.begin(), cards.end()};
}

std::vector<int32_t> hiddenCards(std::size_t count) {
    return std::vector<int32_t>(count, kNoCard);
}

// stake x cards x multiplier, or the most a 64-bit amount holds when that overflows.
std::int64_t lossFor(std::int64_t stake, std::size_t cardsLeft, int multiplier) {
    std::int64_t loss = 0;
    // Widened before multiplying, so the product is 64-bit. Ten cards at a multiplier of 2 and a
    // stake of 100 lose 100 x 20 = 2000.
    const std::int64_t factor = static_cast<std::int64_t>(cardsLeft) * multiplier;
    if (__builtin_mul_overflow(stake, factor, &loss)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return loss;
}

}  // namespace

BigTwoGame::BigTwoGame(const BigTwoSettings& settings, const Clock& clock)
    : settings_(settings), clock_(clock) {
    // seatCount bounds the loops over seats_, so it must fit the array, and a hand needs two
    // players. A stake of at least 1 also makes canPlay turn down a seat without money.
    settings_.seatCount = std::clamp(settings_.seatCount, 2, kMaxSeats);
    settings_.stakePerCard = std::max<std::int64_t>(settings_.stakePerCard, 1);
}

Outbox BigTwoGame::on(const Event& event, RandomSource& rng) {
    Outbox out;
    rng_ = &rng;
    std::visit([&](const auto& e) { handle(e, out); }, event);
    // Absent turns come after the handler, because an event may pass the turn to a disconnected
    // seat. The timer comes last so that it reflects the final deadline.
    takeAbsentTurns(out);
    rng_ = nullptr;
    fillTimer(out);
    return out;
}

// --- seats -----------------------------------------------------------------------------------

void BigTwoGame::handle(const SitDown& e, Outbox& out) {
    if (!validSeat(e.seat) || e.userId == 0) {
        return;
    }
    Seat& seat = seats_[e.seat];
    if (seat.userId != 0) {
        // Only the same user can take back a seat that is in the hand and disconnected. Cards,
        // money and a booked exit stay as they were; the event's money is ignored.
        const bool takesHandBack = seat.userId == e.userId && seat.playing && !seat.connected;
        if (!takesHandBack) {
            engine::log("bigtwo: seat %d is taken; user %u not seated", e.seat, e.userId);
            return;
        }
        seat.connected = true;
    } else {
        seat = Seat{};
        seat.userId = e.userId;
        seat.nickname = e.nickname;
        seat.money = e.money;
    }
    // Someone who arrives in mid-hand missed the start and deal messages, so this one packet
    // stands in for them. A newcomer has no cards and waits for the next hand.
    if (phase_ != Phase::Waiting) {
        out.messages.emplace_back(SeatSet::only(e.seat), tableStateFor(e.seat));
    }
    armStartIfReady();
}

void BigTwoGame::handle(const LeaveSeat& e, Outbox& out) {
    if (!validSeat(e.seat) || seats_[e.seat].userId == 0) {
        return;
    }
    Seat& seat = seats_[e.seat];
    if (phase_ != Phase::Waiting && seat.playing) {
        // The exit button again cancels the booking.
        seat.bookedExit = !seat.bookedExit;
        sendToAll(RoomBookExit{.userId = seat.userId, .booked = seat.bookedExit}.packet(), out);
        return;
    }
    removeSeat(e.seat, out);
}

void BigTwoGame::handle(const Disconnect& e, Outbox& out) {
    if (!validSeat(e.seat) || seats_[e.seat].userId == 0) {
        return;
    }
    Seat& seat = seats_[e.seat];
    if (phase_ != Phase::Waiting && seat.playing) {
        seat.connected = false;
        // A seat that is gone cannot report the end of its deal animation; reporting for it lets
        // the turns start once the others are ready.
        if (phase_ == Phase::Dealing) {
            handle(TurnReady{.seat = e.seat, .gameNumber = gameNumber_}, out);
        }
        return;
    }
    removeSeat(e.seat, out);
}

void BigTwoGame::removeSeat(int seat, Outbox& out) {
    const std::uint32_t userId = seats_[seat].userId;
    // Sent while the seat is still filled, so the leaver is among the receivers; clearing the seat
    // first would leave them out.
    sendToAll(RoomUserLeave{.userId = userId, .unused = 0, .bossSeat = static_cast<uint32_t>(boss_)}
                  .packet(),
              out);
    out.departed.push_back(userId);
    seats_[seat] = Seat{};
}

bool BigTwoGame::canPlay(const Seat& seat) const {
    return seat.userId != 0 && seat.connected && !seat.bookedExit &&
           seat.money >= settings_.stakePerCard;
}

void BigTwoGame::armStartIfReady() {
    // startPending_ keeps the first wait running: a third player sitting down does not push the
    // start back. The wait is not cancelled when someone leaves, so startHand counts the players
    // again.
    if (phase_ != Phase::Waiting || startPending_) {
        return;
    }
    const auto ready = std::count_if(seats_.begin(), seats_.begin() + settings_.seatCount,
                                     [this](const Seat& s) { return canPlay(s); });
    if (ready >= 2) {
        startPending_ = true;
        setDeadline(settings_.startDelay);
    }
}

// --- the hand --------------------------------------------------------------------------------

void BigTwoGame::handle(const TimerFired&, Outbox& out) {
    if (!deadline_ || now() < *deadline_) {
        return;  // an early or stale timer: the outbox arms the right one again
    }
    // Cleared before the phase acts, because the steps below set the next deadline themselves. If
    // startHand finds too few players none is set, and the table stays without a timer until a
    // later event arms the start.
    deadline_.reset();
    switch (phase_) {
        case Phase::Waiting:
            startPending_ = false;
            startHand(*rng_, out);
            break;
        case Phase::Dealing:
            startTurns(out);
            break;
        case Phase::Playing:
            timeOut(out);
            break;
        case Phase::Result:
            clearTable(out);
            break;
    }
}

void BigTwoGame::startHand(RandomSource& rng, Outbox& out) {
    std::vector<int> players;
    for (int s = 0; s < settings_.seatCount; ++s) {
        if (canPlay(seats_[s])) {
            players.push_back(s);
        }
    }
    if (players.size() < 2) {
        return;
    }
    std::array<int, kCardCount> deck{};
    std::iota(deck.begin(), deck.end(), 0);
    // Fisher-Yates shuffle: each place from the last down swaps with a random place at or below
    // it, itself included, so an even source makes all orders equally likely.
    for (int i = kCardCount - 1; i > 0; --i) {
        std::swap(deck[i], deck[rng.below(static_cast<std::uint32_t>(i + 1))]);
    }
    ++gameNumber_;
    int next = 0;
    for (int s : players) {
        Seat& seat = seats_[s];
        seat.playing = true;
        seat.ready = false;
        seat.lastPlay.clear();
        seat.hand.assign(deck.begin() + next, deck.begin() + next + kHandSize);
        next += kHandSize;
        sortByNumber(seat.hand);
    }
    // Needs the hands dealt above. The holder of the weakest card leads unless the last hand's
    // winner is playing, who is looked up by user, so a change of seat does not matter.
    boss_ = weakestCardHolder();
    for (int s : players) {
        if (seats_[s].userId == lastWinnerUser_) {
            boss_ = s;
        }
    }
    table_ = {};
    // -1 means no play lies on the table: the seat to act leads and may not pass.
    lastPlayer_ = -1;
    turn_ = -1;
    phase_ = Phase::Dealing;
    dealStarted_ = now();

    // No award events at this table: a count that never reaches its target.
    BigTwoStartRound start{.status = 0,
                           .gameNumber = gameNumber_,
                           .bossSeat = boss_,
                           .pot = 0,
                           .eventCount = 0,
                           .eventTarget = 1,
                           .eventPrize = 0};
    for (int s : players) {
        start.seats.push_back({.seat = s, .money = seats_[s].money});
    }
    sendToAll(start.packet(), out);
    // Each seat sees its own cards; everyone else's are face down.
    for (int viewer = 0; viewer < settings_.seatCount; ++viewer) {
        if (seats_[viewer].userId == 0) {
            continue;
        }
        BigTwoDealCard deal{.gameNumber = gameNumber_};
        for (int s : players) {
            BigTwoDealtHand dealt{.seat = s};
            for (int i = 0; i < kHandSize; ++i) {
                dealt.cards[i] = s == viewer ? seats_[s].hand[i] : kNoCard;
            }
            deal.hands.push_back(dealt);
        }
        out.messages.emplace_back(SeatSet::only(viewer), deal.packet());
    }
    // The table's deal animation: 0.1 s per card, 0.3 s for the last one to land.
    const auto animation = Duration(static_cast<long>(players.size()) * kHandSize * 100 + 200);
    // Four hands of 13 take 51 x 0.1 + 0.3 = 5.4 s, the same as 52 x 100 + 200 ms. This deadline
    // starts the turns if some seat never reports ready.
    setDeadline(animation + settings_.dealGrace);
}

void BigTwoGame::handle(const TurnReady& e, Outbox& out) {
    if (phase_ != Phase::Dealing || e.gameNumber != gameNumber_ || !validSeat(e.seat) ||
        !seats_[e.seat].playing) {
        return;
    }
    seats_[e.seat].ready = true;
    // Seats outside the hand and disconnected ones do not hold up the start. giveTurn then
    // replaces the deal's deadline.
    const bool allReady =
        std::all_of(seats_.begin(), seats_.begin() + settings_.seatCount,
                    [](const Seat& s) { return !s.playing || s.ready || !s.connected; });
    if (allReady) {
        startTurns(out);
    }
}

void BigTwoGame::startTurns(Outbox& out) {
    phase_ = Phase::Playing;
    giveTurn(boss_, out);
}

void BigTwoGame::giveTurn(int seat, Outbox& out) {
    turn_ = seat;
    seats_[seat].lastPlay.clear();
    sendToAll(BigTwoTurnSlot{.gameNumber = gameNumber_, .unused = 0, .seat = seat}.packet(), out);
    // The grace lies beyond the time shown to players; tableStateFor takes it off again.
    setDeadline(settings_.turnTime + settings_.turnGrace);
}

void BigTwoGame::handle(const PlayCards& e, Outbox& out) {
    if (e.cards.empty()) {
        handle(PassTurn{.seat = e.seat, .gameNumber = e.gameNumber}, out);
        return;
    }
    if (phase_ != Phase::Playing || e.gameNumber != gameNumber_ || e.seat != turn_) {
        refuse(e.seat, "not the seat's turn", out);
        return;
    }
    const std::vector<int>& hand = seats_[e.seat].hand;
    // Checked before the rules, so canDownCard is never asked about a card the seat does not hold.
    const bool held = std::all_of(e.cards.begin(), e.cards.end(), [&](int code) {
        return std::find(hand.begin(), hand.end(), code) != hand.end();
    });
    if (!held) {
        refuse(e.seat, "cards not held", out);
        return;
    }
    if (!canDownCard(e.cards, table_)) {
        refuse(e.seat, "does not beat the table", out);
        return;
    }
    play(e.seat, e.cards, out);
}

void BigTwoGame::handle(const PassTurn& e, Outbox& out) {
    if (phase_ != Phase::Playing || e.gameNumber != gameNumber_ || e.seat != turn_) {
        refuse(e.seat, "not the seat's turn", out);
        return;
    }
    if (lastPlayer_ < 0) {
        refuse(e.seat, "the leader may not pass", out);
        return;
    }
    pass(e.seat, out);
}

void BigTwoGame::play(int seat, const std::vector<int>& cards, Outbox& out) {
    Seat& s = seats_[seat];
    for (int code : cards) {
        s.hand.erase(std::find(s.hand.begin(), s.hand.end(), code));
    }
    s.lastPlay = cards;
    // table_ and lastPlayer_ are set before the turn moves on, since advanceTurn compares the next
    // seat with lastPlayer_. An emptied hand ends the hand at once, and no further turn is given.
    table_ = evaluateBigTwoPlay(cards);
    lastPlayer_ = seat;
    sendToAll(
        BigTwoDownCard{.gameNumber = gameNumber_, .seat = seat, .cards = wireCards(cards)}.packet(),
        out);
    if (s.hand.empty()) {
        endHand(seat, out);
        return;
    }
    advanceTurn(out);
}

void BigTwoGame::pass(int seat, Outbox& out) {
    sendToAll(BigTwoDownCard{.gameNumber = gameNumber_, .seat = seat, .cards = {}}.packet(), out);
    advanceTurn(out);
}

void BigTwoGame::advanceTurn(Outbox& out) {
    // If seat 0 plays and seats 1 and 2 pass, the seat after 2 is 0 again, so the trick is over.
    // Straight after a play this cannot happen, because a hand has at least two playing seats.
    const int next = nextPlayingSeat(turn_);
    if (next != lastPlayer_) {
        giveTurn(next, out);
        return;
    }
    // Everyone else passed: the trick goes to its last player, who leads the next one.
    boss_ = lastPlayer_;
    table_ = {};
    lastPlayer_ = -1;
    for (Seat& s : seats_) {
        s.lastPlay.clear();
    }
    sendToAll(BigTwoChangeBoss{.gameNumber = gameNumber_, .bossSeat = boss_}.packet(), out);
    giveTurn(boss_, out);
}

void BigTwoGame::timeOut(Outbox& out) {
    const int seat = turn_;
    if (lastPlayer_ >= 0) {
        pass(seat, out);
        return;
    }
    // Leading: the weakest card, which any empty table takes.
    const std::vector<int>& hand = seats_[seat].hand;
    const int weakest = *std::min_element(hand.begin(), hand.end(), [](int a, int b) {
        return bigTwoCardStrength(a) < bigTwoCardStrength(b);
    });
    play(seat, {weakest}, out);
}

void BigTwoGame::takeAbsentTurns(Outbox& out) {
    // Ends even if all seats are gone: a following seat passes, a leader sheds one card, and the
    // hand that empties moves the phase to Result.
    while (phase_ == Phase::Playing && !seats_[turn_].connected) {
        timeOut(out);
    }
}

void BigTwoGame::endHand(int winner, Outbox& out) {
    phase_ = Phase::Result;
    turn_ = -1;
    ++handsPlayed_;
    Seat& w = seats_[winner];
    lastWinnerUser_ = w.userId;

    BigTwoOpenHands open{.gameNumber = gameNumber_};
    BigTwoResult result{.gameNumber = gameNumber_,
                        .nextBossSeat = winner,
                        .winnerSeat = winner,
                        .winnerNickname = w.nickname};
    std::int64_t won = 0;
    for (int s = 0; s < settings_.seatCount; ++s) {
        Seat& loser = seats_[s];
        if (!loser.playing) {
            continue;
        }
        // The winner is listed too, with no cards left. Disconnected losers are still playing and
        // pay as well.
        open.hands.push_back({.seat = s, .cards = wireCards(loser.hand)});
        if (s == winner) {
            continue;
        }
        const std::int64_t loss =
            lossFor(settings_.stakePerCard, loser.hand.size(), bigTwoLossMultiplier(loser.hand));
        // A loser pays at most the money on the seat: a loss of 2000 with 1500 left pays 1500.
        // With nothing to pay no transfer is made, but the loser is still listed, with 0.
        const std::int64_t paid = std::min(loss, std::max<std::int64_t>(loser.money, 0));
        if (paid > 0) {
            out.money.push_back({.from = LedgerAccount::player(loser.userId, settings_.balanceKind),
                                 .to = LedgerAccount::player(w.userId, settings_.balanceKind),
                                 .amount = paid,
                                 .reason = kHandReason});
            loser.money -= paid;
            won += paid;
        }
        result.losers.push_back(
            {.seat = s, .nickname = loser.nickname, .money = loser.money, .amount = paid});
    }
    w.money += won;
    result.winnerMoney = w.money;
    result.winnerAmount = won;
    sendToAll(open.packet(), out);
    sendToAll(result.packet(), out);
    setDeadline(settings_.resultPause);
}

void BigTwoGame::clearTable(Outbox& out) {
    // Goes out before seats are removed, so those about to leave receive it.
    sendToAll(BigTwoEndRound{}.packet(), out);
    phase_ = Phase::Waiting;
    table_ = {};
    lastPlayer_ = -1;
    for (int s = 0; s < settings_.seatCount; ++s) {
        Seat& seat = seats_[s];
        seat.playing = false;
        seat.hand.clear();
        seat.lastPlay.clear();
        // Exits put off during the hand happen now; a seat taken back after a disconnect counts as
        // connected and stays.
        if (seat.userId != 0 && (seat.bookedExit || !seat.connected)) {
            removeSeat(s, out);
        }
    }
    armStartIfReady();
}

void BigTwoGame::refuse(int seat, const char* why, Outbox& out) {
    engine::log("bigtwo: game %d, seat %d: play refused (%s)", gameNumber_, seat, why);
    out.refused = why;
    // The deadline is left alone, so a refused play gains no time.
    if (phase_ == Phase::Playing && seat == turn_) {
        // The table hid its buttons when it sent the play; the turn is still the seat's.
        out.messages.emplace_back(
            SeatSet::only(seat),
            BigTwoTurnSlot{.gameNumber = gameNumber_, .unused = 0, .seat = seat}.packet());
    }
}

// --- helpers ---------------------------------------------------------------------------------

int BigTwoGame::nextPlayingSeat(int after) const {
    // Counting up to seatCount tries the starting seat last: with four seats and after 3 the order
    // is 0, 1, 2, 3.
    for (int i = 1; i <= settings_.seatCount; ++i) {
        const int s = (after + i) % settings_.seatCount;
        if (seats_[s].playing) {
            return s;
        }
    }
    return after;
}

int BigTwoGame::weakestCardHolder() const {
    int holder = 0;
    int weakest = std::numeric_limits<int>::max();
    for (int s = 0; s < settings_.seatCount; ++s) {
        if (!seats_[s].playing) {
            continue;
        }
        for (int code : seats_[s].hand) {
            if (bigTwoCardStrength(code) < weakest) {
                weakest = bigTwoCardStrength(code);
                holder = s;
            }
        }
    }
    return holder;
}

SeatSet BigTwoGame::allSeats() const {
    // One bit per filled seat, playing or not: seats 0 and 2 give 1 + 4 = 5.
    std::uint8_t bits = 0;
    for (int s = 0; s < settings_.seatCount; ++s) {
        if (seats_[s].userId != 0) {
            bits |= static_cast<std::uint8_t>(1u << s);
        }
    }
    return SeatSet::of(bits);
}

void BigTwoGame::sendToAll(CPacket packet, Outbox& out) const {
    const SeatSet to = allSeats();
    if (!to.empty()) {
        out.messages.emplace_back(to, std::move(packet));
    }
}

CPacket BigTwoGame::tableStateFor(int viewer) const {
    BigTwoTableState state{.turnSeat = phase_ == Phase::Playing ? turn_ : boss_,
                           .eventCount = 0,
                           .eventTarget = 1,
                           .unused = 0};
    for (int s = 0; s < settings_.seatCount; ++s) {
        const Seat& seat = seats_[s];
        if (!seat.playing) {
            continue;
        }
        state.players.push_back(
            {.seat = s,
             .hand = s == viewer ? wireCards(seat.hand) : hiddenCards(seat.hand.size()),
             .played = wireCards(seat.lastPlay)});
    }
    using Seconds = std::chrono::duration<float>;
    switch (phase_) {
        case Phase::Dealing:
            // Minus the time since the deal began: the table places the cards already dealt.
            state.timeValue = -Seconds(now() - dealStarted_).count();
            state.state = OP_SC_ROOM_DEAL_CARD;
            break;
        case Phase::Playing: {
            // The time without the grace: with a 20 s turn and 2 s of grace, 5 s in, the deadline
            // is 17 s off and 15 s are shown. Inside the grace the clamp shows 0.
            const auto left = *deadline_ - settings_.turnGrace - now();
            state.timeValue =
                std::clamp(Seconds(left).count(), 0.0f, Seconds(settings_.turnTime).count());
            state.state = OP_SC_ROOM_TURN_SLOT;
            state.stateSeat = turn_;
            break;
        }
        default:
            state.state = OP_SC_ROOM_OPEN_HANDS;
            for (int s = 0; s < settings_.seatCount; ++s) {
                if (seats_[s].playing) {
                    state.openHands.push_back({.seat = s, .cards = wireCards(seats_[s].hand)});
                }
            }
            break;
    }
    return state.packet();
}

void BigTwoGame::setDeadline(Duration fromNow) {
    deadline_ = now() + fromNow;
}

void BigTwoGame::fillTimer(Outbox& out) const {
    if (!deadline_) {
        return;
    }
    // Rounded up: a timer cut short would arrive before the deadline and TimerFired would turn it
    // away. A deadline already past asks for a wait of 0.
    const auto left = std::chrono::ceil<Duration>(*deadline_ - now());
    out.nextTimer = std::max(left, Duration(0));
}

}  // namespace pelora::server::bigtwo
