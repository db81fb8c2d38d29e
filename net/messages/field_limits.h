#pragma once
// The longest texts and lists a message may carry. A frame's payload is at most 20000 bytes, so
// nothing can be longer than that; these limits say what a field may sensibly hold, so that a
// peer cannot hand a screen a nickname of 19 KB. They are wire bounds, looser than the rules of
// what an account may be called: a logon with a 200-byte ID is answered "wrong ID", not cut off.

#include <cstddef>

namespace limits {

inline constexpr std::size_t kFramePayload = 20000;
inline constexpr std::size_t kLoginId = 256;
inline constexpr std::size_t kNickname = 256;
inline constexpr std::size_t kPassword = 256;
inline constexpr std::size_t kPhone = 256;
inline constexpr std::size_t kEmail = 256;
inline constexpr std::size_t kRoomTitle = 256;
inline constexpr std::size_t kRoomPassword = 256;
inline constexpr std::size_t kChatText = 1024;
inline constexpr std::size_t kMailText = 1024;
inline constexpr std::size_t kUrl = 2048;
inline constexpr std::size_t kLinkText = 1024;
inline constexpr std::size_t kItemName = 256;
// Store keys and purchase payloads are the largest texts the server sends.
inline constexpr std::size_t kStoreText = kFramePayload;
inline constexpr std::size_t kMailRecords = 1000;
inline constexpr std::size_t kJackpotRecords = 64;
// A room user list: more records than any table has seats is no room.
inline constexpr std::size_t kSeatRecords = 64;
// Lobby lists: a frame holds at most some 450 of the smallest room records.
inline constexpr std::size_t kLobbyRecords = 512;
// A picture upload: the frame's payload less its three int32 fields.
inline constexpr std::size_t kUploadPicture = kFramePayload - 12;

}  // namespace limits
