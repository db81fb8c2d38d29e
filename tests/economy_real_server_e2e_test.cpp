// The real client against the real server's economy in one process: a cash purchase from the
// desktop's sandbox store, a present from a second player reaching the open client at once and
// accepted there, and the safe, all through the client's own message handling.

#include <gtest/gtest.h>

#include <algorithm>

#include "host/sandbox_store.h"
#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "server/security/store_signature.h"
#include "tests/real_server_client_fixture.h"

namespace {

using pelora::server::BalanceKind;
using pelora::server::LedgerAccount;

class EconomyRealServerTest : public harness::RealServerClientTest {
protected:
    std::int64_t balanceOf(const char* loginId, BalanceKind kind) {
        auto store = pelora::server::AccountStore::open(config_.databasePath);
        return store->ledger()
            .balance(LedgerAccount::player(store->findByLoginId(loginId)->userId, kind))
            .value_or(-1);
    }
    bool toastShown(const std::string& text) {
        const auto toasts = client().toasts();
        return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
    }
};

TEST_F(EconomyRealServerTest, CashBoughtFromTheSandboxStoreIsCreditedByTheServer) {
    const auto keys = pelora::server::generateStoreKeyPair();
    ASSERT_TRUE(keys);
    config_.inAppPublicKey = keys->publicKeyHex;
    startWithClient();
    client().host().setSandboxStore(host::SandboxStore::fromHex(keys->privateKeyHex));

    // The player presses "cash" with no cash: the server asks for a store purchase.
    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("cash"); })) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.cash == 30'000; }))
        << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return toastShown("Buy Success."); }))
        << client().describe();
    EXPECT_TRUE(toastShown("Sandbox store: cash_30000 bought"));
    EXPECT_EQ(balanceOf("player01", BalanceKind::Cash), 30'000);
    EXPECT_TRUE(client().whereInTheClear(keys->privateKeyHex).empty());
}

TEST_F(EconomyRealServerTest, APresentFromAnotherPlayerArrivesAtOnceAndIsAccepted) {
    startWithClient();
    const auto friendPlayer = logOn("friend02");
    friendPlayer.send(SendPresentRequest{"Player", 1, 20'000'000}.packet());
    ASSERT_TRUE(nextOf<SendPresentReply>(friendPlayer));

    ASSERT_TRUE(client().advanceUntil([&] { return main().m_MailList.size() == 1; }))
        << client().describe();
    const PRESENT_ITEM_INFO mail = main().m_MailList[0];
    EXPECT_EQ(mail.amount, 20'000'000);
    main().SendPacket(AcceptPresentRequest{mail.mailId});
    ASSERT_TRUE(client().advanceUntil([&] {
        return main().m_MailList.empty() &&
               main().My_Infomation.money == kStartingBalance + 20'000'000;
    })) << client().describe();
    EXPECT_EQ(balanceOf("player01", BalanceKind::Money), kStartingBalance + 20'000'000);
    EXPECT_EQ(balanceOf("friend02", BalanceKind::Money), kStartingBalance - 20'000'000);

    // Into the safe and part of it back: the channel screen shows what the server says.
    main().SendPacket(SafeInOutRequest{1, 50'000'000});
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.safeMoney == 50'000'000; }))
        << client().describe();
    main().SendPacket(SafeInOutRequest{0, 20'000'000});
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.safeMoney == 30'000'000; }))
        << client().describe();
    EXPECT_EQ(main().My_Infomation.money, kStartingBalance - 10'000'000);
    EXPECT_EQ(balanceOf("player01", BalanceKind::Safe), 30'000'000);
}

}  // namespace
