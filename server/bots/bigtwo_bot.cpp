#include "server/bots/bigtwo_bot.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "net/messages/bigtwo_messages.h"
#include "net/opcodes.h"
#include "rules/card.h"
#include "rules/hand_evaluation.h"

namespace pelora::server::bots {

namespace {

using Cards = std::vector<int>;

// A cost above this is not worth paying while nobody is close to going out: the bot passes.
constexpr int kPassAbove = 60;
constexpr int kEndgameCards = 3;

bool isTwo(int code) {
    return getCardRank(code) == 0;
}

// How many cards of each rank the hand holds.
std::array<int, kRankCount> rankCounts(const Cards& hand) {
    std::array<int, kRankCount> counts{};
    for (int code : hand) {
        ++counts[getCardRank(code)];
    }
    return counts;
}

// What playing these cards costs the hand: their strength, plus the twos and bombs it gives up
// and the pairs and triples it breaks.
int costOf(const Cards& play, const Cards& hand, int jokbo) {
    const auto counts = rankCounts(hand);
    std::array<int, kRankCount> used{};
    int cost = 0;
    for (int code : play) {
        cost += bigTwoCardStrength(code) / 4;
        ++used[getCardRank(code)];
        if (isTwo(code)) {
            cost += 60;  // held for the end: above what the bot pays while nobody is close
        }
    }
    for (int rank = 0; rank < kRankCount; ++rank) {
        if (used[rank] > 0 && used[rank] < counts[rank]) {
            cost += 25;  // leaves part of a pair or triple behind
        }
    }
    if (jokbo >= kHandFourCard) {
        cost += 40;
    }
    // Five cards at once shed the most: a little cheaper per card.
    return cost - static_cast<int>(play.size()) * 3;
}

void forEachCombination(const Cards& hand, std::size_t k, Cards& current, std::size_t from,
                        const auto& visit) {
    if (current.size() == k) {
        visit(current);
        return;
    }
    for (std::size_t i = from; i + (k - current.size()) <= hand.size(); ++i) {
        current.push_back(hand[i]);
        forEachCombination(hand, k, current, i + 1, visit);
        current.pop_back();
    }
}

// Whether five cards can make a five-card hand at all: one suit, five ranks in a row (the ace
// low or high), or only two ranks (full house, four of a kind). Most five-card subsets of a
// hand are none of these, and this costs no evaluation.
bool mayMakeFiveCardHand(const Cards& five) {
    unsigned suits = 0;
    unsigned ranks = 0;
    for (int code : five) {
        suits |= 1u << getCardSuit(code);
        ranks |= 1u << getCardRank(code);
    }
    if (std::popcount(suits) == 1 || std::popcount(ranks) == 2) {
        return true;
    }
    if (std::popcount(ranks) != 5) {
        return false;
    }
    const unsigned aceLow = (ranks & (1u << kRankAce)) != 0 ? ((ranks << 1) & 0x1FFFu) | 1u : ranks;
    const auto inRow = [](unsigned set) { return set >> std::countr_zero(set) == 0x1Fu; };
    return inRow(ranks) || inRow(aceLow);
}

// Every legal play of k cards from the hand that the table takes. Singles, pairs and triples
// are sets of one rank, so only those are tried; five-card hands are tried whole.
template <class Visit>
void forEachPlay(const Cards& hand, std::size_t k, const BigTwoTable& table, const Visit& visit) {
    Cards current;
    if (k == 5) {
        forEachCombination(hand, 5, current, 0, [&](const Cards& c) {
            if (mayMakeFiveCardHand(c) && canDownCard(c, table)) {
                visit(c);
            }
        });
        return;
    }
    for (int rank = 0; rank < kRankCount; ++rank) {
        Cards ofRank;
        for (int code : hand) {
            if (getCardRank(code) == rank) {
                ofRank.push_back(code);
            }
        }
        if (ofRank.size() < k) {
            continue;
        }
        forEachCombination(ofRank, k, current, 0, [&](const Cards& c) {
            if (canDownCard(c, table)) {
                visit(c);
            }
        });
    }
}

std::size_t cardsToBeat(int jokbo) {
    switch (jokbo) {
        case kHandHighCard:
            return 1;
        case kHandOnePair:
            return 2;
        case kHandTriple:
            return 3;
        default:
            return 5;
    }
}

int weakestOf(const Cards& hand) {
    return *std::min_element(hand.begin(), hand.end(), [](int a, int b) {
        return bigTwoCardStrength(a) < bigTwoCardStrength(b);
    });
}

struct Choice {
    Cards cards;
    int cost = std::numeric_limits<int>::max();
};

void consider(Choice& best, const Cards& play, const Cards& hand) {
    const int jokbo = evaluateBigTwoPlay(play).jokbo;
    const int cost = costOf(play, hand, jokbo);
    if (cost < best.cost) {
        best = {play, cost};
    }
}

Cards chooseLead(const Cards& hand, bool endgame) {
    if (evaluateBigTwoPlay(hand).jokbo >= 0) {
        return hand;  // the whole hand goes out at once
    }
    const int weakest = weakestOf(hand);
    const BigTwoTable empty;
    // The largest combination that holds the weakest card and costs no twos, five cards first.
    for (std::size_t k : {5u, 3u, 2u}) {
        Choice best;
        forEachPlay(hand, k, empty, [&](const Cards& c) {
            const bool holdsWeakest = std::find(c.begin(), c.end(), weakest) != c.end();
            const bool spendsTwo = std::any_of(c.begin(), c.end(), isTwo);
            if (holdsWeakest && (!spendsTwo || endgame)) {
                consider(best, c, hand);
            }
        });
        if (!best.cards.empty()) {
            return best.cards;
        }
    }
    return {weakest};
}

}  // namespace

BigTwoBot::BigTwoBot(int seat, std::chrono::milliseconds thinkTime, const Clock& clock)
    : seat_(seat), thinkTime_(thinkTime), clock_(clock) {}

std::vector<int> BigTwoBot::choosePlay(const std::vector<int>& hand, const BigTwoTable& table,
                                       int fewestOpponentCards) {
    if (hand.empty()) {
        return {};
    }
    const bool endgame = fewestOpponentCards <= kEndgameCards || hand.size() <= 4;
    if (table.jokbo < 0) {
        return chooseLead(hand, endgame);
    }
    Choice best;
    forEachPlay(hand, cardsToBeat(table.jokbo), table, [&](const Cards& c) {
        if (c.size() == hand.size()) {
            best = {c, std::numeric_limits<int>::min()};  // going out beats everything
        } else if (best.cost != std::numeric_limits<int>::min()) {
            consider(best, c, hand);
        }
    });
    if (best.cards.empty()) {
        return {};
    }
    if (!endgame && best.cost > kPassAbove) {
        return {};
    }
    return best.cards;
}

void BigTwoBot::receive(const CPacket& message) {
    CPacket in = message;
    in.seekRead(0);
    switch (in.opcode()) {
        case OP_SC_ROOM_START_ROUND:
            if (const auto m = BigTwoStartRound::read(in); m && m->status == 0) {
                gameNumber_ = m->gameNumber;
                playing_.fill(false);
                cardCounts_.fill(0);
                for (const BigTwoRoundSeat& s : m->seats) {
                    playing_[s.seat] = true;
                    cardCounts_[s.seat] = 13;
                }
                hand_.clear();
                table_ = {};
                answer_.reset();
                awaitingVerdict_ = false;
            }
            break;
        case OP_SC_ROOM_DEAL_CARD:
            if (const auto m = BigTwoDealCard::read(in)) {
                gameNumber_ = m->gameNumber;
                for (const BigTwoDealtHand& h : m->hands) {
                    if (h.seat == seat_) {
                        hand_.assign(h.cards.begin(), h.cards.end());
                    }
                }
                if (playing_[seat_]) {
                    schedule(BigTwoTurnReady{.gameNumber = gameNumber_, .seat = seat_}.packet());
                }
            }
            break;
        case OP_SC_ROOM_TURN_SLOT:
            if (const auto m = BigTwoTurnSlot::read(in)) {
                gameNumber_ = m->gameNumber;
                onTurn(m->seat);
            }
            break;
        case OP_SC_ROOM_DOWN_CARD:
            if (const auto m = BigTwoDownCard::read(in)) {
                if (m->seat == seat_) {
                    awaitingVerdict_ = false;
                }
                if (m->cards.empty()) {
                    break;
                }
                const Cards played(m->cards.begin(), m->cards.end());
                table_ = evaluateBigTwoPlay(played);
                cardCounts_[m->seat] =
                    std::max(0, cardCounts_[m->seat] - static_cast<int>(played.size()));
                if (m->seat == seat_) {
                    for (int code : played) {
                        const auto at = std::find(hand_.begin(), hand_.end(), code);
                        if (at != hand_.end()) {
                            hand_.erase(at);
                        }
                    }
                }
            }
            break;
        case OP_SC_ROOM_CHANGE_BOSS:
            if (BigTwoChangeBoss::read(in)) {
                table_ = {};
            }
            break;
        case OP_SC_ROOM_RESULT:
        case OP_SC_ROOM_END_ROUND:
            answer_.reset();
            playing_.fill(false);
            break;
        case OP_SC_ROOM_TABLE_STATE:
            if (const auto m = BigTwoTableState::read(in)) {
                playing_.fill(false);
                for (const BigTwoStatePlayer& p : m->players) {
                    playing_[p.seat] = true;
                    cardCounts_[p.seat] = static_cast<int>(p.hand.size());
                    if (p.seat == seat_) {
                        hand_.assign(p.hand.begin(), p.hand.end());
                    }
                }
                // The table's combination is not in the message; the bot learns it from the
                // next play, and meanwhile plays as if leading (a refused play costs a retry).
                table_ = {};
                if (m->state == OP_SC_ROOM_TURN_SLOT) {
                    onTurn(m->stateSeat);
                }
            }
            break;
        default:
            break;
    }
}

void BigTwoBot::onTurn(int seat) {
    if (seat != seat_ || !playing_[seat_]) {
        return;
    }
    if (hand_.empty()) {
        return;
    }
    Cards play;
    if (awaitingVerdict_) {
        // The turn came back without our play on the table: it was refused, so the table is
        // not what the bot thinks. A pass is right when following, the weakest card when
        // leading; try the other one.
        play = lastWasPass_ ? Cards{weakestOf(hand_)} : Cards{};
    } else {
        play = choosePlay(hand_, table_, fewestOpponentCards());
    }
    awaitingVerdict_ = true;
    lastWasPass_ = play.empty();
    schedule(BigTwoDownCardRequest{
        .gameNumber = gameNumber_, .seat = seat_, .cards = {play.begin(), play.end()}}
                 .packet());
}

int BigTwoBot::fewestOpponentCards() const {
    int fewest = 13;
    for (int s = 0; s < 4; ++s) {
        if (s != seat_ && playing_[s]) {
            fewest = std::min(fewest, cardCounts_[s]);
        }
    }
    return fewest;
}

void BigTwoBot::schedule(CPacket answer) {
    answer_ = std::move(answer);
    due_ = clock_.monotonicTime() + thinkTime_;
}

std::optional<std::chrono::steady_clock::time_point> BigTwoBot::answerDue() const {
    if (!answer_) {
        return std::nullopt;
    }
    return due_;
}

std::optional<CPacket> BigTwoBot::takeAnswer() {
    if (!answer_ || clock_.monotonicTime() < due_) {
        return std::nullopt;
    }
    std::optional<CPacket> out = std::move(answer_);
    answer_.reset();
    return out;
}

}  // namespace pelora::server::bots
