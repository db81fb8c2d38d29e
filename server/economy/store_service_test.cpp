// Store purchases of cash over real sessions: the server asks, the test plays the client and
// its sandbox store, and only a signed receipt for a checked offer to the same account is
// credited, once.

#include "server/economy/store_service.h"

#include <gtest/gtest.h>

#include "net/messages/account_messages.h"
#include "net/messages/result_codes.h"
#include "server/testing/lobby_fixture.h"
#include "server/testing/store_signer.h"

namespace pelora::server {
namespace {

using testing::StoreSigner;
using testing::TestPlayer;

constexpr const char* kOrderA = "00112233445566778899aabbccddeeff";
constexpr const char* kOrderB = "ffeeddccbbaa99887766554433221100";

class StorePurchaseTest : public testing::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        config_.edition = 4;
        config_.inAppPublicKey = signer_.publicKeyHex();
        for (const char* id : {"alice1", "bobby1"}) {
            addAccount(id, std::string(id) + "-nick", kPassword);
        }
    }

    // The logon and the cash query the client makes by itself after it, which brings no offer.
    TestPlayer logOnAsTheClientDoes(const std::string& loginId) {
        TestPlayer player = logOn(loginId);
        player.send(CashQuery{}.packet());
        EXPECT_TRUE(player.next<CashReply>());
        player.expectNothingPending();
        return player;
    }

    // The cash reply to a press of "cash" and the store's purchase request that follows it for
    // a player short of the membership.
    InAppBuyNotice askCash(const TestPlayer& player) {
        player.send(CashQuery{}.packet());
        EXPECT_TRUE(player.next<CashReply>());
        return player.next<InAppBuyNotice>().value_or(InAppBuyNotice{});
    }

    std::uint8_t checkPayload(const TestPlayer& player, const std::string& payload) {
        player.send(InAppPayloadCheckRequest{payload}.packet());
        return player.next<InAppPayloadCheckReply>().value_or(InAppPayloadCheckReply{0xFF}).result;
    }

    // The purchase result; `cash` gets the credited balance when it succeeded.
    std::uint8_t finish(const TestPlayer& player, const std::string& record,
                        const std::string& signature, std::int64_t* cash = nullptr) {
        player.send(InAppFinishRequest{record, signature}.packet());
        auto packet = player.client->receive();
        if (packet && packet->opcode() == OP_SC_CASH) {
            const auto reply = CashReply::read(*packet);
            if (cash != nullptr && reply) {
                *cash = reply->amount;
            }
            packet = player.client->receive();
        }
        if (!packet || packet->opcode() != OP_SC_BUY_RESULT) {
            ADD_FAILURE() << "no purchase result";
            return 0xFF;
        }
        return BuyResultReply::read(*packet).value_or(BuyResultReply{0xFE}).result;
    }

    std::int64_t cashOf(const std::string& loginId) {
        return AccountStore::open(config_.databasePath)->findByLoginId(loginId)->cash;
    }

    StoreSigner signer_;
};

TEST_F(StorePurchaseTest, ASignedReceiptForTheCheckedOfferIsCreditedOnce) {
    startServer();
    const auto alice = logOnAsTheClientDoes("alice1");
    const InAppBuyNotice offer = askCash(alice);
    EXPECT_EQ(offer.itemName, "cash_30000");
    ASSERT_EQ(offer.payload.size(), 32u);
    EXPECT_EQ(checkPayload(alice, offer.payload), result::kOk);

    const std::string record = StoreSigner::record(kOrderA, offer.payload, offer.itemName);
    std::int64_t cash = -1;
    EXPECT_EQ(finish(alice, record, signer_.sign(record), &cash), result::kOk);
    EXPECT_EQ(cash, 30'000);
    EXPECT_EQ(cashOf("alice1"), 30'000);

    // The same receipt again, even after a restart: refused.
    EXPECT_EQ(finish(alice, record, signer_.sign(record)), result::kBuyFailed);
    stopServer();
    startServer();
    const auto again = logOnAsTheClientDoes("alice1");
    EXPECT_EQ(finish(again, record, signer_.sign(record)), result::kBuyFailed);
    EXPECT_EQ(cashOf("alice1"), 30'000);
    // With the membership's price in hand, no purchase is offered.
    again.send(CashQuery{}.packet());
    EXPECT_EQ(again.next<CashReply>().value_or(CashReply{-1}).amount, 30'000);
    again.expectNothingPending();
}

TEST_F(StorePurchaseTest, ForgedUncheckedAndOtherAccountsReceiptsAreRefused) {
    startServer();
    const auto alice = logOnAsTheClientDoes("alice1");
    const auto bobby = logOnAsTheClientDoes("bobby1");
    const InAppBuyNotice offer = askCash(alice);
    const std::string record = StoreSigner::record(kOrderA, offer.payload, offer.itemName);

    // Not checked yet.
    EXPECT_EQ(finish(alice, record, signer_.sign(record)), result::kBuyFailed);
    // Bobby cannot check or use Alice's offer.
    EXPECT_EQ(checkPayload(bobby, offer.payload), result::kPayloadRefused);
    EXPECT_EQ(checkPayload(alice, offer.payload), result::kOk);
    EXPECT_EQ(finish(bobby, record, signer_.sign(record)), result::kBuyFailed);

    StoreSigner otherStore;
    const std::string bigger = StoreSigner::record(kOrderB, offer.payload, "cash_9999999");
    struct Case {
        const char* what;
        std::string record, signature;
    };
    const Case forged[] = {
        {"signed by another key", record, otherStore.sign(record)},
        {"no signature", record, ""},
        {"a signature of another record", record, signer_.sign(bigger)},
        {"a record changed after signing", record + "0", signer_.sign(record)},
        {"signature not hex", record, std::string(128, 'z')},
        {"another item, signed", bigger, signer_.sign(bigger)},
        {"not a record, signed", "give me cash", signer_.sign("give me cash")},
    };
    for (const auto& c : forged) {
        EXPECT_EQ(finish(alice, c.record, c.signature), result::kBuyFailed) << c.what;
    }
    EXPECT_EQ(cashOf("alice1"), 0);
    EXPECT_EQ(cashOf("bobby1"), 0);
    // The genuine receipt still goes through after all that.
    EXPECT_EQ(finish(alice, record, signer_.sign(record)), result::kOk);
    EXPECT_EQ(cashOf("alice1"), 30'000);
}

TEST_F(StorePurchaseTest, WithoutAStoreKeyNothingIsOffered) {
    config_.inAppPublicKey = "test-public-key";
    startServer();
    const auto alice = logOnAsTheClientDoes("alice1");
    alice.send(CashQuery{}.packet());
    EXPECT_TRUE(alice.next<CashReply>());
    alice.expectNothingPending();
    EXPECT_EQ(checkPayload(alice, "00"), result::kPayloadRefused);
}

}  // namespace
}  // namespace pelora::server
