#pragma once
// The money messages: the mailbox of presents, sending and accepting a present, the store
// purchase hand-shake, purchase and exchange results, the deposit request, the jackpot table
// and the profile picture.

#include <cstdint>
#include <string>
#include <vector>

#include "net/messages/field_limits.h"
#include "net/messages/logon_messages.h"
#include "net/messages/message.h"
#include "net/opcodes.h"

// One mailbox entry: int32 mail id, int32 kind, int64 amount, string text (EUC-KR)
struct MailRecord {
    int32_t mailId = 0;
    int32_t kind = 0;
    int64_t amount = 0;
    std::string text;
    template <class V>
    void fields(V& v) {
        v("mail_id", mailId);
        v("kind", kind);
        v("amount", amount);
        v.text("text", text, limits::kMailText);
    }
};

PELORA_EMPTY_MESSAGE(MailListQuery, OP_CS_MAIL_LIST);

// Mail records until the payload ends. A list cut inside a record keeps the records before it.
struct MailList {
    PELORA_MESSAGE(MailList, OP_SC_MAIL_LIST)
    std::vector<MailRecord> mails;
    template <class V>
    void fields(V& v) {
        v.records("mails", mails, limits::kMailRecords);
    }
};

// int32 mail id
struct AcceptPresentRequest {
    PELORA_MESSAGE(AcceptPresentRequest, OP_CS_ACCEPT_PRESENT)
    int32_t mailId = 0;
    template <class V>
    void fields(V& v) {
        v("mail_id", mailId);
    }
};

// uint8 result, int32 mail id
struct AcceptPresentReply {
    PELORA_MESSAGE(AcceptPresentReply, OP_SC_ACCEPT_PRESENT)
    uint8_t result = 0;
    int32_t mailId = 0;
    template <class V>
    void fields(V& v) {
        v("result", result);
        v("mail_id", mailId);
    }
};

// string nickname (EUC-KR, as typed), int32 kind (the client always sends 1), int64 amount
struct SendPresentRequest {
    PELORA_MESSAGE(SendPresentRequest, OP_CS_SEND_PRESENT)
    std::string nickname;
    int32_t kind = 1;
    int64_t amount = 0;
    template <class V>
    void fields(V& v) {
        v.text("nickname", nickname, limits::kNickname);
        v("kind", kind);
        v("amount", amount);
    }
};

using SendPresentReply = ResultReply<OP_SC_SEND_PRESENT>;

// string payload, string item name
struct InAppBuyNotice {
    PELORA_MESSAGE(InAppBuyNotice, OP_SC_INAPP_BUY)
    std::string payload;
    std::string itemName;
    template <class V>
    void fields(V& v) {
        // The payload vouches for a purchase: the trace shows it masked.
        v.secretText("payload", payload, limits::kStoreText);
        v.text("item_name", itemName, limits::kItemName);
    }
};

// string payload
struct InAppPayloadCheckRequest {
    PELORA_MESSAGE(InAppPayloadCheckRequest, OP_CS_INAPP_PAYLOAD_CHECK)
    std::string payload;
    template <class V>
    void fields(V& v) {
        v.secretText("payload", payload, limits::kStoreText);
    }
};

using InAppPayloadCheckReply = ResultReply<OP_SC_INAPP_PAYLOAD_CHECK>;

// string, string: the store's purchase record and its signature
struct InAppFinishRequest {
    PELORA_MESSAGE(InAppFinishRequest, OP_CS_INAPP_FINISH)
    std::string first;
    std::string second;
    template <class V>
    void fields(V& v) {
        v.secretText("purchase", first, limits::kStoreText);
        v.secretText("signature", second, limits::kStoreText);
    }
};

// int32 item number: a row of the shop's price table
struct BuyItemRequest {
    PELORA_MESSAGE(BuyItemRequest, OP_CS_BUY_ITEM)
    int32_t item = 0;
    template <class V>
    void fields(V& v) {
        v("item", item);
    }
};

using BuyResultReply = ResultReply<OP_SC_BUY_RESULT>;
// 213 and 215 share the layout and the reaction.
using ExchangeResultReply = ResultReply<OP_SC_EXCHANGE_RESULT>;
using ExchangeResult2Reply = ResultReply<OP_SC_EXCHANGE_RESULT_2>;

// string depositor name (EUC-KR, as typed), int64 amount: a payment made outside the game,
// for the operator to check and credit as cash.
struct DepositRequest {
    PELORA_MESSAGE(DepositRequest, OP_CS_DEPOSIT_REQUEST)
    std::string depositorName;
    int64_t amount = 0;
    template <class V>
    void fields(V& v) {
        v.text("depositor_name", depositorName, limits::kNickname);
        v("amount", amount);
    }
};

PELORA_EMPTY_MESSAGE(DepositRequestReply, OP_SC_DEPOSIT_REQUEST);

// int64 value, int32 index (0..12; the reader skips others)
struct JackpotRecord {
    int64_t value = 0;
    int32_t index = 0;
    template <class V>
    void fields(V& v) {
        v("value", value);
        v("index", index);
    }
};

// Jackpot records until the payload ends.
struct JackpotTable {
    PELORA_MESSAGE(JackpotTable, OP_SC_JACKPOT_TABLE)
    std::vector<JackpotRecord> values;
    template <class V>
    void fields(V& v) {
        v.records("values", values, limits::kJackpotRecords);
    }
};

// uint32 user id
struct ProfilePhotoRequest {
    PELORA_MESSAGE(ProfilePhotoRequest, OP_CS_PROFILE_PHOTO_REQ)
    uint32_t userId = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
    }
};

// int32 1, int32 1, int32 picture length, the picture's bytes
struct ProfilePhotoUpload {
    PELORA_MESSAGE(ProfilePhotoUpload, OP_CS_PROFILE_PHOTO_UPLOAD)
    int32_t first = 1;
    int32_t second = 1;
    int32_t length = 0;
    std::vector<uint8_t> picture;
    template <class V>
    void fields(V& v) {
        v("first", first);
        v("second", second);
        v("length", length);
        v.blob("picture", picture, length, limits::kUploadPicture);
    }
};

PELORA_EMPTY_MESSAGE(AvatarPickerDone, OP_CS_AVATAR_PICKER_DONE);
