// The Hold'em bot: its equity estimate, its answers built only from the messages of its seat,
// and a long seeded bot-only simulation against the real dealer, checked from the messages the
// table sends: chips conserved to the chip, no stack below zero, every pot to a hand that wins.

#include "server/bots/holdem_bot.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "rules/hand_strength.h"
#include "server/bots/equity.h"
#include "server/testing/holdem_bot_table.h"
#include "server/testing/holdem_table.h"

namespace pelora::server::bots {
namespace {

using testing::card;

TEST(HoldemBotEquity, KnownHandsComeOutNearTheirOdds) {
    SeededRandomSource random(11);
    const std::array<uint8_t, 2> aces{card(12, 0), card(12, 1)};
    const std::array<uint8_t, 2> sevenDeuce{card(5, 0), card(0, 1)};
    // Pocket aces win about 85% heads-up before the flop, seven-deuce off suit about 35%.
    EXPECT_NEAR(estimateEquity(aces, {}, 1, 4000, random), 0.85, 0.03);
    EXPECT_NEAR(estimateEquity(sevenDeuce, {}, 1, 4000, random), 0.35, 0.03);
    // Against more players the same aces win less often.
    EXPECT_LT(estimateEquity(aces, {}, 5, 2000, random), 0.6);
    // A royal flush made on the river cannot lose.
    const std::array<uint8_t, 5> board{card(10, 3), card(9, 3), card(8, 3), card(0, 1), card(1, 2)};
    const std::array<uint8_t, 2> royal{card(12, 3), card(11, 3)};
    EXPECT_DOUBLE_EQ(estimateEquity(royal, board, 8, 200, random), 1.0);
}

// Messages as the dealer sends them to seat 4 of a heads-up hand against seat 1.
struct BotAtSeatFour {
    HoldemBot bot{
        4, HoldemBotSettings{.thinkTime = std::chrono::milliseconds(700), .equitySamples = 300}};
    SeededRandomSource random{5};

    std::optional<BotReply> send(const CPacket& packet) { return bot.onMessage(packet, random); }

    void startHand(std::array<int32_t, 2> pocket) {
        send(HoldemRoomStake{.stake = 100}.packet());
        send(RoomStartRound{.gameNumber = 9, .bossSeat = 4, .seats = {{1, 10'000}, {4, 10'000}}}
                 .packet());
        send(HoldemBet{9, 4, kHoldemSmallBlind, 9'950, 50, 50, 50}.packet());
        send(HoldemBet{9, 1, kHoldemBigBlind, 9'900, 100, 150, 100}.packet());
        send(HoldemDealCard{9, {{1, 52, 52}, {4, pocket[0], pocket[1]}}}.packet());
    }
};

TEST(HoldemBot, AnswersOnlyItsOwnTurnOfTheHandItWasDealtInto) {
    BotAtSeatFour b;
    b.startHand({card(12, 0), card(12, 1)});
    EXPECT_FALSE(b.send(HoldemTurn{9, 4, 1}.packet())) << "not its turn";
    EXPECT_FALSE(b.send(HoldemTurn{8, 4, 4}.packet())) << "an earlier hand";
    const auto reply = b.send(HoldemTurn{9, 4, 4}.packet());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->thinkTime, std::chrono::milliseconds(700));
    EXPECT_EQ(reply->request.gameNumber, 9);
    EXPECT_EQ(reply->request.seat, 4);
    // Aces facing the big blind raise, by at least the minimum (to 200: 150 more).
    EXPECT_EQ(reply->request.action, kHoldemRaise);
    EXPECT_GE(reply->request.amount, 150);
    EXPECT_LE(reply->request.amount, 9'950);
    // A bot that was not dealt in never answers.
    HoldemBot watcher(6, HoldemBotSettings{.equitySamples = 10});
    SeededRandomSource random(1);
    watcher.onMessage(RoomStartRound{.gameNumber = 9, .seats = {{1, 10'000}, {4, 10'000}}}.packet(),
                      random);
    EXPECT_FALSE(watcher.onMessage(HoldemTurn{9, 4, 6}.packet(), random));
}

TEST(HoldemBot, WeighsItsHandAgainstThePotOdds) {
    // Seven-deuce facing an all-in of 9,900 more into a pot of 10,050 folds.
    BotAtSeatFour weak;
    weak.startHand({card(5, 0), card(0, 1)});
    weak.send(HoldemBet{9, 1, kHoldemAllIn, 0, 10'000, 10'050, 10'000}.packet());
    const auto fold = weak.send(HoldemTurn{9, 4, 4}.packet());
    ASSERT_TRUE(fold);
    EXPECT_EQ(fold->request.action, kHoldemFold);

    // Aces facing the same all-in call it: a raise is pointless with nobody left to bet, and
    // the call is capped at the bot's stack.
    BotAtSeatFour strong;
    strong.startHand({card(12, 0), card(12, 1)});
    strong.send(HoldemBet{9, 1, kHoldemAllIn, 0, 10'000, 10'050, 10'000}.packet());
    const auto call = strong.send(HoldemTurn{9, 4, 4}.packet());
    ASSERT_TRUE(call);
    EXPECT_EQ(call->request.action, kHoldemCall);
    EXPECT_EQ(call->request.amount, 9'950);
}

// What the watchers of the table were told about one hand, read back with the message structs.
struct HandRecord {
    std::set<int> dealt;
    std::set<int> folded;
    std::map<int, int64_t> contributed;
    std::map<int, int64_t> streetBet;
    std::vector<uint8_t> board;
    std::map<int, std::array<uint8_t, 2>> shown;
};

template <class M>
std::optional<M> decode(const CPacket& packet) {
    CPacket copy = packet;
    copy.seekRead(0);
    return M::read(copy);
}

void recordShown(HandRecord& hand, const std::vector<HoldemPocketCards>& pockets) {
    for (const HoldemPocketCards& p : pockets) {
        hand.shown[p.seat] = {static_cast<uint8_t>(p.card1), static_cast<uint8_t>(p.card2)};
    }
}

// The result against the hands: an uncontested pot goes to the one player left; at a showdown
// the best hand always wins a share, nobody out of the hand wins, and a winner's hand is at
// least as good as every contender who put in as much as he did (those reached every pot he
// could win).
void checkResult(const HandRecord& hand, const HoldemResult& result, int& showdowns) {
    std::vector<int> contenders;
    for (int seat : hand.dealt) {
        if (!hand.folded.contains(seat)) {
            contenders.push_back(seat);
        }
    }
    std::set<int> winners;
    for (const HoldemWinnerRecord& w : result.winners) {
        winners.insert(w.record.seat);
        EXPECT_TRUE(std::find(contenders.begin(), contenders.end(), w.record.seat) !=
                    contenders.end())
            << "seat " << w.record.seat << " won without being in the hand";
    }
    if (contenders.size() == 1) {
        EXPECT_EQ(winners, std::set<int>{contenders[0]});
        return;
    }
    ++showdowns;
    ASSERT_EQ(hand.board.size(), 5u);
    std::map<int, HandStrength> strength;
    HandStrength best = 0;
    for (int seat : contenders) {
        ASSERT_TRUE(hand.shown.contains(seat)) << "a contender's hand was not opened";
        std::array<uint8_t, 7> cards{};
        std::copy(hand.board.begin(), hand.board.end(), cards.begin());
        cards[5] = hand.shown.at(seat)[0];
        cards[6] = hand.shown.at(seat)[1];
        strength[seat] = evaluateStrength(cards);
        best = std::max(best, strength[seat]);
    }
    for (int seat : contenders) {
        if (strength[seat] == best) {
            EXPECT_TRUE(winners.contains(seat)) << "the best hand at seat " << seat << " lost";
        }
    }
    for (int w : winners) {
        for (int c : contenders) {
            if (hand.contributed.at(c) >= hand.contributed.at(w)) {
                EXPECT_GE(strength[w], strength[c]) << "seat " << w << " beat a better hand";
            }
        }
    }
}

TEST(HoldemBotSimulation, ThousandsOfBotHandsConserveEveryChipAndPayTheRealWinners) {
    testing::HoldemBotTable table(
        9, 2'000'000, 2026,
        HoldemBotSettings{.thinkTime = std::chrono::milliseconds(0), .equitySamples = 6});
    HandRecord hand;
    int results = 0;
    int showdowns = 0;
    int64_t transfersIn = 0;
    int64_t transfersOut = 0;
    const auto observe = [&](const holdem::Event&, const games::Outbox& out) {
        for (const games::Transfer& t : out.money) {
            ASSERT_GT(t.amount, 0);
            (t.to.kind == games::ChipAccount::Kind::Table ? transfersIn : transfersOut) += t.amount;
        }
        for (const auto& [to, packet] : out.messages) {
            if (!to.watchers) {
                continue;
            }
            switch (packet.opcode()) {
                case OP_SC_ROOM_START_ROUND: {
                    hand = {};
                    const auto start = decode<RoomStartRound>(packet);
                    ASSERT_TRUE(start);
                    for (const RoundSeatMoney& s : start->seats) {
                        hand.dealt.insert(s.seat);
                        hand.contributed[s.seat] = 0;
                        hand.streetBet[s.seat] = 0;
                    }
                    break;
                }
                case OP_SC_HOLDEM_BET: {
                    const auto bet = decode<HoldemBet>(packet);
                    ASSERT_TRUE(bet);
                    ASSERT_GE(bet->money, 0);
                    hand.contributed[bet->seat] += bet->bet - hand.streetBet[bet->seat];
                    hand.streetBet[bet->seat] = bet->bet;
                    if (bet->action == kHoldemFold) {
                        hand.folded.insert(bet->seat);
                    }
                    break;
                }
                case OP_SC_HOLDEM_BET_ROUND_END:
                    for (auto& [seat, bet] : hand.streetBet) {
                        bet = 0;
                    }
                    break;
                case OP_SC_ROOM_DOWN_CARD: {
                    const auto down = decode<HoldemDownCard>(packet);
                    ASSERT_TRUE(down);
                    for (int32_t c : down->cards) {
                        hand.board.push_back(static_cast<uint8_t>(c));
                    }
                    break;
                }
                case OP_SC_HOLDEM_SHOWDOWN: {
                    const auto showdown = decode<HoldemShowdown>(packet);
                    ASSERT_TRUE(showdown);
                    recordShown(hand, showdown->pockets);
                    break;
                }
                case OP_SC_ROOM_OPEN_HANDS: {
                    const auto open = decode<HoldemOpenHands>(packet);
                    ASSERT_TRUE(open);
                    recordShown(hand, open->pockets);
                    break;
                }
                case OP_SC_ROOM_RESULT: {
                    const auto result = decode<HoldemResult>(packet);
                    ASSERT_TRUE(result);
                    checkResult(hand, *result, showdowns);
                    ++results;
                    break;
                }
                default:
                    break;
            }
        }
        // The table's account holds every stack and the pot, to the chip, after every event.
        ASSERT_EQ(table.tableAccount(), table.chipsAtTable());
        ASSERT_EQ(transfersIn - transfersOut, table.chipsAtTable());
        for (int seat = 0; seat < 9; ++seat) {
            ASSERT_GE(table.game().seat(seat).stack, 0);
        }
    };
    constexpr int kHands = 3000;
    ASSERT_TRUE(table.play(kHands, observe));
    EXPECT_EQ(results, kHands);
    // The bots play by the dealer's rules from what they see: nothing they sent was refused.
    EXPECT_EQ(table.refusals(), 0) << (table.refusalTexts().empty() ? "" : table.refusalTexts()[0]);
    // The simulation exercised showdowns, not only folds.
    EXPECT_GT(showdowns, kHands / 10);
}

}  // namespace
}  // namespace pelora::server::bots
