/*
 * Checks that a composed receipt text parses back to the same order id, payload and item name, and
 * that parsing refuses texts that stray from that layout.
 */
#include "net/messages/store_receipt.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kOrder = "00112233445566778899aabbccddeeff";

TEST(StoreReceipt, ReadsBackWhatWasWritten) {
    const auto text = store_receipt::compose({kOrder, "abcd", "cash_30000"});
    ASSERT_TRUE(text);
    const auto read = store_receipt::parse(*text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->orderId, kOrder);
    EXPECT_EQ(read->payload, "abcd");
    EXPECT_EQ(read->itemName, "cash_30000");
    // The text is line-based, so a newline inside the payload would spill into a line of its own;
    // compose has to refuse it.
    EXPECT_FALSE(store_receipt::compose({kOrder, "ab\ncd", "x"}));
}

TEST(StoreReceipt, RefusesAnythingElse) {
    const std::string good = *store_receipt::compose({kOrder, "abcd", "cash_30000"});
    // Most cases break one rule: the 'G' order keeps the full 32 characters, so its length can't
    // explain the refusal.
    const std::string cases[] = {
        "",
        "pelora-sandbox-receipt 2\norder " + std::string(kOrder) + "\npayload abcd\nitem x",
        good + "\nextra line",
        "pelora-sandbox-receipt 1\norder 0011\npayload abcd\nitem x",
        "pelora-sandbox-receipt 1\norder " + std::string(32, 'G') + "\npayload abcd\nitem x",
        "pelora-sandbox-receipt 1\norder " + std::string(kOrder) + "\npayload \nitem x",
        "pelora-sandbox-receipt 1\norder " + std::string(kOrder) + "\npayload " +
            std::string(129, 'a') + "\nitem x",
        "pelora-sandbox-receipt 1\r\norder " + std::string(kOrder) + "\npayload abcd\nitem x",
        "pelora-sandbox-receipt 1\norder " + std::string(kOrder) + "\nitem x\npayload abcd",
    };
    for (const auto& text : cases) {
        // Streaming the text identifies which case failed, since the loop has no index.
        EXPECT_FALSE(store_receipt::parse(text)) << text;
    }
}

}  // namespace
