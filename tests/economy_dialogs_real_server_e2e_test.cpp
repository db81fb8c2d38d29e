// The money dialogs between the real client and the real server in one process over loopback:
// money into the safe and back, a present to a second account accepted there and one from it
// accepted in the client's mailbox, a deposit request the operator settles, and the premium
// membership bought in the shop with sandbox cash, each through the dialogs as a player uses
// them. The server's ledger is read after each flow: what left one balance arrived in another.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_main.h"
#include "engine/widgets/button.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "host/sandbox_store.h"
#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/result_codes.h"
#include "scenes/dialogs/shop_dlg.h"
#include "server/deposit_admin.h"
#include "server/security/store_signature.h"
#include "server/store/account_store.h"
#include "server/store/ledger.h"
#include "tests/real_server_client_fixture.h"
#include "ui/popup_ids.h"

namespace {

using pelora::server::AccountStore;
using pelora::server::BalanceKind;
using pelora::server::LedgerAccount;
using pelora::server::testing::TestPlayer;

// Runs the flows on one client logged on as player01. Expected values are written against
// kStartingBalance, and each flow compares the client's own numbers with the server's records,
// read straight from the database file.
class EconomyRealServerE2E : public harness::RealServerClientTest {
protected:
    // The base SetUp comes first, then the key goes into config_, then startWithClient brings up
    // the server with that configuration. A key set after the start would come too late for the
    // shop test.
    void SetUp() override {
        RealServerClientTest::SetUp();
        // The server trusts the sandbox store's receipts by this key.
        storeKeys_ = pelora::server::generateStoreKeyPair().value();
        // The server gets the public half; the private half stays in storeKeys_ until the shop
        // test hands it to the sandbox store.
        config_.inAppPublicKey = storeKeys_.publicKeyHex;
        ASSERT_NO_FATAL_FAILURE(startWithClient());
        // Input comes back once the logon's first messages are through.
        ASSERT_TRUE(client().advanceUntil([&] {
            // Both conditions matter: paused listeners would swallow the first tap, and the
            // balance checks need the starting money to have reached the client.
            return !main().areListenersPaused() && main().My_Infomation.money == kStartingBalance;
        })) << client().describe();
    }

    // Opens its own handle on the server's database file for each read, so it sees what was stored
    // and not what the client believes. A balance the ledger does not return reads as 0, so a zero
    // here can also mean no entry.
    int64_t ledgerBalance(const std::string& loginId, BalanceKind kind) {
        auto store = AccountStore::open(config_.databasePath);
        return store->ledger().balance(LedgerAccount::player(userIdOf(loginId), kind)).value_or(0);
    }
    // A backdrop node that does not exist counts as not shown, so this is false both before the
    // first dialog and after one closes.
    bool backdrop() {
        const auto bg = client().find("popupBG");
        return bg && bg->isVisible();
    }
    // Opens a dialog from its channel button once the screen takes input again.
    void open(const char* button, int id) {
        // The tap is tried again on each frame until it succeeds, which covers the time in which
        // input is still paused from an earlier request.
        ASSERT_TRUE(client().advanceUntil([&] { return client().tap(button); }))
            << client().describe();
        // No frame runs between the tap and this check, so the dialog has to be up by the time the
        // tap returns. A failed assertion leaves just this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(client().popup(id) && client().popup(id)->isVisible());
    }
    // Enters digits through the dialog's number pad, one button per character: '1' taps
    // bg/number_1. The characters must be digits that the pad has a button for.
    void keys(int id, std::string_view digits) {
        for (char digit : digits) {
            ASSERT_TRUE(client().tapInPopup(id, std::string("bg/number_") + digit)) << digit;
        }
    }

    // Made in SetUp for each test. The two halves must stay a pair, or a receipt signed with the
    // private one would not match the key in the server's configuration.
    pelora::server::StoreKeyPair storeKeys_;
};

// Puts 1,250,000 in and takes the same amount out, so the closing balances must equal the opening
// ones.
TEST_F(EconomyRealServerE2E, MoneyGoesIntoTheSafeAndBack) {
    ASSERT_NO_FATAL_FAILURE(open("safe", popup::kSafe));
    keys(popup::kSafe, "125");
    // Each add_00 appends two zeros: 125 becomes 12,500 and then 1,250,000.
    ASSERT_TRUE(client().tapInPopup(popup::kSafe, "bg/add_00"));
    ASSERT_TRUE(client().tapInPopup(popup::kSafe, "bg/add_00"));
    ASSERT_TRUE(client().tapInPopup(popup::kSafe, "bg/safe_ok"));
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.safeMoney == 1'250'000; }))
        << client().describe();
    // The amount leaves the money on hand and turns up in the safe, so the two balances still add
    // up to kStartingBalance, in the client as in the ledger.
    EXPECT_EQ(main().My_Infomation.money, kStartingBalance - 1'250'000);
    EXPECT_EQ(ledgerBalance("player01", BalanceKind::Safe), 1'250'000);
    EXPECT_EQ(ledgerBalance("player01", BalanceKind::Money), kStartingBalance - 1'250'000);
    EXPECT_FALSE(backdrop());
    // The mark on the channel's safe button follows the safe's content: shown while it holds
    // money, hidden again once it is emptied below.
    EXPECT_TRUE(client().find("safe/mark_new")->isVisible());

    ASSERT_NO_FATAL_FAILURE(open("safe", popup::kSafe));
    ASSERT_TRUE(client().tapInPopup(popup::kSafe, "bg/withdraw"));
    // With withdraw chosen first, max stands for the whole content of the safe, 1,250,000 here,
    // which is why the wait below expects exactly 0.
    ASSERT_TRUE(client().tapInPopup(popup::kSafe, "bg/max"));
    ASSERT_TRUE(client().tapInPopup(popup::kSafe, "bg/safe_ok"));
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.safeMoney == 0; }))
        << client().describe();
    EXPECT_EQ(main().My_Infomation.money, kStartingBalance);
    EXPECT_EQ(ledgerBalance("player01", BalanceKind::Safe), 0);
    EXPECT_EQ(ledgerBalance("player01", BalanceKind::Money), kStartingBalance);
    EXPECT_FALSE(client().find("safe/mark_new")->isVisible());
}

// Two presents cross: 20,000,000 from player01 to friend02, then 30,000,000 back. The client is
// sender in the first half and receiver in the second, while friend02 speaks plain packets.
TEST_F(EconomyRealServerE2E, APresentReachesTheSecondAccountAndOneFromItIsAcceptedInTheMailbox) {
    ASSERT_NO_FATAL_FAILURE(open("sendMail", popup::kSendPresent));
    ASSERT_TRUE(client().typeInPopup(popup::kSendPresent, "bg/addressee_name", "Friend"));
    ASSERT_TRUE(client().tapInPopup(popup::kSendPresent, "bg/check_nickname"));
    ASSERT_TRUE(client().advanceUntil([&] { return client().messageBox().has_value(); }))
        << client().describe();
    // The check answers that the name is in use, which for an addressee is the good result: the
    // account exists.
    EXPECT_EQ(*client().messageBox(), "Ашиглагдаж байгаа нэр.");
    ASSERT_TRUE(client().tapInPopup(popup::kMessageBox, "bg/ok"));
    keys(popup::kSendPresent, "25000000");
    // The dialog caps the amount while it is keyed: the last zero would make 25,000,000 and the
    // field shows 20,000,000 instead. The amount sent is the capped one, as the debit below
    // confirms.
    EXPECT_EQ(client()
                  .popup(popup::kSendPresent)
                  ->findAs<engine::ui::TextField>("bg/send_money")
                  ->getString(),
              "20000000");
    ASSERT_TRUE(client().tapInPopup(popup::kSendPresent, "bg/give_present"));
    // The sender pays when the present is sent; friend02 has not accepted anything yet at this
    // point.
    ASSERT_TRUE(client().advanceUntil([&] {
        return main().My_Infomation.money == kStartingBalance - 20'000'000;
    })) << client().describe();
    EXPECT_EQ(client().toasts().back(), "Бэлэг илгээлт амжилттай\n боллоо.");
    EXPECT_FALSE(backdrop());

    // The second account finds it in its mailbox and accepts it.
    TestPlayer friend02 = logOn("friend02");
    friend02.send(MailListQuery{}.packet());
    const auto mail = nextOf<MailList>(friend02);
    ASSERT_TRUE(mail);
    ASSERT_EQ(mail->mails.size(), 1u);
    EXPECT_EQ(mail->mails[0].amount, 20'000'000);
    // The text of the mail carries the sender's nickname, not the login ID player01.
    EXPECT_EQ(mail->mails[0].text, "Player");
    friend02.send(AcceptPresentRequest{mail->mails[0].mailId}.packet());
    const auto accepted = nextOf<AcceptPresentReply>(friend02);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->result, result::kOk);
    EXPECT_EQ(ledgerBalance("friend02", BalanceKind::Money), kStartingBalance + 20'000'000);

    // A present back: the client's badge shows it, its mailbox takes it.
    friend02.send(
        SendPresentRequest{.nickname = "Player", .kind = 1, .amount = 30'000'000}.packet());
    // The mail list grows without the mailbox being opened or a query tapped, so the server's
    // notice alone must fill it.
    ASSERT_TRUE(client().advanceUntil([&] { return main().m_MailList.size() == 1; }))
        << client().describe();
    EXPECT_TRUE(client().find("mailBox/mark_new_mail")->isVisible());
    ASSERT_NO_FATAL_FAILURE(open("mailBox", popup::kMailBox));
    // This pointer is kept past the acceptance, so the same list view can be checked for the row's
    // removal.
    const auto rows =
        client().popup(popup::kMailBox)->findAs<engine::ui::ListView>("bg/ListView_mail");
    ASSERT_EQ(rows->getItems().size(), 1u);
    EXPECT_EQ(rows->getItems()[0]->findAs<engine::ui::Text>("sender")->getString(),
              "Авсан Товч нэр : Friend");
    EXPECT_EQ(rows->getItems()[0]->findAs<engine::ui::Text>("message")->getString(),
              "GOLD : 30,000,000");
    // The row's button only brings up a confirmation box; the present is taken when its OK is
    // tapped.
    ASSERT_TRUE(client().tap(*rows->getItems()[0], "get_item"));
    ASSERT_TRUE(client().tapInPopup(popup::kMessageBox, "bg/ok"));
    ASSERT_TRUE(client().advanceUntil([&] {
        // 20,000,000 went out and 30,000,000 came in, so the client ends 10,000,000 above its
        // start.
        return main().My_Infomation.money == kStartingBalance + 10'000'000;
    })) << client().describe();
    EXPECT_TRUE(main().m_MailList.empty());
    EXPECT_TRUE(rows->getItems().empty());
    EXPECT_FALSE(client().find("mailBox/mark_new_mail")->isVisible());
    EXPECT_EQ(ledgerBalance("player01", BalanceKind::Money), kStartingBalance + 10'000'000);
    // friend02 gained 20,000,000 and gave 30,000,000, ending 10,000,000 below its start. The two
    // differences cancel out, so no money was made or lost.
    EXPECT_EQ(ledgerBalance("friend02", BalanceKind::Money), kStartingBalance - 10'000'000);
}

// The nickname check is left out on purpose of the flow, so the refusal has to come in answer to
// the present itself, and neither the client's money nor the ledger may change.
TEST_F(EconomyRealServerE2E, APresentToAnUnknownNicknameIsRefusedAndNothingMoves) {
    ASSERT_NO_FATAL_FAILURE(open("sendMail", popup::kSendPresent));
    ASSERT_TRUE(client().typeInPopup(popup::kSendPresent, "bg/addressee_name", "Nobody"));
    ASSERT_TRUE(client().tapInPopup(popup::kSendPresent, "bg/max"));
    ASSERT_TRUE(client().tapInPopup(popup::kSendPresent, "bg/give_present"));
    ASSERT_TRUE(client().advanceUntil([&] { return !client().toasts().empty(); }))
        << client().describe();
    EXPECT_EQ(client().toasts().back(), "Ашиглагдаагүй нэр.");
    EXPECT_FALSE(backdrop());
    EXPECT_EQ(main().My_Infomation.money, kStartingBalance);
    EXPECT_EQ(ledgerBalance("player01", BalanceKind::Money), kStartingBalance);
}

// Follows a request from the dialog to the stored record, then settles it through the operator's
// function on a separate store handle, outside the client's connection.
TEST_F(EconomyRealServerE2E, ADepositRequestIsRecordedAndTheOperatorsSettlementCreditsCash) {
    ASSERT_NO_FATAL_FAILURE(open("requstDeposit", popup::kDepositMoney));
    ASSERT_TRUE(client().tapInPopup(popup::kDepositMoney, "bg/add_cash_2"));
    ASSERT_TRUE(client().typeInPopup(popup::kDepositMoney, "bg/deposited_name", "Bold Baatar"));
    ASSERT_TRUE(client().tapInPopup(popup::kDepositMoney, "bg/ok"));
    ASSERT_TRUE(client().advanceUntil([&] {
        // The toast alone is not enough: the wait also covers the return of input, which the later
        // tap on the cash button needs.
        return !client().toasts().empty() && !main().areListenersPaused();
    })) << client().describe();
    EXPECT_EQ(client().toasts().back(), "Төлбөр төлөх хүсэлт бүртгэгдлээ.");
    EXPECT_FALSE(backdrop());

    auto store = AccountStore::open(config_.databasePath);
    const auto pending = store->deposits().list(false);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].loginId, "player01");
    EXPECT_EQ(pending[0].depositorName, "Bold Baatar");
    // One tap on add_cash_2 is what makes the request 30,000.
    EXPECT_EQ(pending[0].amount, 30'000);
    int64_t cash = 0;
    ASSERT_EQ(pelora::server::settleDepositRequest(*store, pending[0].requestId, cash), "");
    EXPECT_EQ(cash, 30'000);
    // Gives up the test's own database handle before the client and server go on working.
    store.reset();

    // The "cash" button shows what the operator credited.
    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("cash"); })) << client().describe();
    // The settlement went straight into the database, so the client's figure changes when the
    // server answers this tap.
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.cash == 30'000; }))
        << client().describe();
}

// Goes through the shop twice: once without cash, where buying leads nowhere, and once after a
// sandbox purchase of 30,000, which the membership uses up.
TEST_F(EconomyRealServerE2E, SandboxCashBuysThePremiumMembershipInTheShop) {
    // The store signs with the private half of the pair whose public half SetUp gave the server,
    // so its receipts can be verified there.
    client().host().setSandboxStore(host::SandboxStore::fromHex(storeKeys_.privateKeyHex));
    ASSERT_NO_FATAL_FAILURE(open("shop", popup::kShop));
    auto shop = client().popup(popup::kShop);
    // Short of the price: the membership opens nothing, and "cash" brings a store purchase.
    ASSERT_TRUE(client().tapInPopup(popup::kShop, "bg/premium_item/buy"));
    EXPECT_FALSE(std::dynamic_pointer_cast<CShopDlg>(shop)->buyPanel()->isVisible());
    ASSERT_TRUE(client().tapInPopup(popup::kShop, "bg/my_info/cash"));
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.cash == 30'000; }))
        << client().describe();
    // The button groups the digits in thousands, while My_Infomation holds the plain number.
    EXPECT_EQ(shop->findAs<engine::ui::Button>("bg/my_info/cash")->getTitleText(), "30,000");
    EXPECT_EQ(ledgerBalance("player01", BalanceKind::Cash), 30'000);

    // Retried frame by frame, since input may still be paused from the cash purchase that just
    // finished.
    ASSERT_TRUE(client().advanceUntil([&] {
        return client().tapInPopup(popup::kShop, "bg/premium_item/buy");
    })) << client().describe();
    ASSERT_TRUE(std::dynamic_pointer_cast<CShopDlg>(shop)->buyPanel()->isVisible());
    ASSERT_TRUE(shop->findByPath("bg_buy/bg_premium")->isVisible());
    ASSERT_TRUE(client().tapInPopup(popup::kShop, "bg_buy/buy_item"));
    ASSERT_TRUE(client().advanceUntil([&] {
        // The level and the end of the input pause are awaited together, so the checks below see
        // the finished purchase.
        return main().My_Infomation.premiumLevel >= 1 && !main().areListenersPaused();
    })) << client().describe();
    EXPECT_EQ(client().toasts().back(), "Buy Success.");
    // The membership costs the whole purchase: 30,000 minus 30,000 leaves 0 in the client and in
    // the ledger.
    EXPECT_EQ(main().My_Infomation.cash, 0);
    EXPECT_EQ(ledgerBalance("player01", BalanceKind::Cash), 0);
    EXPECT_TRUE(client().find("mark_premium")->isVisible()) << "the channel's premium mark";
    ASSERT_TRUE(client().advanceUntil([&] {
        // The remaining days may be filled in some frames after the level changes, so visibility
        // and text are polled instead of checked once.
        return shop->findByPath("bg/my_info/day")->isVisible() &&
               !shop->findAs<engine::ui::Text>("bg/my_info/day")->getString().empty();
    })) << client().describe();
    EXPECT_TRUE(shop->findByPath("bg/my_info/mark_premium")->isVisible());
}

}  // namespace
