#pragma once
// The client's message catalogue: 39 notices, each in Korean, Mongolian, Chinese and
// Vietnamese. Every use names one fixed entry and language; there is no language switch at run
// time. The texts are UTF-8 and shown as they stand (some non-Korean cells hold Korean or
// Chinese text on purpose). Texts that begin or end with a space are glued to a nickname or an
// amount by the caller; entry 14 carries a "%d" for a count (see catalogueWithNumber).

#include <string>
#include <string_view>

enum class CatalogueLanguage : int {
    Korean = 0,
    Mongolian = 1,
    Chinese = 2,
    Vietnamese = 3,
};

inline constexpr int kCatalogueLanguageCount = 4;
inline constexpr int kCatalogueEntryCount = 39;

// Entry numbers, named after what each notice says.
enum CatalogueEntry : int {
    kMsgQuitGame = 0,
    kMsgConnectFailed = 1,
    kMsgConnectionClosed = 2,
    kMsgWrongIdOrPassword = 3,
    kMsgMemberWithdrawn = 4,
    kMsgAccountSuspended = 5,
    kMsgNotOperatingHours = 6,
    kMsgDuplicateLogin = 7,
    kMsgLoggedInElsewhere = 8,
    kMsgUpdateRequired = 9,
    kMsgPresentSent = 10,
    kMsgPresentFailed = 11,
    kMsgRecipientConfirmed = 12,
    kMsgUserNotFound = 13,
    kMsgFreeRefillReceived = 14,
    kMsgReceivePresentNow = 15,
    kMsgUserEntered = 16,
    kMsgDepositRequested = 17,
    kMsgPokerRoomsClosed = 18,
    kMsgServerMaintenanceHours = 19,
    kMsgIdLength = 20,
    kMsgLowercaseAndDigitsOnly = 21,
    kMsgNicknameLength = 22,
    kMsgCheckIdDuplicate = 23,
    kMsgCheckNicknameDuplicate = 24,
    kMsgIdEqualsPassword = 25,
    kMsgIdEqualsNickname = 26,
    kMsgPasswordLength = 27,
    kMsgPasswordsDiffer = 28,
    kMsgPhoneNumberDigits = 29,
    kMsgNameAvailable = 30,
    kMsgIdTaken = 31,
    kMsgNicknameTaken = 32,
    kMsgSignUpSucceeded = 33,
    kMsgIdInUse = 34,
    kMsgSignUpClosed = 35,
    kMsgNotEnoughMoney = 36,
    kMsgMoneyOverEntryLimit = 37,
    kMsgFreeRefillLimit = 38,
};

// The text of one cell. A language or entry outside the table gives an empty text.
std::string_view catalogueMessage(CatalogueLanguage language, int entry);
std::string_view catalogueMessage(int language, int entry);

// The column an edition shows. Every edition shows the Mongolian column, as the shipped
// edition 4 does; this is the one place to change should another edition get its own column.
CatalogueLanguage catalogueLanguageForEdition(int edition);

// Shorthand for the cell of `entry` in the column the build's edition shows.
std::string_view shownMessage(int entry);

// Replaces the first "%d" of a catalogue text by `number` in decimal. The texts are never
// used as printf formats: a stray conversion in one would read from nowhere.
std::string catalogueWithNumber(std::string_view text, long long number);
