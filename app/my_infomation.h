#pragma once
// The logged-in player's record, kept by the main controller (g_GameMain->My_Infomation).

#include <cstdint>
#include <string>

struct _MY_INFOMATION {
    uint32_t userId = 0;
    char gender = 'M';         // "M" or "W"; written by the user-information message, not read
    std::string nickname;      // EUC-KR, as the server sent it
    std::string profileText;   // written by the user-information message, not read
    int32_t premiumLevel = 0;  // 1 or more: premium member
    int64_t money = 0;         // the balance of channels 1 and above
    int64_t cash = 0;          // paid currency
    int64_t safeMoney = 0;     // money held in the safe
    int64_t silver = 0;        // the balance of channel 0
    int64_t extraValue1 = 0;   // written by the user-information message, not read
    int64_t extraValue2 = 0;
    uint8_t avatarKind = 255;  // 0 built-in avatar picture, 1 uploaded photo
    uint8_t avatarIndex = 1;   // built-in avatar number
    int32_t spareValue = 0;    // received with the logon reply, not used
    double premiumValue = 0;   // premium time left in seconds; counted down every frame
};
