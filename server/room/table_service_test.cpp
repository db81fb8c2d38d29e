#include "server/room/table_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "net/messages/game_kinds.h"
#include "net/messages/holdem_messages.h"
#include "server/testing/lobby_fixture.h"

namespace pelora::server {
namespace {

using namespace std::chrono_literals;
using testing::TestPlayer;

constexpr std::int64_t kStartMoney = 1'000'000;
constexpr std::int64_t kBigBlind = 50'000;  // stake 0
constexpr std::uint8_t kNoCard = 52;

// The next message of kind M that `wanted` accepts; the messages before it are skipped.
template <class M>
std::optional<M> skipTo(const TestPlayer& player,
                        const std::function<bool(const M&)>& wanted = {}) {
    for (int read = 0; read < 200'000; ++read) {
        auto packet = player.client->receive();
        if (!packet) {
            ADD_FAILURE() << "no opcode " << M::kOpcode << " came";
            return std::nullopt;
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

class TableServiceTest : public testing::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        random_.emplace(20261224);
        config_.tables.holdemDealer = true;
        auto& holdem = config_.tables.holdem;
        holdem.dealPause = 5ms;
        holdem.boardPause = 5ms;
        holdem.showdownPause = 5ms;
        holdem.resultPause = 5ms;
        holdem.nextHandPause = 5ms;
        config_.tables.botWait = 0ms;
        config_.tables.botEquitySamples = 20;
        for (const char* id : {"alice1", "bobby1"}) {
            addAccount(id, std::string(id) + "-nick", kPassword);
            setBalance(userIdOf(id), BalanceKind::Money, kStartMoney);
        }
    }

    // Alice makes a Hold'em table of the stake level in the money channel: the room id.
    std::uint32_t makeTable(const TestPlayer& maker, std::int32_t stakeIndex = 0) {
        enterLobby(maker, kGameHoldem, kChannelMoney);
        MakeRoomRequest request;
        request.maxPlayers = 9;
        request.stakeIndex = stakeIndex;
        maker.send(request.packet());
        const auto made = maker.next<MakeRoomReply>();
        EXPECT_TRUE(made && made->result == 0);
        const auto users = maker.next<RoomUserList>();
        EXPECT_TRUE(users && users->users.size() == 1);
        const auto stake = maker.next<HoldemRoomStake>();
        EXPECT_TRUE(stake && stake->stake == (stakeIndex == 0 ? kBigBlind : stake->stake));
        return made ? made->roomNumber : 0;
    }

    std::int64_t balance(const LedgerAccount& account) {
        auto store = AccountStore::open(config_.databasePath);
        return store->ledger().balance(account).value_or(-1);
    }
    std::int64_t moneyOf(std::uint32_t userId) {
        return balance(LedgerAccount::player(userId, BalanceKind::Money));
    }
    std::int64_t house() { return balance(LedgerAccount::house(BalanceKind::Money)); }
    // The Hold'em pool: the money tables feed it and pay its prizes.
    std::int64_t pool() {
        auto store = AccountStore::open(config_.databasePath);
        return store->ledger().balance(LedgerAccount::jackpot(kGameHoldem)).value_or(0);
    }
    std::int64_t houseAndPool() { return house() + pool(); }
    std::int64_t pot(std::uint32_t roomId) {
        return balance(LedgerAccount::tablePot(roomId, BalanceKind::Money));
    }
    // Every chip of the table is back where it came from, and the ledger's rows explain it.
    void expectTableSettled(std::uint32_t roomId, std::int64_t peopleAndHouseBefore,
                            std::uint32_t alice, std::uint32_t bob) {
        EXPECT_TRUE(eventually([&] { return pot(roomId) == 0; })) << "left in the pot";
        EXPECT_EQ(moneyOf(alice) + moneyOf(bob) + houseAndPool(), peopleAndHouseBefore);
        auto store = AccountStore::open(config_.databasePath);
        EXPECT_EQ(store->ledger().sumOfEntries(LedgerAccount::tablePot(roomId, BalanceKind::Money)),
                  0);
        EXPECT_EQ(store->ledger().sumOfEntries(LedgerAccount::house(BalanceKind::Money)), house());
    }

    // Eight bots with no think time, no pauses and no turn time.
    void botsAtFullSpeed() {
        config_.tables.botsPerTable = 8;
        config_.tables.botThinkTime = 0ms;
        config_.tables.holdem.turnTime = 0ms;
        config_.tables.holdem.dealPause = 0ms;
        config_.tables.holdem.boardPause = 0ms;
        config_.tables.holdem.showdownPause = 0ms;
        config_.tables.holdem.resultPause = 0ms;
        config_.tables.holdem.nextHandPause = 0ms;
        // With no pauses the table outruns any reader: her queue may hold a whole run.
        config_.sessionLimits.maxQueuedFrames = 1'000'000;
        config_.sessionLimits.maxQueuedBytes = 512u << 20;
    }
};

// A person, two bots that think a while: the deal, a call on his turn, requests out of turn
// and for a bot's seat refused without touching the hand, then a booked exit.
TEST_F(TableServiceTest, APersonPlaysWithBotsAndLeavesAfterTheHand) {
    config_.tables.botsPerTable = 2;
    config_.tables.botThinkTime = 300ms;
    config_.tables.holdem.turnTime = 1000ms;  // her turns after the booked exit time out
    startServer();
    const TestPlayer alice = logOn("alice1");
    const TestPlayer bob = logOn("bobby1");  // watches the lobby
    enterLobby(bob, kGameHoldem, kChannelMoney);
    const std::int64_t before = moneyOf(alice.userId) + moneyOf(bob.userId) + houseAndPool();
    const std::uint32_t roomId = makeTable(alice);

    // The bots sit down next to her, and the three are dealt in.
    for (int bot = 0; bot < 2; ++bot) {
        const auto arrival = alice.next<RoomUserList>();
        ASSERT_TRUE(arrival && arrival->users.size() == 1);
        EXPECT_EQ(arrival->users[0].nickname.rfind("bot-", 0), 0u);
        EXPECT_EQ(arrival->users[0].money, 40 * kBigBlind);
    }
    const auto start = skipTo<RoomStartRound>(alice);
    ASSERT_TRUE(start);
    ASSERT_EQ(start->seats.size(), 3u);
    EXPECT_EQ(start->seats[0].seat, 0);
    EXPECT_EQ(start->seats[0].money, kStartMoney);  // her whole balance bought in
    EXPECT_EQ(moneyOf(alice.userId), 0);
    EXPECT_EQ(pot(roomId), kStartMoney + 2 * 40 * kBigBlind);

    const auto deal = skipTo<HoldemDealCard>(alice);
    ASSERT_TRUE(deal && deal->pockets.size() == 3u);
    for (const auto& pocket : deal->pockets) {
        const bool own = pocket.seat == 0;
        EXPECT_EQ(pocket.card1 < kNoCard, own) << "seat " << pocket.seat;
        EXPECT_EQ(pocket.card2 < kNoCard, own) << "seat " << pocket.seat;
    }

    // Three-handed, the button (her, the lowest seat) opens after the big blind: she calls.
    const auto turn = skipTo<HoldemTurn>(alice);
    ASSERT_TRUE(turn && turn->turnSeat == 0);
    alice.send(HoldemBetRequest{start->gameNumber, 0, kHoldemCall, kBigBlind}.packet());
    const auto called = skipTo<HoldemBet>(alice);
    ASSERT_TRUE(called);
    EXPECT_EQ(called->seat, 0);
    EXPECT_EQ(called->action, kHoldemCall);
    EXPECT_EQ(called->bet, kBigBlind);

    // The small blind's turn: her raise now, and one that names his seat, are not taken.
    const auto botTurn = skipTo<HoldemTurn>(alice);
    ASSERT_TRUE(botTurn);
    const int botSeat = botTurn->turnSeat;
    ASSERT_NE(botSeat, 0);
    const auto refusedBefore = counters().tableEventsRefused.load();
    alice.send(HoldemBetRequest{start->gameNumber, 0, kHoldemRaise, 4 * kBigBlind}.packet());
    alice.send(HoldemBetRequest{start->gameNumber, botSeat, kHoldemFold, 0}.packet());
    const auto next = skipTo<HoldemBet>(alice);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->seat, botSeat) << "the bot answers its own turn, nobody else moved";
    EXPECT_EQ(counters().tableEventsRefused.load(), refusedBefore + 2);

    // The exit is booked for the end of the hand; then she leaves and is back in the lobby,
    // where the table, left to its bots, goes.
    alice.send(RoomExitRequest{}.packet());
    const auto booked = skipTo<RoomBookExit>(alice);
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->userId, alice.userId);
    EXPECT_TRUE(booked->booked);
    EXPECT_TRUE(skipTo<RoomEndRound>(alice));
    const auto left = skipTo<RoomUserLeave>(alice);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->userId, alice.userId);
    const auto gone = skipTo<LobbyDelRoom>(alice);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->roomId, roomId);
    expectTableSettled(roomId, before, alice.userId, bob.userId);

    // The lobby sees the table as it stands at the end of each turn of the server's loop: the
    // two bots sit by her in one turn (one detail, three seated), and when she leaves they go
    // in the same turn, so the table's end is all that follows.
    const auto added = bob.next<LobbyAddRoom>();
    ASSERT_TRUE(added && added->rooms.size() == 1);
    std::vector<int> seated;
    std::vector<bool> withHer;
    while (true) {
        auto packet = bob.client->receive();
        ASSERT_TRUE(packet) << "the lobby never heard the table go";
        if (packet->opcode() == OP_SC_LOBBY_DEL_ROOM) {
            break;
        }
        const auto detail = RoomDetail::read(*packet);
        ASSERT_TRUE(detail && detail->roomId == roomId) << "opcode " << packet->opcode();
        int count = 0;
        bool her = false;
        for (const auto& seat : detail->seats) {
            count += seat.userId != 0 ? 1 : 0;
            her = her || seat.userId == alice.userId;
        }
        seated.push_back(count);
        withHer.push_back(her);
    }
    EXPECT_EQ(seated, (std::vector<int>{3}));
    EXPECT_EQ(withHer, (std::vector<bool>{true}));
}

// Eight bots and a person who lets every turn time out play many hands at full speed through
// the service: the ledger keeps every chip, and the table's account ends empty.
TEST_F(TableServiceTest, ManyBotHandsKeepEveryChipInTheLedger) {
    botsAtFullSpeed();
    startServer();
    const TestPlayer alice = logOn("alice1");
    const std::uint32_t bob = userIdOf("bobby1");
    const std::int64_t before = moneyOf(alice.userId) + moneyOf(bob) + houseAndPool();
    const std::uint32_t roomId = makeTable(alice);

    std::int32_t lastGame = 0;
    for (int hand = 0; hand < 120; ++hand) {
        const auto start = skipTo<RoomStartRound>(alice);
        ASSERT_TRUE(start);
        EXPECT_GT(start->gameNumber, lastGame);
        lastGame = start->gameNumber;
    }
    EXPECT_GE(counters().handsSettled.load(), 119u);
    alice.send(RoomExitRequest{}.packet());
    ASSERT_TRUE(skipTo<RoomUserLeave>(
        alice, [&](const RoomUserLeave& leave) { return leave.userId == alice.userId; }));
    ASSERT_TRUE(skipTo<LobbyDelRoom>(alice));
    expectTableSettled(roomId, before, alice.userId, bob);
}

// The same at a stake-1 table whose extras come often: a pot of two big blinds feeds the pool,
// two pair wins it, every third hand carries the award and every hand runs the reel game. The
// pool is fed and won, awards and reels are paid, and the people, the house and the pool still
// hold every chip, each account's ledger rows explaining its balance.
TEST_F(TableServiceTest, TheJackpotAwardsAndReelsOfManyBotHandsStayInTheLedger) {
    botsAtFullSpeed();
    config_.tables.extras = {.jackpot = {.enabled = true,
                                         .feedFromPotBigBlinds = 2,
                                         .lowestWinningHand = StrengthCategory::kTwoPair},
                             .award = {.everyHands = 3, .prizeBigBlinds = 10},
                             .reel = {.oneInHands = 1}};
    setBalance(userIdOf("alice1"), BalanceKind::Money, 50'000'000);
    startServer();
    const TestPlayer alice = logOn("alice1");
    const std::uint32_t bob = userIdOf("bobby1");
    const std::int64_t before = moneyOf(alice.userId) + moneyOf(bob) + houseAndPool();
    const std::uint32_t roomId = makeTable(alice, 1);

    int hands = 0;
    int awards = 0;
    int reels = 0;
    int reelWins = 0;
    int jackpotWins = 0;
    while (hands < 150) {
        auto packet = alice.client->receive();
        ASSERT_TRUE(packet) << "the table stopped after " << hands << " hands";
        if (packet->opcode() == OP_SC_ROOM_START_ROUND) {
            const auto start = RoomStartRound::read(*packet);
            ASSERT_TRUE(start);
            ++hands;
            awards += start->eventCount == start->eventTarget ? 1 : 0;
        } else if (packet->opcode() == OP_SC_HOLDEM_REEL_EVENT) {
            const auto reel = HoldemReelEvent::read(*packet);
            ASSERT_TRUE(reel);
            ++reels;
            reelWins += reel->awardLevel > 0 ? 1 : 0;
        } else if (packet->opcode() == OP_SC_ROOM_JACKPOT_WIN) {
            const auto win = RoomJackpotWin::read(*packet);
            ASSERT_TRUE(win);
            EXPECT_GT(win->prize, 0);
            ++jackpotWins;
        }
    }
    EXPECT_GE(awards, 49);
    EXPECT_GE(reels, 149);
    EXPECT_GT(reelWins, 0);
    EXPECT_GT(jackpotWins, 0);
    EXPECT_GT(pool(), 0);
    alice.send(RoomExitRequest{}.packet());
    ASSERT_TRUE(skipTo<RoomUserLeave>(
        alice, [&](const RoomUserLeave& leave) { return leave.userId == alice.userId; }));
    ASSERT_TRUE(skipTo<LobbyDelRoom>(alice));
    expectTableSettled(roomId, before, alice.userId, bob);
    auto store = AccountStore::open(config_.databasePath);
    EXPECT_EQ(store->ledger().sumOfEntries(LedgerAccount::jackpot(kGameHoldem)), pool());
}

// Bob's connection drops in the middle of a hand: he folds when his turn comes, his seat is
// freed when the hand ends, and he gets what was left of his stack.
TEST_F(TableServiceTest, ADisconnectFoldsAndCashesOutAtTheEndOfTheHand) {
    startServer();
    const TestPlayer alice = logOn("alice1");
    TestPlayer bob = logOn("bobby1");
    const std::int64_t before = moneyOf(alice.userId) + moneyOf(bob.userId) + houseAndPool();
    const std::uint32_t roomId = makeTable(alice);
    enterLobby(bob, kGameHoldem, kChannelMoney);
    JoinRoomRequest join;
    join.roomId = roomId;
    bob.send(join.packet());
    ASSERT_TRUE(skipTo<HoldemDealCard>(bob));
    bob.client.reset();

    // Heads-up the button (alice) posts the small blind and acts first; bob has the big blind.
    const auto start = skipTo<RoomStartRound>(alice);
    ASSERT_TRUE(start);
    ASSERT_TRUE(skipTo<HoldemTurn>(alice, [](const HoldemTurn& t) { return t.turnSeat == 0; }));
    alice.send(HoldemBetRequest{start->gameNumber, 0, kHoldemCall, kBigBlind / 2}.packet());
    const auto folded = skipTo<HoldemBet>(alice, [](const HoldemBet& b) { return b.seat == 1; });
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->action, kHoldemFold);
    const auto result = skipTo<HoldemResult>(alice);
    ASSERT_TRUE(result);
    const auto left = skipTo<RoomUserLeave>(alice);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->userId, bob.userId);
    EXPECT_TRUE(eventually([&] { return moneyOf(bob.userId) == kStartMoney - kBigBlind; }));
    EXPECT_EQ(pot(roomId), kStartMoney + kBigBlind);

    // Alone between hands, her exit is taken at once.
    alice.send(RoomExitRequest{}.packet());
    const auto own = skipTo<RoomUserLeave>(alice);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->userId, alice.userId);
    EXPECT_TRUE(eventually([&] { return moneyOf(alice.userId) == kStartMoney + kBigBlind; }));
    expectTableSettled(roomId, before, alice.userId, bob.userId);
}

// The server stops in the middle of a hand: the hand is void, and each seat gets back its stack
// and what it had put in, so nothing stays in the table's account.
TEST_F(TableServiceTest, AStopInTheMiddleOfAHandGivesEverySeatItsChipsBack) {
    startServer();
    const TestPlayer alice = logOn("alice1");
    const TestPlayer bob = logOn("bobby1");
    const std::int64_t before = moneyOf(alice.userId) + moneyOf(bob.userId) + houseAndPool();
    const std::uint32_t roomId = makeTable(alice);
    enterLobby(bob, kGameHoldem, kChannelMoney);
    JoinRoomRequest join;
    join.roomId = roomId;
    bob.send(join.packet());
    const auto start = skipTo<RoomStartRound>(alice);
    ASSERT_TRUE(start);
    ASSERT_TRUE(skipTo<HoldemTurn>(alice, [](const HoldemTurn& t) { return t.turnSeat == 0; }));
    alice.send(HoldemBetRequest{start->gameNumber, 0, kHoldemCall, kBigBlind / 2}.packet());
    ASSERT_TRUE(skipTo<HoldemBet>(alice, [](const HoldemBet& b) { return b.seat == 0; }));
    ASSERT_EQ(pot(roomId), 2 * kStartMoney) << "both stacks and the blinds are at the table";

    stopServer();
    EXPECT_EQ(pot(roomId), 0) << "left in the table's account";
    EXPECT_EQ(moneyOf(alice.userId), kStartMoney);
    EXPECT_EQ(moneyOf(bob.userId), kStartMoney);
    EXPECT_EQ(moneyOf(alice.userId) + moneyOf(bob.userId) + houseAndPool(), before);
}

}  // namespace
}  // namespace pelora::server
