/*
 * Checks the catalogue from several sides: chosen cells against exact copies, one cell against raw
 * bytes, and the whole table for non-empty, well-formed UTF-8. The remaining tests cover lookups
 * outside the table, the column an edition shows and the replacement of "%d". A text changed in
 * the catalogue must be changed here too if it is among the copied cells or expected results.
 */
#include "app/text/message_catalogue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct Cell {
    CatalogueLanguage language;
    int entry;
    const char* text;
};

// Cells chosen for what goes wrong when texts are copied by hand: line breaks, leading,
// trailing and doubled spaces, "%d", full-width punctuation, an en dash, Vietnamese diacritics,
// and cells of one column that hold another language's text.
const Cell kCells[] = {
    {CatalogueLanguage::Korean, 2, "서버와 연결이 종료되었습니다."},
    {CatalogueLanguage::Mongolian, 3, "Нэвтрэх нэр (id) эсвэл нууц үг\n тохирохгүй байна."},
    {CatalogueLanguage::Mongolian, 7, "Давтан нэвтэрлээ."},
    {CatalogueLanguage::Mongolian, 9,
     "Та гар утсандаа суулгасан тоглоомоо \n дахин Update хийж (устгаад google play store- оос "
     "шинээр \n татаж суулгах) байж нэвтэрч тоглох боломжтой."},
    {CatalogueLanguage::Mongolian, 14, "Үнэгүй цэнэглэх эрх %d авсан байна."},
    {CatalogueLanguage::Mongolian, 16, " Эрхэм  орлоо"},
    {CatalogueLanguage::Mongolian, 18,
     "7  хоногийн  1 ба 4 дэх болгонд\n зохиогдох тэмцээнээс хамааран\n 13-ийн покер хаагдаж "
     "байх болсныг\n мэдэгдье!!! "},
    {CatalogueLanguage::Mongolian, 38, " –с доош  хадагламжинд л үнэгүй \nцэнэглэлт боломжтой"},
    {CatalogueLanguage::Korean, 18,
     "매주  월요일 목요일은 이벤트 관계로 인해 \n 13 포커방은 입장을 제한하오니 양해 "
     "부탁드립니다 ."},
    {CatalogueLanguage::Chinese, 0, "结束游戏吗？"},
    {CatalogueLanguage::Chinese, 35, "Refuse Member Join"},
    {CatalogueLanguage::Vietnamese, 6,
     "VÌ MÔI TRƯỜNG GAME THÂN THIỆN SAU KHI KIỂM TRA HÃY THÔNG CẢM"},
    {CatalogueLanguage::Vietnamese, 10, "LOGIN NƠI KHÁCĐÃ GỬI QUÀ"},
    {CatalogueLanguage::Vietnamese, 14,
     "BẠN ĐÃ ĐƯỢC NẠP ĐIỆN MIỄN PHÍ. SỐ HIỆP CÒN LẠI LÀ MỘT HIỆP（%d)"},
    {CatalogueLanguage::Vietnamese, 29, "휴대폰 번호는 숫자로 바르게  입력해주세요."},
};

TEST(MessageCatalogue, CellsHoldTheirTextsByteForByte) {
    for (const Cell& cell : kCells) {
        // The catalogue returns a string_view, so this compares contents, not pointers; the
        // message names the cell, as the loop goes on after a mismatch.
        EXPECT_EQ(catalogueMessage(cell.language, cell.entry), cell.text)
            << "language " << static_cast<int>(cell.language) << ", entry " << cell.entry;
    }
}

// Guards against the compiler re-encoding the source: the test's literals would change the same
// way, so one cell is checked against its UTF-8 bytes. "Давтан" starts D0 94 D0 B0 D0 B2.
TEST(MessageCatalogue, TextsAreUtf8Bytes) {
    const std::string_view text =
        catalogueMessage(CatalogueLanguage::Mongolian, kMsgDuplicateLogin);
    ASSERT_GE(text.size(), 6u);
    // Hex escapes do not depend on how the source file is encoded. Each of these Cyrillic letters
    // takes two bytes, so six bytes cover the first three.
    EXPECT_EQ(text.substr(0, 6), "\xD0\x94\xD0\xB0\xD0\xB2");
}

// Walks the text one character at a time: the lead byte gives the length, and each byte after it
// must have the form 10xxxxxx. For D0 94, D0 >> 5 is 6, so the length is 2, and 94 & C0 is 80, so
// it passes. A text starting at 94 matches no lead pattern, gets length 0 and fails.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Where char is signed, a byte such as D0 would be negative and pass for ASCII in the test
        // below.
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // Catches a character cut off by the end of the text, and keeps the loop below inside the
        // view.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

TEST(MessageCatalogue, EveryCellIsNonEmptyUtf8) {
    for (int language = 0; language < kCatalogueLanguageCount; ++language) {
        for (int entry = 0; entry < kCatalogueEntryCount; ++entry) {
            const std::string_view text = catalogueMessage(language, entry);
            // Needed beside the UTF-8 check, which an empty text passes.
            EXPECT_FALSE(text.empty()) << language << "/" << entry;
            EXPECT_TRUE(isValidUtf8(text)) << language << "/" << entry;
        }
    }
}

// Valid languages are 0 to 3 and entries 0 to 38, so the pairs step just past each end while the
// other index stays valid, then try the extremes of int.
TEST(MessageCatalogue, LookupsOutsideTheTableGiveEmptyText) {
    const std::pair<int, int> outside[] = {
        {-1, 0}, {4, 0}, {0, -1}, {0, 39}, {3, 39}, {INT_MIN, 0}, {1, INT_MAX},
    };
    for (auto [language, entry] : outside) {
        EXPECT_EQ(catalogueMessage(language, entry), "") << language << "/" << entry;
    }
    // The enum's underlying type is int, so a cast can hold 7 and the typed overload has to check
    // its range as well.
    EXPECT_EQ(catalogueMessage(static_cast<CatalogueLanguage>(7), 0), "");
}

TEST(MessageCatalogue, ShippedEditionShowsTheMongolianColumn) {
    EXPECT_EQ(catalogueLanguageForEdition(4), CatalogueLanguage::Mongolian);
    EXPECT_EQ(shownMessage(kMsgDepositRequested), "Төлбөр төлөх хүсэлт бүртгэгдлээ.");
    // 39 is the first entry past the end.
    EXPECT_EQ(shownMessage(kCatalogueEntryCount), "");
}

// The cases cover a negative number, a text without a placeholder, a second "%d" that must stay,
// and "%s" and "%n", which must come through untouched because the text is not a printf format.
TEST(MessageCatalogue, NumberReplacesTheFirstPlaceholderOnly) {
    const struct {
        std::string_view text;
        long long number;
        std::string expected;
    } cases[] = {
        {catalogueMessage(CatalogueLanguage::Mongolian, kMsgFreeRefillReceived), 3,
         "Үнэгүй цэнэглэх эрх 3 авсан байна."},
        {catalogueMessage(CatalogueLanguage::Korean, kMsgFreeRefillReceived), -12,
         "무료 충전 받으셨습니다. 남은 회수는 -12회 입니다."},
        {"no placeholder", 5, "no placeholder"},
        {"%d and %d", 1, "1 and %d"},
        {"%s %n stay as they are", 9, "%s %n stay as they are"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(catalogueWithNumber(c.text, c.number), c.expected);
    }
}

}  // namespace
