#pragma once
// ListBoxItem_Room: one table of the lobby's room list with its seats (ListBoxItem_UserInfo),
// as the server reported them. The seat array is sized once from the game kind; every seat or
// count from the server is bounded by it before it indexes anything.

#include <cstdint>
#include <string>
#include <vector>

struct ListBoxItem_UserInfo {
    uint32_t userId = 0;   // 0: an empty seat
    std::string nickname;  // EUC-KR, as received
    int64_t money = 0;
    int32_t avatarKind = -1;   // -1 unknown, 0 built-in picture, 1 uploaded photo
    int32_t avatarIndex = -1;  // built-in picture number, -1 unknown
    uint32_t photoShown = 0;   // user id whose photo this seat shows, 0 none
};

// The enter rule: a free seat, at least the enter money, and no more than a positive limit.
bool canEnterTable(uint16_t players, uint16_t maxPlayers, int64_t balance, int64_t enterMoney,
                   int64_t limitMoney);
// The money part alone (the rule applied to a table as it arrives) is balanceFitsStake, in
// rules/stake_tables.h, shared with the server.

class ListBoxItem_Room {
public:
    explicit ListBoxItem_Room(int32_t gameKind);
    virtual ~ListBoxItem_Room() = default;
    ListBoxItem_Room(const ListBoxItem_Room&) = default;
    ListBoxItem_Room& operator=(const ListBoxItem_Room&) = default;

    // Every seat empty with unknown avatar and no photo.
    virtual void Clear();
    void resetLoadedPhoto();
    // Recomputes `enterable` with the full enter rule against `balance`.
    void UpdateEnterState(int64_t balance);

    // Seats the table really has: max players, bounded by the game's seat count.
    int usableSeats() const;

    bool detailsRequested = false;
    uint32_t roomId = 0;
    std::string password;  // empty: an open table; otherwise the marker of a locked one
    uint8_t attribute = 0;
    uint16_t players = 0;
    uint16_t maxPlayers = 0;
    int32_t stakeIndex = 0;
    int64_t enterMoney = 0;
    int64_t limitMoney = 0;
    int64_t stakeMoney = 0;
    bool enterable = false;
    std::vector<ListBoxItem_UserInfo> seats;
};
