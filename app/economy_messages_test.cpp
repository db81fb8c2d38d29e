// The economy messages from the server over loopback: mail list and accept, present and
// name-check results, the in-app purchase hand-shake with the host, purchase and exchange
// results, the sign-up result, the deposit-request result and the jackpot table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/client_fixture.h"
#include "ui/mail_list_view.h"
#include "ui/popup_dialog.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The expected toasts, compared byte for byte with what the host recorded. The line break and the
// blank after it in the two present texts are part of the message.
const std::string kPresentSent = "Бэлэг илгээлт амжилттай\n боллоо.";
const std::string kNoSuchName = "Ашиглагдаагүй нэр.";
const std::string kPresentFailed = "Бэлэг илгээлт амжилтгүй\n боллоо.";
const std::string kIdRegistered = "Бүртгэгдсэн ID байна дахиад хийнэ үү";
const std::string kRegistered = "Амжилттай Бүртгэгдлээ .";
const std::string kNoMoreSignUps = "Дахин шинээр бүртгүүлэх бололмжгүй";
const std::string kDepositRegistered = "Төлбөр төлөх хүсэлт бүртгэгдлээ.";

// A mailbox stand-in: keeps what the main controller told it.
class MailBoxProbe : public CPopupDialog, public CMailListView {
public:
    // The probe needs both bases: the controller holds the popup as a node and reaches these two
    // methods through a dynamic_cast to CMailListView, which gives null for a dialog without that
    // base.
    void initList() override { ++rebuilds; }
    void DeletePostList(int32_t mailId) override { deleted.push_back(mailId); }
    int rebuilds = 0;
    // The ids in the order they were told, including ids that were not in the mail list.
    std::vector<int32_t> deleted;
};

// Any other dialog: the sign-up form, say.
class DialogProbe : public CPopupDialog {};

struct Mail {
    int32_t id;
    int32_t kind;
    int64_t amount;
    std::string text;
};

// Writes the records back to back in wire order: id, kind, amount, text. No count goes in front,
// so the reader continues until the packet ends, and an empty vector gives a packet without a
// body, which means an empty list.
CPacket mailList(const std::vector<Mail>& mails) {
    CPacket packet(OP_SC_MAIL_LIST);
    for (const Mail& mail : mails) {
        packet.append<int32_t>(mail.id);
        packet.append<int32_t>(mail.kind);
        packet.append<int64_t>(mail.amount);
        packet << mail.text;
    }
    return packet;
}

// Builds the replies whose whole body is one result byte.
CPacket withResult(uint16_t opcode, uint8_t result) {
    CPacket packet(opcode);
    packet.append<uint8_t>(result);
    return packet;
}

class EconomyMessagesTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        mailbox_ = std::make_shared<MailBoxProbe>();
        // The factory returns the same probe that the test holds, so the counters read through
        // mailbox_ belong to the dialog the controller talks to. The sign-up factory below makes a
        // new dialog on each call instead.
        registerPopup(popup::kMailBox, [this] { return mailbox_; });
        registerPopup(popup::kMemberJoin, [] { return std::make_shared<DialogProbe>(); });
        registerBuiltinPopups();
        connect();
    }

    std::vector<int32_t> mailIds() const {
        std::vector<int32_t> ids;
        for (const PRESENT_ITEM_INFO& item : main_->m_MailList) {
            ids.push_back(item.mailId);
        }
        return ids;
    }

    // The controller passes over a mailbox that is not visible, so this flag decides whether a
    // message reaches the probe.
    void showMailBox(bool shown) { main_->setVisible_UI(popup::kMailBox, shown); }

    std::vector<std::string> toasts() const { return host_.toasts(); }
    // Returns the toasts added since the last call: with 3 seen and 5 recorded, the last two. It
    // depends on the host's list still growing. Once that list stands at its limit its length no
    // longer changes and new toasts would be missed, which is why the flood test looks at the host
    // directly.
    std::vector<std::string> newToasts() {
        std::vector<std::string> all = host_.toasts();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(toastsSeen_),
                                       all.end());
        toastsSeen_ = all.size();
        return fresh;
    }

    std::shared_ptr<MailBoxProbe> mailbox_;
    size_t toastsSeen_ = 0;
};

TEST_F(EconomyMessagesTest, AMailListReplacesTheListAndRefreshesBadgeAndOpenMailbox) {
    main_->changeScene(kSceneChannel);
    showMailBox(true);
    // The first text holds raw bytes that are not valid UTF-8 and must arrive unchanged. The last
    // amount, 2 to the power 40, does not fit in 32 bits and so shows that the full 64-bit field
    // is read.
    deliver(mailList({{11, 1, 5'000, "from \xB1\xE8"}, {12, 2, -1, ""}, {13, 0, 1LL << 40, "x"}}));

    ASSERT_EQ(main_->m_MailList.size(), 3u);
    // Refers into the list itself, which the next mail list clears, so it may only be used before
    // the second delivery.
    const PRESENT_ITEM_INFO& first = main_->m_MailList[0];
    EXPECT_EQ(first.mailId, 11);
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.amount, 5'000);
    EXPECT_EQ(first.text, "from \xB1\xE8");
    // This field is not on the wire; the handler sets it to 0.
    EXPECT_EQ(first.reserved, 0);
    EXPECT_EQ(main_->m_MailList[2].amount, 1LL << 40);
    EXPECT_EQ(screen()->badgeRefreshes, 1);
    EXPECT_EQ(mailbox_->rebuilds, 1);
    EXPECT_TRUE(log_.mentions("OP_SC_MAIL_LIST"));

    // An empty list empties, refreshes the badge, and leaves the open mailbox alone.
    deliver(mailList({}));
    EXPECT_THAT(main_->m_MailList, IsEmpty());
    EXPECT_EQ(screen()->badgeRefreshes, 2);
    // Still 1: the handler rebuilds an open mailbox only when the new list has entries.
    EXPECT_EQ(mailbox_->rebuilds, 1);
}

TEST_F(EconomyMessagesTest, OnlyTheChannelAndTheLobbyHaveAMailBadgeAndAHiddenMailboxWaits) {
    struct Case {
        int scene;
        int refreshes;
    };
    // The lobby also expects 1 although the channel came before it, so the count belongs to the
    // screen in use and starts again with each change of scene.
    for (const Case& c : {Case{kSceneChannel, 1}, Case{kSceneLobby, 1}, Case{kSceneHoldem, 0},
                          Case{kSceneLoading, 0}}) {
        main_->changeScene(c.scene);
        showMailBox(false);
        deliver(mailList({{1, 0, 10, "a"}}));
        EXPECT_EQ(screen()->badgeRefreshes, c.refreshes) << c.scene;
    }
    // Checked once after the loop, as the probe is shared and its count covers all four
    // deliveries.
    EXPECT_EQ(mailbox_->rebuilds, 0) << "a hidden mailbox rebuilds when shown";
}

TEST_F(EconomyMessagesTest, AMailListCutInsideARecordKeepsTheRecordsBefore) {
    main_->changeScene(kSceneLobby);
    CPacket cut = mailList({{21, 0, 100, "one"}, {22, 0, 200, "two"}});
    // The third record gets its id and kind, 8 bytes, but neither amount nor text, so it is
    // dropped while the two complete ones stay.
    cut.append<int32_t>(23);  // a third record that stops after its id
    cut.append<int32_t>(0);
    deliver(cut);
    EXPECT_THAT(mailIds(), ElementsAre(21, 22));
    EXPECT_EQ(screen()->badgeRefreshes, 1);
}

TEST_F(EconomyMessagesTest, AcceptingAPresentRemovesItsMail) {
    main_->changeScene(kSceneLobby);
    deliver(mailList({{1, 0, 10, "a"}, {2, 0, 20, "b"}, {3, 0, 30, "c"}}));
    showMailBox(true);
    // The mail list above has already refreshed the badge, so the cases count from here.
    const int refreshesBefore = screen()->badgeRefreshes;

    // `left`, `deleted` and `badgeRefreshes` are running totals over the rows, while `toasts`
    // holds only what the row itself adds. The rows therefore depend on their order.
    struct Case {
        const char* what;
        uint8_t result;
        int32_t mailId;
        std::vector<int32_t> left;
        std::vector<int32_t> deleted;
        std::vector<std::string> toasts;
        int badgeRefreshes;
    };
    // Accepting 2 leaves 1 and 3 without a toast. Accepting 99 finds nothing to erase, yet the
    // mailbox and the badge are still told. The refusal of 1 keeps that mail, shows a toast and
    // touches neither.
    const Case cases[] = {
        {"accepted", 0, 2, {1, 3}, {2}, {}, 1},
        {"not in the list", 0, 99, {1, 3}, {2, 99}, {}, 2},
        {"refused", 1, 1, {1, 3}, {2, 99}, {"수령에 실패 하였습니다."}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Input is switched off first, as after a request, so the check at the end proves that the
        // reply itself switched it on.
        main_->SetInputEnable(false);
        CPacket accept(OP_SC_ACCEPT_PRESENT);
        accept.append<uint8_t>(c.result);
        accept.append<int32_t>(c.mailId);
        deliver(accept);
        EXPECT_EQ(mailIds(), c.left);
        EXPECT_EQ(mailbox_->deleted, c.deleted);
        EXPECT_EQ(newToasts(), c.toasts);
        EXPECT_EQ(screen()->badgeRefreshes - refreshesBefore, c.badgeRefreshes);
        EXPECT_FALSE(inputPaused());
    }
}

TEST_F(EconomyMessagesTest, SendPresentResultsToastAndLiftTheBackdropWhateverTheResult) {
    main_->changeScene(kSceneChannel);
    struct Case {
        uint8_t result;
        std::string toast;
        int closedNotices;
    };
    // 0 and 2 have texts of their own, and the other results, here 1 and 3, share the failure
    // text. The last number is a running total: each reply closes the screen's popup once, refused
    // or not.
    const Case cases[] = {
        {0, kPresentSent, 1}, {2, kNoSuchName, 2}, {1, kPresentFailed, 3}, {3, kPresentFailed, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        main_->SetInputEnable(false);
        deliver(withResult(OP_SC_SEND_PRESENT, c.result));
        EXPECT_THAT(newToasts(), ElementsAre(c.toast));
        EXPECT_EQ(screen()->closedNotices, c.closedNotices);
        EXPECT_FALSE(inputPaused());
    }
}

TEST_F(EconomyMessagesTest, NameChecksGoToTheDialogThatAsked) {
    // Nobody asked: ignored, input still comes back.
    main_->SetInputEnable(false);
    deliver(withResult(OP_SC_MEMBER_CHECK, 1));
    EXPECT_FALSE(inputPaused());

    std::vector<int> results;
    // The callback refers to the local vector and stays set in the controller, so no further name
    // check may arrive once this test has ended.
    main_->m_CheckResultCallback = [&results](uint8_t result) { results.push_back(result); };
    for (uint16_t opcode : {OP_SC_PRESENT_NICK_CHECK, OP_SC_MEMBER_CHECK}) {
        main_->SetInputEnable(false);
        // Each opcode carries a different byte, so the order in `results` shows that both reach
        // the callback and that the byte is passed on without being interpreted.
        deliver(withResult(opcode, opcode == OP_SC_MEMBER_CHECK ? 0 : 200));
        EXPECT_FALSE(inputPaused());
    }
    EXPECT_THAT(results, ElementsAre(200, 0));
    EXPECT_TRUE(static_cast<bool>(main_->m_CheckResultCallback)) << "the callback stays set";
}

TEST_F(EconomyMessagesTest, TheInAppHandShakeGoesThroughTheHost) {
    CPacket key(OP_SC_INAPP_KEY);
    key << std::string("MIIBIjAN-key");
    deliver(key);
    CPacket buy(OP_SC_INAPP_BUY);
    buy << std::string("payload-7f3a91") << std::string("gold_100");
    deliver(buy);
    // Result 1 must cause no host call and result 0 exactly one, which is why RequestCheckPayload
    // appears once in the list below.
    deliver(withResult(OP_SC_INAPP_PAYLOAD_CHECK, 1));
    deliver(withResult(OP_SC_INAPP_PAYLOAD_CHECK, 0));

    std::vector<std::string> calls;
    for (const host::HostCallRecord& call : host_.calls()) {
        std::string line = call.method;
        for (const std::string& arg : call.args) {
            line += " " + arg;
        }
        calls.push_back(line);
    }
    // The host records the payload only by its length, 14 bytes here, and the item name in full.
    EXPECT_THAT(calls, ElementsAre("InAppInit MIIBIjAN-key", "InAppBuyItem <14 bytes> gold_100",
                                   "RequestCheckPayload"));
    EXPECT_TRUE(log_.mentions("Public Key : MIIBIjAN-key"));
    EXPECT_TRUE(log_.mentions("itemName : gold_100"));
    EXPECT_FALSE(log_.mentions("payload-7f3a91")) << "the payload vouches for a purchase";

    // The host's answers go back to the server in order.
    forgetSent();
    main_->SendCheckPayLoad("payload-7f3a91");
    main_->SendInAppFinish("order-1", "signature-1");
    std::vector<CPacket> sent = sentSince(2);
    ASSERT_EQ(sent.size(), 2u);
    std::string text, second;
    EXPECT_EQ(sent[0].opcode(), OP_CS_INAPP_PAYLOAD_CHECK);
    sent[0] >> text;
    EXPECT_EQ(text, "payload-7f3a91");
    EXPECT_EQ(sent[1].opcode(), OP_CS_INAPP_FINISH);
    // Reading consumes the packet, so the order id must be taken before the signature.
    sent[1] >> text >> second;
    EXPECT_EQ(text, "order-1");
    EXPECT_EQ(second, "signature-1");
}

// A hostile server can send store frames and toasts without end: the host's record stays the
// same size whatever it sends, and keeps no payload.
TEST_F(EconomyMessagesTest, AFloodOfStoreFramesLeavesTheHostRecordBounded) {
    // 19 * 1024 is 19456 bytes, which leaves 544 of the 20000 for the item name and whatever else
    // the frame holds.
    const std::string big(19 * 1024, 'p');  // a frame carries at most 20000 bytes
    for (int i = 0; i < 100; ++i) {
        CPacket key(OP_SC_INAPP_KEY);
        key << big;
        peer_->send(key);
        CPacket buy(OP_SC_INAPP_BUY);
        buy << big << std::string("gold_100");
        peer_->send(buy);
        peer_->send(withResult(OP_SC_BUY_RESULT, 1));
    }
    deliver(withResult(OP_SC_BUY_RESULT, 1));
    const auto calls = host_.calls();
    // The loop causes 200 store calls, two a round, and with the frame after it there are 101
    // purchase toasts. Both equalities need the limit to be reached, so they hold only while
    // kKeptRecords is at most 101.
    EXPECT_EQ(calls.size(), host::DesktopHost::kKeptRecords);
    size_t keptBytes = 0;
    for (const host::HostCallRecord& call : calls) {
        for (const std::string& arg : call.args) {
            keptBytes += arg.size();
        }
    }
    // With at most 101 records this bound is no more than 6464 bytes, so a single text of 19456
    // bytes kept whole would already break it.
    EXPECT_LT(keptBytes, host::DesktopHost::kKeptRecords * 64);
    EXPECT_EQ(host_.toasts().size(), host::DesktopHost::kKeptRecords);
}

TEST_F(EconomyMessagesTest, PurchaseAndExchangeResultsToastAndGiveInputBack) {
    struct Case {
        uint16_t opcode;
        uint8_t result;
        std::string toast;
    };
    // Only 0 is a success; the failures use different non-zero values, 1 and 4, to show that the
    // rest are treated alike. Both exchange opcodes must react in the same way.
    const Case cases[] = {
        {OP_SC_BUY_RESULT, 0, "Buy Success."},
        {OP_SC_BUY_RESULT, 1, "Buy Fail."},
        {OP_SC_EXCHANGE_RESULT, 0, "성공적으로 교환 되었습니다."},
        {OP_SC_EXCHANGE_RESULT, 4, "교환에 실패하였습니다."},
        {OP_SC_EXCHANGE_RESULT_2, 0, "성공적으로 교환 되었습니다."},
        {OP_SC_EXCHANGE_RESULT_2, 1, "교환에 실패하였습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.opcode) + " " + std::to_string(c.result));
        main_->SetInputEnable(false);
        deliver(withResult(c.opcode, c.result));
        EXPECT_THAT(newToasts(), ElementsAre(c.toast));
        EXPECT_FALSE(inputPaused());
    }
}

TEST_F(EconomyMessagesTest, SignUpResultZeroReportsTheIdTakenAndEveryOtherASuccess) {
    // The server's reading: 0 means the ID is taken; anything else means registered.
    struct Case {
        uint8_t result;
        std::vector<std::string> toasts;
        bool formStaysOpen;
    };
    // Result 2 is also a success and adds a second toast after the first. 7 stands for a value
    // without a meaning of its own.
    const Case cases[] = {
        {0, {kIdRegistered}, true},
        {1, {kRegistered}, false},
        {2, {kRegistered, kNoMoreSignUps}, false},
        {7, {kRegistered}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        // Shown again in every round, because a successful result hides the form.
        main_->setVisible_UI(popup::kMemberJoin, true);
        main_->SetInputEnable(false);
        deliver(withResult(OP_SC_MEMBER_JOIN, c.result));
        EXPECT_EQ(newToasts(), c.toasts);
        EXPECT_EQ(main_->GetUI_Ptr(popup::kMemberJoin)->isVisible(), c.formStaysOpen);
        EXPECT_FALSE(inputPaused());
    }
}

TEST_F(EconomyMessagesTest, ADepositRequestResultToastsAndClosesTheDialog) {
    main_->changeScene(kSceneLobby);
    main_->SetInputEnable(false);
    // The packet has no body: the handler reads nothing from it and its arrival alone counts as
    // the answer.
    deliver(CPacket(OP_SC_DEPOSIT_REQUEST));
    EXPECT_THAT(newToasts(), ElementsAre(kDepositRegistered));
    EXPECT_EQ(screen()->closedNotices, 1);
    EXPECT_FALSE(inputPaused());
}

TEST_F(EconomyMessagesTest, JackpotRecordsOutsideTheTableAreSkipped) {
    // Fills the table with a value that no accepted record carries, so an entry that was not
    // written can be recognised.
    main_->m_GameValues.fill(-1);
    CPacket table(OP_SC_JACKPOT_TABLE);
    // Each pair is value first, then index, as on the wire. Index 12 is stored while 13, -1 and
    // 2000000000 are skipped. The good records for 7 and 12 come after bad ones, which shows that
    // a skipped record does not end the reading.
    const std::pair<int64_t, int32_t> records[] = {{1'000, 0}, {13'000, 13}, {-5, -1},
                                                   {7'777, 7}, {12'000, 12}, {9, 2'000'000'000}};
    for (const auto& [value, index] : records) {
        table.append<int64_t>(value);
        table.append<int32_t>(index);
    }
    deliver(table);
    EXPECT_EQ(main_->m_GameValues[0], 1'000);
    EXPECT_EQ(main_->m_GameValues[7], 7'777);
    EXPECT_EQ(main_->m_GameValues[12], 12'000);
    // Looks at entries no record named, next to those that were written, to catch a value stored
    // in the wrong place.
    for (int untouched : {1, 2, 6, 8, 11}) {
        EXPECT_EQ(main_->m_GameValues[untouched], -1) << untouched;
    }
}

}  // namespace
