#include "app/text/str_conv.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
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

// Plain ASCII is handed back as it is, without the converter: it must be what iconv itself
// makes of every ASCII byte, and a text with one byte above it still goes through iconv.
TEST(StrConvA2u, AsciiTextIsWhatIconvMakesOfIt) {
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
    }
    iconv_t cd = iconv_open("utf-8", "euc-kr");
    ASSERT_NE(reinterpret_cast<intptr_t>(cd), -1);  // iconv_open fails with (iconv_t)-1
    std::string converted(ascii.size() * 2, '\0');
    char* in = ascii.data();
    size_t inLeft = ascii.size();
    char* out = converted.data();
    size_t outLeft = converted.size();
    ASSERT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    converted.resize(converted.size() - outLeft);

    EXPECT_EQ(StrConv::a2u(ascii), converted);
    EXPECT_EQ(StrConv::a2u(ascii + "\xFF\xFF"), "") << "no EUC-KR pair: through iconv, refused";
    EXPECT_EQ(StrConv::a2u(ascii + kHongEucKr), converted + kHongUtf8);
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
