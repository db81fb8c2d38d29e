/*
 * Holds the protocol's opcode numbers in one macro list that is expanded with a different helper
 * for each use. Below, the list becomes the uint16_t constants that senders and handlers name; in
 * opcodes.cpp it becomes the cases of opcodeName, which maps a number back to its name. An entry
 * added to the list therefore reaches both places without further edits. Each line of the list
 * except the last must end in a backslash, or the macro stops there. The numbers have gaps, such
 * as 25 followed by 32, so they cannot serve as indexes into a dense table, and opcodeName(26)
 * returns nullptr.
 */
#pragma once
// Every opcode the client sends or handles. The numbers are fixed by the server: never
// renumber or reuse one. OP_CS_ goes from client to server, OP_SC_ from server to client.
// The list is written once, here: it makes the constants and the name table of the wire trace.

#include <cstdint>

// X(name, number)
#define PELORA_OPCODES(X)                \
    X(OP_CS_PING, 0)                     \
    X(OP_CS_LOGON, 1)                    \
    X(OP_SC_LOGON_CHALLENGE, 2)          \
    X(OP_CS_LOGON_PROOF, 3)              \
    X(OP_SC_LOGON_PROOF, 4)              \
    X(OP_CS_USER_INFO_QUERY, 5)          \
    X(OP_SC_USER_INFO, 6)                \
    X(OP_SC_LOBBY_USER_LIST, 7)          \
    X(OP_CS_CHAT, 8)                     \
    X(OP_SC_CHAT, 9)                     \
    X(OP_SC_LOBBY_STATUS, 10)            \
    X(OP_SC_LOBBY_ADD_ROOM, 11)          \
    X(OP_SC_LOBBY_DEL_ROOM, 12)          \
    X(OP_CS_MAKE_ROOM, 13)               \
    X(OP_SC_MAKE_ROOM, 14)               \
    X(OP_SC_ROOM_USER_LIST, 15)          \
    X(OP_SC_ROOM_USER_LEAVE, 16)         \
    X(OP_CS_JOIN_ROOM, 17)               \
    X(OP_SC_JOIN_ROOM, 18)               \
    X(OP_CS_QUICK_JOIN_ANY, 19)          \
    X(OP_CS_QUICK_JOIN, 20)              \
    X(OP_SC_QUICK_JOIN_NO_ROOM, 21)      \
    X(OP_CS_ROOM_DETAIL, 22)             \
    X(OP_SC_ROOM_DETAIL, 23)             \
    X(OP_CS_ROOM_EXIT, 24)               \
    X(OP_SC_ROOM_BOOK_EXIT, 25)          \
    X(OP_SC_ROOM_START_ROUND, 32)        \
    X(OP_SC_HOLDEM_TURN, 34)             \
    X(OP_CS_HOLDEM_BET, 35)              \
    X(OP_SC_HOLDEM_BET, 36)              \
    X(OP_SC_HOLDEM_BET_ROUND_END, 38)    \
    X(OP_SC_ROOM_RESULT, 43)             \
    X(OP_SC_ROOM_END_ROUND, 45)          \
    X(OP_SC_UNUSED_60, 60)               \
    X(OP_SC_KICK_NOTICE, 62)             \
    X(OP_SC_JACKPOT_TABLE, 68)           \
    X(OP_SC_ROOM_JACKPOT_WIN, 69)        \
    X(OP_CS_REFILL, 72)                  \
    X(OP_SC_ROOM_USER_MONEY, 73)         \
    X(OP_SC_ROOM_DEAL_CARD, 77)          \
    X(OP_SC_ROOM_TURN_SLOT, 79)          \
    X(OP_CS_BIGTWO_DOWN_CARD, 80)        \
    X(OP_SC_ROOM_DOWN_CARD, 81)          \
    X(OP_SC_HOLDEM_SHOWDOWN, 83)         \
    X(OP_SC_ROOM_OPEN_HANDS, 84)         \
    X(OP_SC_ROOM_TABLE_STATE, 86)        \
    X(OP_CS_CHANGE_GAME, 87)             \
    X(OP_SC_CHANGE_GAME, 88)             \
    X(OP_SC_ROOM_CHANGE_BOSS, 90)        \
    X(OP_CS_ROOM_TURN_READY, 93)         \
    X(OP_SC_ROOM_VOICE_QUERY, 112)       \
    X(OP_CS_ROOM_VOICE_INFO, 113)        \
    X(OP_SC_ROOM_VOICE_INFO, 114)        \
    X(OP_CS_ENTER_CHANNEL, 115)          \
    X(OP_SC_ENTER_CHANNEL, 116)          \
    X(OP_SC_USER_MONEY, 118)             \
    X(OP_SC_ROOM_WAIT_ROUND, 126)        \
    X(OP_SC_ROOM_MOVE_FAIL, 128)         \
    X(OP_SC_LOBBY_MONEY_LIST, 148)       \
    X(OP_CS_SAFE_IN_OUT, 163)            \
    X(OP_SC_SAFE_IN_OUT, 164)            \
    X(OP_CS_EXTRA_INFO_QUERY, 171)       \
    X(OP_SC_EXTRA_INFO, 172)             \
    X(OP_CS_VERSION_CHECK, 173)          \
    X(OP_SC_VERSION_CHECK, 174)          \
    X(OP_SC_MAIN_URL, 182)               \
    X(OP_CS_ROOM_SEATED, 183)            \
    X(OP_SC_ROOM_SLOT_QUERY, 184)        \
    X(OP_CS_ROOM_SLOT_REPLY, 185)        \
    X(OP_SC_ROOM_SEAT_FLAG, 186)         \
    X(OP_SC_INAPP_BUY, 207)              \
    X(OP_CS_INAPP_PAYLOAD_CHECK, 208)    \
    X(OP_SC_INAPP_PAYLOAD_CHECK, 209)    \
    X(OP_CS_INAPP_FINISH, 210)           \
    X(OP_SC_EXCHANGE_RESULT, 213)        \
    X(OP_SC_EXCHANGE_RESULT_2, 215)      \
    X(OP_CS_INAPP_KEY_QUERY, 216)        \
    X(OP_SC_INAPP_KEY, 217)              \
    X(OP_CS_MAIL_LIST, 218)              \
    X(OP_SC_MAIL_LIST, 219)              \
    X(OP_CS_PRESENT_NICK_CHECK, 220)     \
    X(OP_SC_PRESENT_NICK_CHECK, 221)     \
    X(OP_CS_SEND_PRESENT, 222)           \
    X(OP_SC_SEND_PRESENT, 223)           \
    X(OP_CS_ACCEPT_PRESENT, 224)         \
    X(OP_SC_ACCEPT_PRESENT, 225)         \
    X(OP_CS_SILVER_QUERY, 226)           \
    X(OP_SC_SILVER, 227)                 \
    X(OP_CS_PREMIUM_QUERY, 228)          \
    X(OP_SC_PREMIUM, 229)                \
    X(OP_CS_PROFILE_PHOTO_REQ, 230)      \
    X(OP_SC_PROFILE_PHOTO, 231)          \
    X(OP_CS_PROFILE_PHOTO_UPLOAD, 232)   \
    X(OP_CS_AVATAR_PICKER_DONE, 234)     \
    X(OP_SC_UNUSED_235, 235)             \
    X(OP_SC_INPUT_ENABLE, 238)           \
    X(OP_CS_MEMBER_JOIN, 249)            \
    X(OP_SC_MEMBER_JOIN, 250)            \
    X(OP_SC_HOLDEM_ROOM_STAKE, 254)      \
    X(OP_CS_TOURNAMENT_LIST, 255)        \
    X(OP_SC_TOURNAMENT_LIST, 256)        \
    X(OP_SC_TOURNAMENT_UPDATE, 258)      \
    X(OP_CS_TOURNAMENT_ACTION, 259)      \
    X(OP_SC_TOURNAMENT_REGISTER, 260)    \
    X(OP_CS_TOURNAMENT_STATE_QUERY, 261) \
    X(OP_SC_TOURNAMENT_STATE, 262)       \
    X(OP_SC_ROOM_MONEY_ADD, 264)         \
    X(OP_CS_ENTER_GAME, 265)             \
    X(OP_SC_ENTER_GAME, 266)             \
    X(OP_CS_CASH_QUERY, 267)             \
    X(OP_SC_CASH, 268)                   \
    X(OP_CS_BUY_ITEM, 269)               \
    X(OP_SC_BUY_RESULT, 270)             \
    X(OP_CS_DEPOSIT_REQUEST, 271)        \
    X(OP_SC_DEPOSIT_REQUEST, 272)        \
    X(OP_CS_MEMBER_ID_CHECK, 273)        \
    X(OP_SC_MEMBER_CHECK, 274)           \
    X(OP_CS_HOLDEM_SHOW_CARD, 275)       \
    X(OP_SC_HOLDEM_SHOW_CARD, 276)       \
    X(OP_SC_ROOM_USER_ID_CHANGE, 278)    \
    X(OP_SC_MOVE_ROOM, 280)              \
    X(OP_SC_HOLDEM_REEL_EVENT, 286)      \
    X(OP_CS_MEMBER_SPONSOR_CHECK, 287)

// Turns one entry into one definition: X(OP_CS_CHAT, 8) becomes `constexpr uint16_t OP_CS_CHAT =
// 8;`. The semicolon belongs to this helper because the list puts nothing between its entries. A
// constexpr variable at namespace scope has internal linkage, so several source files can include
// this header without clashing at link time, and the constants can be used in case labels. Numbers
// must stay within 0 to 65535 to fit the type. Those above 255 need both opcode bytes of the frame
// header: 256 is sent as 00 01.
#define PELORA_DEFINE_OPCODE(name, number) constexpr uint16_t name = number;
// The expansion happens here, so the helper has to be defined above this line and can be dropped
// right after it, which keeps its name out of the files that include this header. Using a name
// twice in the list fails to compile here as a redefinition. Using a number twice does not, since
// two constants may share a value; that mistake is caught in opcodes.cpp, where the switch would
// get two equal case labels. Keep opcodeName's switch generated from the list, as it is what
// enforces unique numbers.
PELORA_OPCODES(PELORA_DEFINE_OPCODE)
#undef PELORA_DEFINE_OPCODE

// Notes on a few of them:
// - OP_SC_ROOM_END_ROUND, OP_SC_ROOM_WAIT_ROUND, OP_CS_AVATAR_PICKER_DONE and
//   OP_SC_INPUT_ENABLE carry no payload.
// - OP_SC_UNUSED_60 and OP_SC_UNUSED_235: the server sends them; the client reads them and
//   ignores the content.
// - OP_SC_EXCHANGE_RESULT_2 has the layout and reaction of OP_SC_EXCHANGE_RESULT.

// The constant's name ("OP_SC_LOGON_PROOF"), or nullptr for a number that is no opcode.
const char* opcodeName(uint16_t opcode);
