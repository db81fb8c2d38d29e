// The economy's flows over real sessions: the safe, presents and the mailbox, the shop and
// deposit requests, their refusals, and the books after all of them.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <map>

#include "net/messages/account_messages.h"
#include "net/messages/result_codes.h"
#include "server/economy/deposit_desk.h"
#include "server/testing/lobby_fixture.h"
#include "server/testing/store_signer.h"

namespace pelora::server {
namespace {

using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::system_clock;
using testing::TestPlayer;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// Midday UTC, 20,000 whole days after the Unix epoch. A fixed start makes intervals and premium
// time exact, since time moves only when a test advances it.
const system_clock::time_point kNoon{hours(24 * 20'000 + 12)};
constexpr std::int64_t kTenMillion = 10'000'000;

// Shared setup and helpers for the flows. Each helper sends a request and also reads the packets
// that answer it, so that the next helper on the same connection starts with its own reply.
// Balances are checked twice over, in what the client is told and in what the database holds.
class EconomyFlowTest : public testing::LobbyFixture {
protected:
    // Clock, edition and store key are set here because each test starts the server itself,
    // afterwards. The accounts must exist before their ids are looked up.
    void SetUp() override {
        LobbyFixture::SetUp();
        useManualClock(kNoon);
        config_.edition = 4;
        config_.inAppPublicKey = storeSigner_.publicKeyHex();
        for (const char* id : {"alice1", "bobby1", "carol1"}) {
            addAccount(id, std::string(id) + "-nick", kPassword);
        }
        aliceId_ = userIdOf("alice1");
        bobbyId_ = userIdOf("bobby1");
        carolId_ = userIdOf("carol1");
    }

    std::int64_t balanceOf(std::uint32_t userId, BalanceKind kind) {
        // Opens the database file afresh, so the figure is what was stored and not what a session
        // remembers. A missing balance gives -1, which no test expects.
        return AccountStore::open(config_.databasePath)
            ->ledger()
            .balance(LedgerAccount::player(userId, kind))
            .value_or(-1);
    }

    // Mode 1 moves money into the safe and 0 takes it out. With no reply both fields are -1, which
    // matches no expected balance.
    SafeInOutReply safe(const TestPlayer& player, std::int32_t mode, std::int64_t amount) {
        player.send(SafeInOutRequest{mode, amount}.packet());
        return player.next<SafeInOutReply>().value_or(SafeInOutReply{-1, -1});
    }

    std::uint8_t sendPresent(const TestPlayer& player, const std::string& nickname,
                             std::int64_t amount, std::int32_t kind = 1) {
        player.send(SendPresentRequest{nickname, kind, amount}.packet());
        const auto reply = player.next<SendPresentReply>();
        if (!reply) {
            return 0xFF;
        }
        // Only a successful present is followed by the sender's new money. It is read here so that
        // it does not stay queued, which would upset a later check that nothing is pending.
        if (reply->result == result::kOk) {
            const auto money = player.next<UserMoney>();
            EXPECT_TRUE(money && money->result == 0);
        }
        return reply->result;
    }

    AcceptPresentReply accept(const TestPlayer& player, std::int32_t mailId) {
        player.send(AcceptPresentRequest{mailId}.packet());
        const auto reply = player.next<AcceptPresentReply>().value_or(AcceptPresentReply{0xFF, 0});
        // As with sending, new money follows only a success; a refused accept is answered by one
        // packet.
        if (reply.result == result::kOk) {
            EXPECT_TRUE(player.next<UserMoney>());
        }
        return reply;
    }

    MailList mailOf(const TestPlayer& player) {
        player.send(MailListQuery{}.packet());
        return player.next<MailList>().value_or(MailList{});
    }

    // The purchase's replies up to its result; the result, with the cash and premium seen.
    struct Purchase {
        // Stays 0xFF when no result arrives. The optional fields stay empty when their packet did
        // not come, which keeps "not sent" apart from an amount of 0.
        std::uint8_t result = 0xFF;
        std::optional<std::int64_t> cash;
        std::optional<PremiumReply> premium;
        std::optional<std::int64_t> money;
    };
    // Collects packets until the purchase result, which must come last because reading stops
    // there. The order of the packets before it is not checked, but a packet of another kind fails
    // the test.
    Purchase buy(const TestPlayer& player, std::int32_t item) {
        player.send(BuyItemRequest{item}.packet());
        Purchase purchase;
        while (auto packet = player.client->receive()) {
            switch (packet->opcode()) {
                case OP_SC_CASH:
                    purchase.cash = CashReply::read(*packet).value_or(CashReply{-1}).amount;
                    break;
                case OP_SC_PREMIUM:
                    purchase.premium = PremiumReply::read(*packet);
                    break;
                case OP_SC_USER_MONEY:
                    purchase.money = UserMoney::read(*packet).value_or(UserMoney{9, 0}).money;
                    break;
                case OP_SC_BUY_RESULT:
                    // 0xFE marks a result packet that could not be read, as against 0xFF for none
                    // at all.
                    purchase.result =
                        BuyResultReply::read(*packet).value_or(BuyResultReply{0xFE}).result;
                    return purchase;
                default:
                    ADD_FAILURE() << "opcode " << packet->opcode() << " in a purchase";
                    return purchase;
            }
        }
        ADD_FAILURE() << "no purchase result";
        return purchase;
    }

    // True when the deposit request was recorded (the deposit reply), false when it was
    // refused (the purchase result's failure, which unlocks the client's input).
    bool askDeposit(const TestPlayer& player, const std::string& name, std::int64_t amount) {
        player.send(DepositRequest{name, amount}.packet());
        auto packet = player.client->receive();
        if (!packet) {
            ADD_FAILURE() << "no answer to the deposit request";
            return false;
        }
        if (packet->opcode() == OP_SC_DEPOSIT_REQUEST) {
            return true;
        }
        // Whatever is not the deposit reply must be a purchase result with a failure code;
        // anything else fails the test while still counting as refused.
        EXPECT_EQ(packet->opcode(), OP_SC_BUY_RESULT);
        const auto refused = BuyResultReply::read(*packet);
        EXPECT_TRUE(refused && refused->result != result::kOk);
        return false;
    }

    // Every balance is what its ledger rows say, and each currency sums to zero over the
    // players, the house and every pool (jackpots, mail pots).
    void expectBooksBalance() {
        // The ASSERT macros need a function returning void, and a failing one leaves only this
        // function; the calling test goes on.
        auto store = AccountStore::open(config_.databasePath);
        Ledger& ledger = store->ledger();
        std::vector<LedgerAccount> accounts;
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(config_.databasePath.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* query = nullptr;
        // Pool accounts are read from the table itself, so pools that came into being during the
        // test, such as those holding unaccepted presents, are counted without being named here.
        ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT holder, holder_id, kind FROM pools", -1, &query,
                                     nullptr),
                  SQLITE_OK);
        while (sqlite3_step(query) == SQLITE_ROW) {
            accounts.push_back({static_cast<Holder>(sqlite3_column_int(query, 0)),
                                sqlite3_column_int64(query, 1),
                                static_cast<BalanceKind>(sqlite3_column_int(query, 2))});
        }
        sqlite3_finalize(query);
        sqlite3_close(raw);
        // Players are listed by hand. An account added to the fixture must be added here too, or
        // money it holds would make a currency's sum miss zero.
        for (const std::uint32_t user : {aliceId_, bobbyId_, carolId_}) {
            for (const auto kind :
                 {BalanceKind::Money, BalanceKind::Silver, BalanceKind::Cash, BalanceKind::Safe}) {
                accounts.push_back(LedgerAccount::player(user, kind));
            }
        }
        std::map<Currency, std::int64_t> sums;
        for (const auto& account : accounts) {
            const auto balance = ledger.balance(account);
            ASSERT_TRUE(balance) << "holder " << static_cast<int>(account.holder);
            // Two separate checks: the stored balance against its own ledger rows, then the sum
            // over all accounts. A transfer that wrote one side wrongly could pass the first and
            // still fail the second.
            EXPECT_EQ(*balance, ledger.sumOfEntries(account))
                << "holder " << static_cast<int>(account.holder) << " id " << account.id;
            sums[currencyOf(account.kind)] += *balance;
        }
        for (const auto& [currency, sum] : sums) {
            EXPECT_EQ(sum, 0) << "currency " << static_cast<int>(currency);
        }
    }

    // The store's cash pack bought as the client and its sandbox store do: "cash" pressed
    // (after the logon's own cash query), the payload checked, the signed receipt sent.
    void buyCashFromTheStore(const TestPlayer& player) {
        for (int query = 0; query < 2; ++query) {
            player.send(CashQuery{}.packet());
            ASSERT_TRUE(player.next<CashReply>());
        }
        // The offer comes after the second cash reply without a request of its own. Its payload
        // goes into both the check and the receipt, which ties the three steps to one purchase.
        const auto offer = player.next<InAppBuyNotice>();
        ASSERT_TRUE(offer);
        player.send(InAppPayloadCheckRequest{offer->payload}.packet());
        ASSERT_EQ(player.next<InAppPayloadCheckReply>().value_or(InAppPayloadCheckReply{9}).result,
                  result::kOk);
        const std::string record = testing::StoreSigner::record("0123456789abcdef0123456789abcdef",
                                                                offer->payload, offer->itemName);
        // Signed with the fixture's own key, whose public half was put into the configuration
        // during setup. A signer with another key would not match it.
        player.send(InAppFinishRequest{record, storeSigner_.sign(record)}.packet());
        // A finished purchase brings the new cash first and the result second, so they are read in
        // that order.
        ASSERT_TRUE(player.next<CashReply>());
        ASSERT_EQ(player.next<BuyResultReply>().value_or(BuyResultReply{9}).result, result::kOk);
    }

    testing::StoreSigner storeSigner_;
    std::uint32_t aliceId_ = 0, bobbyId_ = 0, carolId_ = 0;
};

// The cases build on each other, so their order matters: each row starts from the balances the row
// before it left. Accepted moves go from 1,500 and 0 to 500 and 1,000, then to 0 and 1,500, and at
// the end to 1,200 and 300. Refused rows repeat the figures of the row above.
TEST_F(EconomyFlowTest, TheSafeMovesWithinTheBalancesAndRefusesTheRest) {
    startServer();
    const auto alice = logOn("alice1");
    setBalance(aliceId_, BalanceKind::Money, 1'500);
    struct Case {
        const char* what;
        std::int32_t mode;
        std::int64_t amount;
        std::int64_t money, safe;  // after
    };
    const Case cases[] = {
        {"in, part of the money", 1, 1'000, 500, 1'000},
        {"in, above the money", 1, 501, 500, 1'000},
        {"in, all the money", 1, 500, 0, 1'500},
        {"in, nothing", 1, 0, 0, 1'500},
        {"out, negative", 0, -1, 0, 1'500},
        {"out, the lowest number", 0, std::numeric_limits<std::int64_t>::min(), 0, 1'500},
        {"out, above the safe", 0, 1'501, 0, 1'500},
        {"an unknown direction", 2, 100, 0, 1'500},
        {"out, part of the safe", 0, 1'200, 1'200, 300},
    };
    for (const auto& c : cases) {
        // A refusal has no code of its own here; it shows as a reply with unchanged balances. That
        // is why reply and database are both compared.
        const SafeInOutReply reply = safe(alice, c.mode, c.amount);
        EXPECT_EQ(reply.money, c.money) << c.what;
        EXPECT_EQ(reply.safeBalance, c.safe) << c.what;
        EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Money), c.money) << c.what;
        EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Safe), c.safe) << c.what;
    }
    // A sum past 2^63 is refused with the balances intact. The ledger's books never hold that
    // much (each currency sums to zero), so the balance is written as an old file might have it.
    runSql(("UPDATE accounts SET safe_balance = " + std::to_string(kMax - 10)).c_str());
    // The player holds 1,200, so 1,000 could be paid. Only the safe stands in the way: it has room
    // for 10 more before the largest number.
    const SafeInOutReply overflow = safe(alice, 1, 1'000);
    EXPECT_EQ(overflow.money, 1'200);
    EXPECT_EQ(overflow.safeBalance, kMax - 10);
}

// Follows one present from sender to recipient: the money leaves the sender at sending, waits with
// the mail, and reaches the recipient only on accepting.
TEST_F(EconomyFlowTest, APresentReachesAnOnlineRecipientAtOnceAndIsAcceptedOnce) {
    startServer();
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    setBalance(aliceId_, BalanceKind::Money, 35'000'000);
    const std::int64_t aliceBefore = balanceOf(aliceId_, BalanceKind::Money);
    // Differences are compared with this reading, so the test does not depend on the money a new
    // account starts with.
    const std::int64_t bobbyBefore = balanceOf(bobbyId_, BalanceKind::Money);

    ASSERT_EQ(sendPresent(alice, "bobby1-nick", 3 * kTenMillion), result::kOk);
    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Money), aliceBefore - 3 * kTenMillion);
    // Bobby's mailbox comes unasked.
    const auto pushed = bobby.next<MailList>();
    ASSERT_TRUE(pushed);
    ASSERT_EQ(pushed->mails.size(), 1u);
    const MailRecord mail = pushed->mails[0];
    EXPECT_EQ(mail.amount, 3 * kTenMillion);
    EXPECT_EQ(mail.kind, 1);
    // The mail's text carries the sender's nickname, not the logon name.
    EXPECT_EQ(mail.text, "alice1-nick");
    EXPECT_EQ(balanceOf(bobbyId_, BalanceKind::Money), bobbyBefore) << "paid before accepted";

    // Only the recipient accepts, and only once.
    EXPECT_EQ(accept(alice, mail.mailId).result, result::kAcceptPresentFailed);
    const AcceptPresentReply taken = accept(bobby, mail.mailId);
    EXPECT_EQ(taken.result, result::kOk);
    EXPECT_EQ(taken.mailId, mail.mailId);
    EXPECT_EQ(balanceOf(bobbyId_, BalanceKind::Money), bobbyBefore + 3 * kTenMillion);
    // The second accept fails but still names the mail it was asked about, and the balance checked
    // below shows that nothing was paid twice.
    const AcceptPresentReply again = accept(bobby, mail.mailId);
    EXPECT_EQ(again.result, result::kAcceptPresentFailed);
    EXPECT_EQ(again.mailId, mail.mailId);
    EXPECT_EQ(accept(bobby, 999'999).result, result::kAcceptPresentFailed);
    EXPECT_TRUE(mailOf(bobby).mails.empty());
    EXPECT_EQ(balanceOf(bobbyId_, BalanceKind::Money), bobbyBefore + 3 * kTenMillion);
}

TEST_F(EconomyFlowTest, AnOfflineRecipientFindsThePresentAfterTheNextLogon) {
    startServer();
    const auto alice = logOn("alice1");
    setBalance(aliceId_, BalanceKind::Money, 5 * kTenMillion);
    ASSERT_EQ(sendPresent(alice, "carol1-nick", kTenMillion), result::kOk);
    ASSERT_EQ(sendPresent(alice, "carol1-nick", 2 * kTenMillion), result::kOk);
    // Sending to someone offline leaves the sender with no extra packets after the present reply
    // and the new money.
    alice.expectNothingPending();

    const auto carol = logOn("carol1");
    const MailList list = mailOf(carol);
    ASSERT_EQ(list.mails.size(), 2u);
    EXPECT_EQ(list.mails[0].amount, kTenMillion) << "oldest first";
    EXPECT_EQ(list.mails[1].amount, 2 * kTenMillion);
    // Accepts the newer of the two mails first, so the check below proves that the mail is removed
    // by its id and not by its place in the list.
    EXPECT_EQ(accept(carol, list.mails[1].mailId).result, result::kOk);
    const MailList left = mailOf(carol);
    ASSERT_EQ(left.mails.size(), 1u);
    EXPECT_EQ(left.mails[0].mailId, list.mails[0].mailId);
}

// Sends presents that must be refused, then checks that neither the sender's money nor the
// recipient's mailbox has changed, and ends with an accept that fails on overflow.
TEST_F(EconomyFlowTest, PresentsAreRefusedWithTheClientsCodesAndNothingMoves) {
    startServer();
    const auto alice = logOn("alice1");
    setBalance(aliceId_, BalanceKind::Money, 5 * kTenMillion);
    struct Case {
        const char* what;
        std::string nickname;
        std::int64_t amount;
        std::int32_t kind;
        std::uint8_t code;
    };
    // The row of 60,000,000 is a multiple of the minimum and goes to a known player, so only the
    // 50,000,000 held can refuse it. The refused rows leave that sum as it was for the rows after
    // them.
    const Case cases[] = {
        {"to oneself", "alice1-nick", kTenMillion, 1, result::kPresentFailed},
        {"to an unknown nickname", "nobody-nick", kTenMillion, 1, result::kPresentUserNotFound},
        {"nothing", "bobby1-nick", 0, 1, result::kPresentFailed},
        {"a negative amount", "bobby1-nick", -kTenMillion, 1, result::kPresentFailed},
        {"under the minimum", "bobby1-nick", kTenMillion - 1, 1, result::kPresentFailed},
        {"not whole steps", "bobby1-nick", kTenMillion + 5, 1, result::kPresentFailed},
        {"above the money", "bobby1-nick", 6 * kTenMillion, 1, result::kPresentFailed},
        {"the largest number", "bobby1-nick", kMax, 1, result::kPresentFailed},
        {"another kind", "bobby1-nick", kTenMillion, 2, result::kPresentFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sendPresent(alice, c.nickname, c.amount, c.kind), c.code) << c.what;
    }
    // The dialog's nickname check answers for a logged-in player too.
    alice.send(NicknameCheckRequest{"bobby1-nick"}.packet());
    EXPECT_EQ(alice.next<NicknameCheckReply>().value_or(NicknameCheckReply{9}).result,
              result::kNameInUse);
    alice.send(NicknameCheckRequest{"nobody-nick"}.packet());
    EXPECT_EQ(alice.next<NicknameCheckReply>().value_or(NicknameCheckReply{9}).result,
              result::kNameFree);
    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Money), 5 * kTenMillion);
    // After the restart no session from before remains, so Bobby's empty mailbox comes from what
    // the database kept.
    stopServer();
    startServer();
    const auto bobby = logOn("bobby1");
    EXPECT_TRUE(mailOf(bobby).mails.empty());

    // An accepted present that would take the recipient past 2^63 stays in the mailbox (the
    // balance written as an old file might have it: the ledger's books never hold that much).
    const auto sender = logOn("alice1");
    ASSERT_EQ(sendPresent(sender, "bobby1-nick", kTenMillion), result::kOk);
    const auto pushed = bobby.next<MailList>();
    ASSERT_TRUE(pushed && pushed->mails.size() == 1);
    // The statement has no WHERE clause and sets every account's money. It must come after the
    // present is sent, since it also overwrites the sender's balance.
    runSql(("UPDATE accounts SET money = " + std::to_string(kMax - 1)).c_str());
    // Bobby is one short of the largest number, so adding 10,000,000 cannot fit. The mail has to
    // survive the failed accept, or the present would be lost.
    EXPECT_EQ(accept(bobby, pushed->mails[0].mailId).result, result::kAcceptPresentFailed);
    EXPECT_EQ(balanceOf(bobbyId_, BalanceKind::Money), kMax - 1);
    EXPECT_EQ(mailOf(bobby).mails.size(), 1u);
}

// Buys premium twice and an avatar once until the cash is used up exactly: 70,000 - 30,000 -
// 30,000 - 10,000 = 0. The refusals after that start from no cash at all.
TEST_F(EconomyFlowTest, TheShopSellsPremiumTimeAndAvatarsForCash) {
    startServer();
    const auto alice = logOn("alice1");
    setBalance(aliceId_, BalanceKind::Cash, 70'000);
    const std::int64_t money = balanceOf(aliceId_, BalanceKind::Money);

    const Purchase premium = buy(alice, 0);
    EXPECT_EQ(premium.result, result::kOk);
    EXPECT_EQ(premium.cash, 40'000);
    ASSERT_TRUE(premium.premium);
    EXPECT_EQ(premium.premium->level, 1);
    EXPECT_DOUBLE_EQ(premium.premium->secondsLeft, 30.0 * 24 * 3600);
    // A second month is added to what is left.
    manualClock_->advance(hours(24));
    const Purchase more = buy(alice, 0);
    ASSERT_TRUE(more.premium);
    // One of the first 30 days has passed, so 29 remain and 30 are added, which makes 59.
    // Restarting the period at the second purchase would give 30.
    EXPECT_DOUBLE_EQ(more.premium->secondsLeft, 59.0 * 24 * 3600);
    EXPECT_EQ(more.cash, 10'000);

    // Item 1 of this edition: 10,000 cash, 10,000,000 bonus, the picture.
    const Purchase avatar = buy(alice, 1);
    EXPECT_EQ(avatar.result, result::kOk);
    EXPECT_EQ(avatar.cash, 0);
    // The avatar's bonus is paid in game money, which the server reports within the purchase,
    // ahead of the result.
    EXPECT_EQ(avatar.money, money + kTenMillion);
    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Money), money + kTenMillion);
    EXPECT_EQ(AccountStore::open(config_.databasePath)->findByUserId(aliceId_)->avatarIndex, 1);

    // Not enough cash, and numbers that are no item: refused, nothing moves.
    for (const std::int32_t item : {0, 1, 17, -1, 1 << 30}) {
        const Purchase refused = buy(alice, item);
        EXPECT_EQ(refused.result, result::kBuyFailed) << item;
        // A refused purchase sends no cash packet, only the result.
        EXPECT_FALSE(refused.cash) << item;
    }
    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Cash), 0);
    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Money), money + kTenMillion);
}

// Takes deposit requests through refusal, recording and settlement. The clock stands still until
// it is advanced, so the interval is tested without waiting.
TEST_F(EconomyFlowTest, DepositRequestsAreRecordedOnceAnIntervalAndSettledOnce) {
    startServer();
    const auto alice = logOn("alice1");
    struct Case {
        const char* what;
        std::string name;
        std::int64_t amount;
    };
    const Case refused[] = {
        {"no name", "", 10'000},
        {"not whole ten thousands", "Alice Bank", 15'000},
        {"nothing", "Alice Bank", 0},
        {"negative", "Alice Bank", -10'000},
        {"beyond the dialog's field", "Alice Bank", 2'147'490'000},
    };
    // None of these may start the interval: the valid request after the loop is sent at the same
    // clock time and must be accepted.
    for (const auto& c : refused) {
        EXPECT_FALSE(askDeposit(alice, c.name, c.amount)) << c.what;
    }
    EXPECT_TRUE(askDeposit(alice, "Alice Bank", 20'000));
    EXPECT_FALSE(askDeposit(alice, "Alice Bank", 10'000)) << "within the interval";
    manualClock_->advance(seconds(300));
    // 5,000 is accepted although 15,000 was refused above, so the amount rule is more than whole
    // ten thousands.
    EXPECT_TRUE(askDeposit(alice, "Alice Bank", 5'000));

    auto store = AccountStore::open(config_.databasePath, clock());
    const auto waiting = store->deposits().list(false);
    ASSERT_EQ(waiting.size(), 2u);
    // The oldest request comes first, so index 0 is the 20,000 one settled below.
    EXPECT_EQ(waiting[0].amount, 20'000);
    EXPECT_EQ(waiting[0].loginId, "alice1");
    EXPECT_EQ(waiting[0].depositorName, "Alice Bank");
    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Cash), 0) << "credited before settled";

    // Settles through a second store on the same file while the server keeps running, as an
    // operator at the command line would.
    DepositDesk desk(config_.economy, config_.edition, *store, clock());
    const DepositOutcome settled = desk.settle(waiting[0].requestId);
    EXPECT_EQ(settled.status, DepositStatus::Done);
    EXPECT_EQ(settled.cash, 20'000);
    EXPECT_EQ(desk.settle(waiting[0].requestId).status, DepositStatus::SettledAlready);
    EXPECT_EQ(desk.settle(12345).status, DepositStatus::UnknownRequest);
    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Cash), 20'000);
    // The list without settled requests now holds just the later one of 5,000.
    EXPECT_EQ(store->deposits().list(false).size(), 1u);
    // Alice's session was open during the settlement. Its answer must show the new cash, so it
    // cannot come from a figure kept since logon.
    alice.send(CashQuery{}.packet());
    EXPECT_EQ(alice.next<CashReply>().value_or(CashReply{-1}).amount, 20'000);
}

// Every flow in turn, a second logon on the same connection among them, and the books after.
TEST_F(EconomyFlowTest, EveryFlowTogetherCreatesAndLosesNothing) {
    startServer();
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    setBalance(aliceId_, BalanceKind::Money, 8 * kTenMillion);
    setBalance(aliceId_, BalanceKind::Cash, 10'000);
    // The pack adds 40,000 cash. From 10,000 that makes 50,000, premium and avatar take 40,000 and
    // 10,000, and the deposit settled later brings 10,000, the final figure checked at the end.
    buyCashFromTheStore(alice);

    // Of 80,000,000, 30,000,000 go into the safe and 10,000,000 come back, which leaves 60,000,000
    // in hand for the 30,000,000 of presents that follow.
    EXPECT_EQ(safe(alice, 1, 3 * kTenMillion).safeBalance, 3 * kTenMillion);
    EXPECT_EQ(safe(alice, 0, kTenMillion).safeBalance, 2 * kTenMillion);
    ASSERT_EQ(sendPresent(alice, "bobby1-nick", 2 * kTenMillion), result::kOk);
    // Carol never logs on, so this present is still waiting when the books are checked. Its money
    // must then be found in a pool for the sum to reach zero.
    ASSERT_EQ(sendPresent(alice, "carol1-nick", kTenMillion), result::kOk);
    const auto pushed = bobby.next<MailList>();
    ASSERT_TRUE(pushed && pushed->mails.size() == 1);
    EXPECT_EQ(accept(bobby, pushed->mails[0].mailId).result, result::kOk);
    EXPECT_EQ(buy(alice, 0).result, result::kOk);
    EXPECT_EQ(buy(alice, 1).result, result::kOk);
    EXPECT_TRUE(askDeposit(alice, "Alice Bank", 10'000));
    {
        // The inner block closes this second store before the sessions carry on.
        auto store = AccountStore::open(config_.databasePath, clock());
        DepositDesk desk(config_.economy, config_.edition, *store, clock());
        EXPECT_EQ(desk.settle(store->deposits().list(false).at(0).requestId).status,
                  DepositStatus::Done);
    }
    // Bobby logs on again on the same connection and finds his books as they were.
    const auto again = testing::readLogonReply(bobby.client->logon("bobby1", kPassword));
    ASSERT_EQ(again.result, 0);
    // The logon reply is compared with the database, so a second logon on an open connection must
    // neither reset nor repeat what Bobby accepted.
    EXPECT_EQ(again.money, balanceOf(bobbyId_, BalanceKind::Money));
    EXPECT_EQ(safe(bobby, 1, kTenMillion).safeBalance, kTenMillion);
    // Refusals on the way change nothing.
    EXPECT_EQ(sendPresent(alice, "alice1-nick", kTenMillion), result::kPresentFailed);
    // Alice has 10,000 cash left from the deposit, too little for premium.
    EXPECT_EQ(buy(alice, 0).result, result::kBuyFailed);
    // Stops the server first so that nothing changes the balances while they are being added up.
    stopServer();

    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Cash), 10'000);
    EXPECT_EQ(balanceOf(aliceId_, BalanceKind::Safe), 2 * kTenMillion);
    expectBooksBalance();
}

}  // namespace
}  // namespace pelora::server
