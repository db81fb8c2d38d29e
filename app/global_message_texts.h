#pragma once
// The fixed notices of the global messages, as the server's players know them. Texts that
// are also cells of the message catalogue come from the catalogue instead (shownMessage).

// this member has withdrawn
inline constexpr const char* kTextMemberWithdrawn = "탈퇴한 회원 입니다.";
// this account is suspended
inline constexpr const char* kTextAccountSuspended = "정지된 계정 입니다.";
// the ID or password is wrong
inline constexpr const char* kTextWrongIdOrPassword = "아이디 또는 비밀번호가 다릅니다.";
// the game must be updated before entering
inline constexpr const char* kTextUpdateToEnter = "게임을 업데이트 하셔야 입장 가능합니다.";
// a user from the same IP range is in the room
inline constexpr const char* kTextSameIpInRoom = "IP대역이 같은 유저가 방안에 있습니다.";
// the room master has already entered
inline constexpr const char* kTextMasterAlreadyIn = "이미 마스터가 들어가 있습니다.";
// the password typed for the locked table is wrong (the server checks it)
inline constexpr const char* kTextWrongRoomPassword = "Өрөөний нууц үг буруу байна.";
// receiving the present failed
inline constexpr const char* kTextReceiveFailed = "수령에 실패 하였습니다.";
// the purchase succeeded
inline constexpr const char* kTextBuySuccess = "Buy Success.";
// the purchase failed
inline constexpr const char* kTextBuyFail = "Buy Fail.";
// exchanged successfully
inline constexpr const char* kTextExchangeSuccess = "성공적으로 교환 되었습니다.";
// the exchange failed
inline constexpr const char* kTextExchangeFail = "교환에 실패하였습니다.";
