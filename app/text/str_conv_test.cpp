#include "app/text/str_conv.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// "홍길동" in EUC-KR and in UTF-8.
constexpr const char* kHongEucKr = "\xC8\xAB\xB1\xE6\xB5\xBF";
constexpr const char* kHongUtf8 = "홍길동";

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

TEST(StrConvA2u, ConvertsOrGivesEmptyText) {
    const struct {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"empty", "", ""},
        {"ascii unchanged", "Player_01 !?~", "Player_01 !?~"},
        {"three syllables", kHongEucKr, kHongUtf8},
        {"mixed", std::string("[") + kHongEucKr + "] 99", std::string("[") + kHongUtf8 + "] 99"},
        // The mailbox's Cyrillic sender label is held in EUC-KR as well.
        {"cyrillic", "\xAC\xA1\xAC\xD3\xAC\xE3\xAC\xD1\xAC\xDF", "Авсан"},
        {"truncated lead byte", "\xC8", ""},
        {"truncated after good text, no partial result", std::string(kHongEucKr) + "\xB1", ""},
        {"invalid pair", "ab\xFF\xFF", ""},
        {"long text", repeat(kHongEucKr, 2000), repeat(kHongUtf8, 2000)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrConv::a2u(c.input), c.expected) << c.name;
        EXPECT_EQ(StrConv::a2u(c.input.c_str()), c.expected) << c.name;
    }
}

TEST(StrConvA2u, ThreeHangulSyllablesAreSixBytesInAndNineOut) {
    ASSERT_EQ(std::string(kHongEucKr).size(), 6u);
    EXPECT_EQ(StrConv::a2u(kHongEucKr).size(), 9u);
}

TEST(StrConvA2u, NullTextIsEmpty) {
    EXPECT_EQ(StrConv::a2u(static_cast<const char*>(nullptr)), "");
}

TEST(StrConvA2u, HeldStringEndsAtItsFirstZeroByte) {
    const std::string held = std::string(kHongEucKr) + std::string(1, '\0') + "\xC8";
    EXPECT_EQ(StrConv::a2u(held), kHongUtf8);
}

// Screens on the main thread and tools on others may convert at once; a converter shared
// without a guard would mix their states (and ThreadSanitizer would flag it).
TEST(StrConvA2u, ConcurrentConversionsStayIndependent) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                const bool good = (i + t) % 2 == 0;
                const std::string result = StrConv::a2u(good ? kHongEucKr : "\xB1");
                if (result != (good ? kHongUtf8 : "")) {
                    ++failures[static_cast<size_t>(t)];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
