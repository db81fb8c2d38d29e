#pragma once
// The result codes the server answers with, named once for the client and the server. A result
// not listed here is still passed on as a number: each reader decides what an unknown one means.

#include <cstdint>

namespace result {

inline constexpr uint8_t kOk = 0;

// Logon challenge and logon proof replies.
inline constexpr uint8_t kLogonWrongIdOrPassword = 1;
inline constexpr uint8_t kLogonMemberWithdrawn = 2;
inline constexpr uint8_t kLogonAccountSuspended = 3;
inline constexpr uint8_t kLogonWrongIdOrPasswordAgain = 4;
inline constexpr uint8_t kLogonDuplicate = 5;
inline constexpr uint8_t kLogonIdOrPasswordDiffers = 6;
inline constexpr uint8_t kNotOperatingHours = 8;
inline constexpr uint8_t kServerFailure = 9;
inline constexpr uint8_t kLogonUpdateRequired = 11;  // challenge reply only
// A logon that succeeds without entering the game (the proof reply only).
inline constexpr uint8_t kLogonOkStayOutside = 16;

// Enter-game and change-game replies (besides kOk, kNotOperatingHours).
inline constexpr uint8_t kPokerRoomsClosed = 17;

// Name checks (the sign-up ID, the nickname of the sign-up and present dialogs).
inline constexpr uint8_t kNameInUse = 0;
inline constexpr uint8_t kNameFree = 1;
// The sponsor check: 0 found, anything else not.
inline constexpr uint8_t kSponsorFound = 0;
inline constexpr uint8_t kSponsorNotFound = 1;

// Sign-up: 0 reads as "the ID is taken"; every other value is a success.
inline constexpr uint8_t kSignUpRefused = 0;
inline constexpr uint8_t kSignUpDone = 1;
inline constexpr uint8_t kSignUpDoneSignUpsClosed = 2;

// Send present.
inline constexpr uint8_t kPresentUserNotFound = 2;
// Send present (any refusal but an unknown nickname), accept present, the shop's purchase and
// the store's payload check: the client shows its failure text for every result but 0.
inline constexpr uint8_t kPresentFailed = 1;
inline constexpr uint8_t kAcceptPresentFailed = 1;
inline constexpr uint8_t kBuyFailed = 1;
inline constexpr uint8_t kPayloadRefused = 1;

// Join room.
inline constexpr uint8_t kJoinSameIpInRoom = 2;
inline constexpr uint8_t kJoinMasterAlreadyIn = 3;
// Our server checks a locked table's password itself; the client says so to the player.
inline constexpr uint8_t kJoinWrongPassword = 4;

}  // namespace result

namespace kick_reason {

inline constexpr int32_t kLoggedInElsewhere = 5;
inline constexpr int32_t kServerFailure = 9;

}  // namespace kick_reason
