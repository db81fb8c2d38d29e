#include "server/room/bigtwo_table_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/testing/log_capture.h"
#include "net/messages/bigtwo_messages.h"
#include "net/messages/game_kinds.h"
#include "rules/bigtwo_rules.h"
#include "rules/card.h"
#include "server/bots/bigtwo_bot.h"
#include "server/logon_proof.h"
#include "server/testing/bigtwo_service_rig.h"
#include "server/testing/lobby_fixture.h"

namespace pelora::server {
namespace {

using namespace std::chrono_literals;
using testing::TestPlayer;

constexpr std::int64_t kStartMoney = 1'000'000'000'000;
constexpr std::int64_t kStake = 100'000;  // Big Two, level 0
constexpr std::int64_t kBotMoney = 100 * kStake;
constexpr int kWeakestCard = 1 * 4 + 3;  // the three of suit 3

// Thread checks make every bot decision many times slower; shorter runs find what they look
// for.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadChecks = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadChecks = true;
#else
constexpr bool kThreadChecks = false;
#endif
#else
constexpr bool kThreadChecks = false;
#endif
constexpr int kHandsOverTheConnection = kThreadChecks ? 40 : 200;
constexpr int kLongRunRounds = kThreadChecks ? 2 : 20;

// The next message of kind M that `wanted` accepts; the messages before it are skipped and,
// when `hear` is given, shown to it.
template <class M>
std::optional<M> skipTo(const TestPlayer& player, const std::function<bool(const M&)>& wanted = {},
                        const std::function<void(const CPacket&)>& hear = {}) {
    for (int read = 0; read < 200'000; ++read) {
        auto packet = player.client->receive();
        if (!packet) {
            ADD_FAILURE() << "no opcode " << M::kOpcode << " came";
            return std::nullopt;
        }
        if (hear) {
            hear(*packet);
            packet->seekRead(0);
        }
        if (packet->opcode() != M::kOpcode) {
            continue;
        }
        auto message = M::read(*packet);
        EXPECT_TRUE(message) << "opcode " << M::kOpcode << " does not read";
        if (message && (!wanted || wanted(*message))) {
            return message;
        }
    }
    ADD_FAILURE() << "opcode " << M::kOpcode << " never came";
    return std::nullopt;
}

// A person at the table who plays like a bot: the test's side of the connection shows every
// message to a bot brain and sends its answers as the table would.
class BotHands {
public:
    BotHands(const TestPlayer& player, int seat)
        : player_(player), brain_(seat, 0ms, systemClock()) {}

    void hear(const CPacket& packet) {
        brain_.receive(packet);
        answer();
    }
    // What the brain has to say, if anything.
    void answer() {
        if (auto answer = brain_.takeAnswer()) {
            player_.send(*answer);
        }
    }
    // Plays until the hand's result comes; the result.
    std::optional<BigTwoResult> playHand() {
        return skipTo<BigTwoResult>(player_, {}, [this](const CPacket& p) { hear(p); });
    }
    bots::BigTwoBot& brain() { return brain_; }

private:
    const TestPlayer& player_;
    bots::BigTwoBot brain_;
};

class BigTwoTableServiceTest : public testing::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // A hand is one transaction: on a disk its syncs would take most of a long run's time,
        // so the database lives on a memory file system when the machine has one.
        if (std::filesystem::is_directory("/dev/shm")) {
            memoryDir_.emplace("/dev/shm");
            config_.databasePath = memoryDir_->path() / "accounts.db";
        }
        random_.emplace(20261224);
        config_.tables.bigTwoDealer = true;
        auto& bigTwo = config_.tables.bigTwo;
        bigTwo.startDelay = 5ms;
        bigTwo.resultPause = 5ms;
        config_.tables.botsPerTable = 3;
        config_.tables.botWait = 0ms;
        config_.tables.botThinkTime = 0ms;
        for (const char* id : {"alice1", "bobby1"}) {
            addAccount(id, std::string(id) + "-nick", kPassword);
            setBalance(userIdOf(id), BalanceKind::Money, kStartMoney);
        }
    }

    // A Big Two table of stake 0 in the money channel: the room id.
    std::uint32_t makeTable(const TestPlayer& maker, std::uint16_t seats = 4) {
        enterLobby(maker, kGameBigTwo, kChannelMoney);
        MakeRoomRequest request;
        request.maxPlayers = seats;
        request.stakeIndex = 0;
        maker.send(request.packet());
        const auto made = maker.next<MakeRoomReply>();
        EXPECT_TRUE(made && made->result == 0);
        const auto users = maker.next<RoomUserList>();
        EXPECT_TRUE(users && users->users.size() == 1);
        return made ? made->roomNumber : 0;
    }

    void join(const TestPlayer& player, std::uint32_t roomId) {
        enterLobby(player, kGameBigTwo, kChannelMoney);
        JoinRoomRequest request;
        request.roomId = roomId;
        player.send(request.packet());
    }

    std::int64_t balance(const LedgerAccount& account) {
        auto store = AccountStore::open(config_.databasePath);
        return store->ledger().balance(account).value_or(-1);
    }
    std::int64_t moneyOf(std::uint32_t userId) {
        return balance(LedgerAccount::player(userId, BalanceKind::Money));
    }
    std::int64_t house() { return balance(LedgerAccount::house(BalanceKind::Money)); }
    std::int64_t pot(std::uint32_t roomId) {
        return balance(LedgerAccount::tablePot(roomId, BalanceKind::Money));
    }
    std::int64_t everyone(std::uint32_t roomId) {
        return moneyOf(userIdOf("alice1")) + moneyOf(userIdOf("bobby1")) + house() +
               std::max<std::int64_t>(pot(roomId), 0);
    }
    // The bots have gone home with their money and the ledger's rows explain every balance.
    void expectTableSettled(std::uint32_t roomId, std::int64_t before) {
        EXPECT_TRUE(eventually([&] { return pot(roomId) == 0; })) << "left in the table's account";
        EXPECT_EQ(everyone(roomId), before);
        auto store = AccountStore::open(config_.databasePath);
        const auto tableAccount = LedgerAccount::tablePot(roomId, BalanceKind::Money);
        EXPECT_EQ(store->ledger().sumOfEntries(tableAccount), 0);
        EXPECT_EQ(store->ledger().sumOfEntries(LedgerAccount::house(BalanceKind::Money)), house());
    }

    std::optional<testing::TempDir> memoryDir_;
    // The exit button; when a hand is under way the exit is booked, and her brain plays the
    // hand out.
    void leaveAndWaitForTheLobby(const TestPlayer& player, BotHands& hands) {
        player.send(RoomExitRequest{}.packet());
        ASSERT_TRUE(skipTo<RoomUserLeave>(
            player, [&](const RoomUserLeave& leave) { return leave.userId == player.userId; },
            [&](const CPacket& p) { hands.hear(p); }));
    }
};

// Three bots fill the seats beside her; she sees only her own cards; a play that does not beat
// the table, a card she does not hold and a request for another seat are not taken; then she
// plays the hand out and the losers pay the winner through the ledger.
TEST_F(BigTwoTableServiceTest, APersonAndThreeBotsPlayAWholeHand) {
    engine::testing::LogCapture log;
    startServer();
    const TestPlayer alice = logOn("alice1");
    const std::int64_t before = everyone(0);
    const std::uint32_t roomId = makeTable(alice);

    for (int bot = 0; bot < 3; ++bot) {
        const auto arrival = alice.next<RoomUserList>();
        ASSERT_TRUE(arrival && arrival->users.size() == 1);
        EXPECT_EQ(arrival->users[0].nickname.rfind("bot-", 0), 0u);
        EXPECT_EQ(arrival->users[0].money, kBotMoney);
    }
    EXPECT_EQ(pot(roomId), 3 * kBotMoney);

    BotHands hands(alice, 0);
    const auto start = skipTo<BigTwoStartRound>(alice);
    ASSERT_TRUE(start);
    ASSERT_EQ(start->seats.size(), 4u);
    hands.hear(start->packet());
    const auto deal = skipTo<BigTwoDealCard>(alice);
    ASSERT_TRUE(deal && deal->hands.size() == 4u);
    std::vector<int> own;
    for (const BigTwoDealtHand& dealt : deal->hands) {
        for (int32_t code : dealt.cards) {
            EXPECT_EQ(code < kNoCard, dealt.seat == 0) << "seat " << dealt.seat;
            if (dealt.seat == 0) {
                own.push_back(code);
            }
        }
    }
    ASSERT_EQ(own.size(), 13u);
    hands.hear(deal->packet());  // sends turn-ready

    // Her first turn; the brain's answer waits while she tries what the table must refuse.
    const auto turn = skipTo<BigTwoTurnSlot>(
        alice, [](const BigTwoTurnSlot& t) { return t.seat == 0; },
        [&](const CPacket& p) { hands.brain().receive(p); });
    ASSERT_TRUE(turn);
    std::optional<CPacket> answer = hands.brain().takeAnswer();
    ASSERT_TRUE(answer);
    sortByNumber(own);
    int other = 1;
    while (getCardRank(own[other]) == getCardRank(own[0])) {
        ++other;
    }
    int notHers = 0;
    while (std::find(own.begin(), own.end(), notHers) != own.end()) {
        ++notHers;
    }
    const auto refusedBefore = counters().tableEventsRefused.load();
    // Two cards of two ranks, a card of another hand, the face-down code, one card twice.
    const std::vector<std::vector<int32_t>> refused = {
        {own[0], own[other]}, {notHers}, {kNoCard}, {own[0], own[0]}};
    for (const auto& cards : refused) {
        alice.send(BigTwoDownCardRequest{turn->gameNumber, 0, cards}.packet());
        const auto again = alice.next<BigTwoTurnSlot>();  // no play: her turn, once more
        ASSERT_TRUE(again);
        EXPECT_EQ(again->seat, 0);
    }
    alice.send(BigTwoDownCardRequest{turn->gameNumber, 1, {own[0]}}.packet());
    alice.expectNothingPending();
    EXPECT_EQ(counters().tableEventsRefused.load(), refusedBefore + refused.size() + 1);
    EXPECT_TRUE(log.mentions("seat 0: play refused (does not beat the table)"));
    EXPECT_TRUE(log.mentions("seat 0: play refused (cards not held)"));
    EXPECT_TRUE(log.mentions("seat 0 sent a play for seat 1; dropped"));

    alice.send(*answer);
    const auto result = hands.playHand();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->losers.size(), 3u);
    std::int64_t paid = 0;
    for (const BigTwoResultLoser& loser : result->losers) {
        EXPECT_GT(loser.amount, 0);
        paid += loser.amount;
    }
    EXPECT_EQ(result->winnerAmount, paid);
    const std::int64_t hers =
        result->winnerSeat == 0
            ? result->winnerMoney
            : std::find_if(result->losers.begin(), result->losers.end(), [](const auto& l) {
                  return l.seat == 0;
              })->money;
    // Paid before the result was sent. (The sum of every account is checked once the table is
    // quiet: a bot that cannot pay the next stake may be on its way home meanwhile.)
    EXPECT_EQ(moneyOf(alice.userId), hers);

    // Her exit between hands (or booked until the next one ends) frees her seat; the bots go.
    leaveAndWaitForTheLobby(alice, hands);
    ASSERT_TRUE(skipTo<LobbyDelRoom>(alice));
    expectTableSettled(roomId, before);
}

// Her money goes elsewhere (a transfer of her own) while she plays: she loses the hand and pays
// what her balance still holds, the bots are paid in one transaction all the same, and when
// they leave the table's account is empty and no chip is lost.
TEST_F(BigTwoTableServiceTest, ALoserWhoseBalanceMovedAwayPaysWhatItHolds) {
    engine::testing::LogCapture log;
    startServer();
    const TestPlayer alice = logOn("alice1");
    const std::int64_t before = everyone(0);
    const std::uint32_t roomId = makeTable(alice);
    BotHands hands(alice, 0);
    ASSERT_TRUE(
        skipTo<BigTwoDealCard>(alice, {}, [&](const CPacket& p) { hands.brain().receive(p); }));
    moveMoney(LedgerAccount::player(alice.userId, BalanceKind::Money),
              LedgerAccount::player(userIdOf("bobby1"), BalanceKind::Money), kStartMoney - 1);
    hands.answer();  // her turn-ready, held back until her money had gone

    const auto result = hands.playHand();
    ASSERT_TRUE(result);
    ASSERT_NE(result->winnerSeat, 0) << "the seed lets her win";
    EXPECT_EQ(moneyOf(alice.userId), 0);
    EXPECT_TRUE(log.mentions("holds 1 of the"));
    EXPECT_FALSE(log.mentions("refused the table's money"));
    leaveAndWaitForTheLobby(alice, hands);
    expectTableSettled(roomId, before);
}

// She never answers her turns: each one times out, and the table passes for her, or plays her
// weakest card when she leads.
TEST_F(BigTwoTableServiceTest, ATimedOutTurnPassesOrLeadsTheWeakestCard) {
    config_.tables.bigTwo.turnTime = 50ms;
    config_.tables.bigTwo.turnGrace = 0ms;
    random_.emplace(4);  // deals her the weakest card: she leads the first trick
    startServer();
    const TestPlayer alice = logOn("alice1");
    const std::int64_t before = everyone(0);
    const std::uint32_t roomId = makeTable(alice);

    std::vector<int> hand;
    bool leading = true;
    int passes = 0;
    int leads = 0;
    const auto deal = skipTo<BigTwoDealCard>(alice);
    ASSERT_TRUE(deal);
    for (const BigTwoDealtHand& dealt : deal->hands) {
        if (dealt.seat == 0) {
            hand.assign(dealt.cards.begin(), dealt.cards.end());
        }
    }
    ASSERT_NE(std::find(hand.begin(), hand.end(), kWeakestCard), hand.end())
        << "the seed no longer deals her the weakest card";
    alice.send(BigTwoTurnReady{deal->gameNumber, 0}.packet());
    while (passes < 2 || leads < 1) {
        auto packet = alice.client->receive();
        ASSERT_TRUE(packet);
        if (packet->opcode() == OP_SC_ROOM_CHANGE_BOSS) {
            leading = true;
        }
        if (packet->opcode() == OP_SC_ROOM_RESULT) {
            break;  // the hand ended before she led twice
        }
        if (packet->opcode() != OP_SC_ROOM_DOWN_CARD) {
            continue;
        }
        const auto down = BigTwoDownCard::read(*packet);
        ASSERT_TRUE(down);
        if (down->seat == 0) {
            if (leading) {
                const int weakest = *std::min_element(hand.begin(), hand.end(), [](int a, int b) {
                    return bigTwoCardStrength(a) < bigTwoCardStrength(b);
                });
                EXPECT_EQ(down->cards, std::vector<int32_t>{weakest});
                hand.erase(std::find(hand.begin(), hand.end(), weakest));
                ++leads;
            } else {
                EXPECT_TRUE(down->cards.empty());
                ++passes;
            }
        }
        leading = leading && down->cards.empty();
    }
    EXPECT_GE(passes, 2);
    EXPECT_GE(leads, 1);
    BotHands hands(alice, 0);  // for the next hand, should it start before she is gone
    leaveAndWaitForTheLobby(alice, hands);
    expectTableSettled(roomId, before);
}

// Bob's connection drops in the middle of a hand against Alice: his turns are taken at once by
// the timeout rule, the hand is settled with him in it, and then his seat is freed.
TEST_F(BigTwoTableServiceTest, ADisconnectedPlayerPlaysOnByTheTimeoutRule) {
    config_.tables.botsPerTable = 0;
    startServer();
    const TestPlayer alice = logOn("alice1");
    TestPlayer bob = logOn("bobby1");
    const std::int64_t before = everyone(0);
    const std::uint32_t roomId = makeTable(alice, 2);
    join(bob, roomId);
    ASSERT_TRUE(skipTo<BigTwoDealCard>(bob));
    bob.client.reset();

    BotHands hands(alice, 0);
    std::vector<BigTwoDownCard> bobs;
    bool leading = true;
    std::optional<BigTwoResult> result;
    while (!result) {
        auto packet = alice.client->receive();
        ASSERT_TRUE(packet) << "the hand never ended";
        hands.hear(*packet);
        packet->seekRead(0);
        if (packet->opcode() == OP_SC_ROOM_CHANGE_BOSS) {
            leading = true;
        } else if (packet->opcode() == OP_SC_ROOM_RESULT) {
            result = BigTwoResult::read(*packet);
        } else if (packet->opcode() == OP_SC_ROOM_DOWN_CARD) {
            const auto down = BigTwoDownCard::read(*packet);
            ASSERT_TRUE(down);
            if (down->seat == 1) {
                EXPECT_EQ(down->cards.size(), leading ? 1u : 0u);
            }
            leading = leading && down->cards.empty();
        }
    }
    ASSERT_TRUE(result);
    const auto left =
        skipTo<RoomUserLeave>(alice, [](const RoomUserLeave& l) { return l.userId != 0; });
    ASSERT_TRUE(left);
    EXPECT_EQ(left->userId, userIdOf("bobby1"));
    const std::int64_t bobNow =
        result->winnerSeat == 1 ? result->winnerMoney : result->losers.at(0).money;
    EXPECT_TRUE(eventually([&] { return moneyOf(userIdOf("bobby1")) == bobNow; }));
    leaveAndWaitForTheLobby(alice, hands);
    expectTableSettled(roomId, before);
}

// The only person at the table goes in the middle of a hand: the bots play it out with her
// seat playing by the timeout rule, the hand is settled, and then everyone leaves and the bots
// take their money home.
TEST_F(BigTwoTableServiceTest, WhenTheOnlyPersonDropsTheBotsFinishTheHandAndGo) {
    startServer();
    TestPlayer alice = logOn("alice1");
    const std::int64_t before = everyone(0);
    const std::uint32_t roomId = makeTable(alice);
    ASSERT_TRUE(skipTo<BigTwoDealCard>(alice));
    alice.client.reset();

    EXPECT_TRUE(eventually([&] { return moneyOf(userIdOf("alice1")) != kStartMoney; }))
        << "the hand was never settled";
    expectTableSettled(roomId, before);
    EXPECT_EQ(counters().handsSettled.load(), 1u);
}

// Bob sits down while Alice and two bots play: he gets the hand as it stands, every hand face
// down, and is dealt into the next one.
TEST_F(BigTwoTableServiceTest, APlayerWhoJoinsMidHandGetsTheTableState) {
    config_.tables.botsPerTable = 2;
    startServer();
    const TestPlayer alice = logOn("alice1");
    const TestPlayer bob = logOn("bobby1");
    const std::int64_t before = everyone(0);
    const std::uint32_t roomId = makeTable(alice);
    // Her brain keeps its turn-ready: the deal waits for her.
    BotHands hands(alice, 0);
    ASSERT_TRUE(
        skipTo<BigTwoDealCard>(alice, {}, [&](const CPacket& p) { hands.brain().receive(p); }));

    join(bob, roomId);
    const auto state = skipTo<BigTwoTableState>(bob);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->players.size(), 3u);
    EXPECT_EQ(state->state, OP_SC_ROOM_DEAL_CARD);
    EXPECT_LE(state->timeValue, 0.0f);
    for (const BigTwoStatePlayer& player : state->players) {
        EXPECT_NE(player.seat, 3) << "his own seat sits this hand out";
        EXPECT_EQ(player.hand, std::vector<int32_t>(13, kNoCard));
        EXPECT_TRUE(player.played.empty());
    }

    ASSERT_TRUE(hands.playHand());
    const auto next = skipTo<BigTwoStartRound>(bob);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->seats.size(), 4u);
    stopServer();
    EXPECT_EQ(pot(roomId), 0);
    EXPECT_EQ(everyone(roomId), before);
}

// The server stops in the middle of a hand: nobody has paid anything yet, so nobody owes, and
// the bots' money goes back to the house.
TEST_F(BigTwoTableServiceTest, AStopInTheMiddleOfAHandOwesNobodyAnything) {
    startServer();
    const TestPlayer alice = logOn("alice1");
    const std::int64_t before = everyone(0);
    const std::uint32_t roomId = makeTable(alice);
    BotHands hands(alice, 0);
    ASSERT_TRUE(skipTo<BigTwoDownCard>(alice, {}, [&](const CPacket& p) { hands.hear(p); }));
    ASSERT_EQ(pot(roomId), 3 * kBotMoney);

    stopServer();
    EXPECT_EQ(pot(roomId), 0);
    EXPECT_EQ(moneyOf(alice.userId), kStartMoney);
    EXPECT_EQ(everyone(roomId), before);
}

// Four bot brains (three of the server's, and hers on the test's side of the connection) play
// hand after hand at full speed: every hand ends, and no chip is created or lost.
TEST_F(BigTwoTableServiceTest, ManyBotHandsOverTheConnectionKeepEveryChip) {
    config_.tables.bigTwo.startDelay = 0ms;
    config_.tables.bigTwo.resultPause = 0ms;
    config_.sessionLimits.maxQueuedFrames = 1'000'000;
    config_.sessionLimits.maxQueuedBytes = 512u << 20;
    startServer();
    const TestPlayer alice = logOn("alice1");
    const std::int64_t before = everyone(0);
    const std::uint32_t roomId = makeTable(alice);
    BotHands hands(alice, 0);
    std::int32_t lastGame = 0;
    for (int hand = 0; hand < kHandsOverTheConnection; ++hand) {
        const auto result = hands.playHand();
        ASSERT_TRUE(result);
        EXPECT_GT(result->gameNumber, lastGame);
        lastGame = result->gameNumber;
    }
    EXPECT_GE(counters().handsSettled.load(), static_cast<std::uint64_t>(kHandsOverTheConnection));
    leaveAndWaitForTheLobby(alice, hands);
    expectTableSettled(roomId, before);
}

// Thousands of seeded hands of four bot brains (the service's three and the person's) through
// the service and the real ledger, without sockets: after every hundred the table's account
// holds exactly its bots' money, the person's balance is what the table shows, and the sum of
// every account is what it was. At the end the bots' money is back with the house.
TEST(BigTwoTableServiceRun, ThousandsOfSeededHandsKeepEveryChip) {
    engine::testing::LogCapture log;
    std::optional<testing::TempDir> dir;
    if (std::filesystem::is_directory("/dev/shm")) {
        dir.emplace("/dev/shm");  // a hand is a transaction: no disk syncs
    } else {
        dir.emplace();
    }
    auto store = AccountStore::open(dir->path() / "accounts.db");
    NewAccount person;
    person.loginId = "person1";
    person.nickname = "person";
    person.logonSecret = makeLogonSecret(person.loginId, "pw");
    person.money = kStartMoney;
    ASSERT_EQ(store->createAccount(person), CreateAccountResult::kCreated);
    const std::uint32_t userId = store->findByLoginId("person1")->userId;
    const auto personAccount = LedgerAccount::player(userId, BalanceKind::Money);
    const auto houseAccount = LedgerAccount::house(BalanceKind::Money);
    const auto potAccount = LedgerAccount::tablePot(1, BalanceKind::Money);
    auto total = [&] {
        return *store->ledger().balance(personAccount) + *store->ledger().balance(houseAccount) +
               store->ledger().balance(potAccount).value_or(0);
    };
    const std::int64_t before = total();

    TableSettings settings;
    settings.botsPerTable = 3;
    settings.bigTwo.startDelay = std::chrono::milliseconds(0);
    settings.bigTwo.resultPause = std::chrono::milliseconds(0);
    SeededRandomSource random(20261224);
    {
        testing::BigTwoServiceRig rig(settings, *store, random,
                                      testing::BigTwoServiceRig::bigTwoRoom(kStake));
        rig.seatPerson(userId, kStartMoney);
        for (int round = 0; round < kLongRunRounds; ++round) {
            ASSERT_TRUE(rig.play(100)) << "the table stalled in round " << round;
            std::int64_t bots = 0;
            for (const auto& seat : rig.room().seats()) {
                ASSERT_TRUE(seat);
                if (seat->userId != userId) {
                    bots += seat->money;
                } else {
                    ASSERT_EQ(*store->ledger().balance(personAccount), seat->money);
                }
            }
            ASSERT_EQ(store->ledger().balance(potAccount).value_or(0), bots);
            ASSERT_EQ(total(), before);
        }
        EXPECT_EQ(rig.service().handsPlayed(), 100 * kLongRunRounds);
        EXPECT_EQ(rig.counters().tableEventsRefused.load(), 0u);
    }
    EXPECT_EQ(store->ledger().balance(potAccount).value_or(0), 0);
    EXPECT_EQ(total(), before);
    EXPECT_EQ(store->ledger().sumOfEntries(houseAccount), *store->ledger().balance(houseAccount));
    EXPECT_EQ(store->ledger().sumOfEntries(personAccount), *store->ledger().balance(personAccount));
    EXPECT_FALSE(log.mentions("refused")) << "a bot's play or the ledger refused";
}

}  // namespace
}  // namespace pelora::server
