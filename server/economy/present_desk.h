#pragma once
// Presents of game money from one player to another, by nickname. Sending moves the money from
// the sender into the mail's own pot and posts the mail, in one transaction ("present sent");
// accepting moves it from the pot to the recipient and marks the mail accepted, in one
// transaction ("present accepted"). Only the recipient accepts, and only once.

#include <cstdint>
#include <string_view>

#include "server/economy/economy_settings.h"
#include "server/store/account_store.h"

namespace pelora::server {

// The only kind the present dialog sends: game money.
inline constexpr std::int32_t kPresentKindMoney = 1;

enum class PresentStatus {
    Done,
    UnknownNickname,
    ToSelf,
    BadKind,
    BadAmount,  // under the minimum, or not whole steps of it
    NotEnoughMoney,
    Overflow,     // the recipient's money would pass 2^63
    NotYourMail,  // unknown, someone else's, or accepted already
};

const char* presentStatusName(PresentStatus status);

struct SentPresent {
    PresentStatus status = PresentStatus::Done;
    std::int32_t mailId = 0;
    std::uint32_t recipientId = 0;
    std::int64_t senderMoney = 0;  // after the send
};

struct AcceptedPresent {
    PresentStatus status = PresentStatus::Done;
    std::int64_t amount = 0;
    std::int64_t money = 0;  // the recipient's, after the acceptance
};

class PresentDesk {
public:
    PresentDesk(const EconomySettings& settings, AccountStore& store)
        : settings_(settings), store_(store) {}

    SentPresent send(const Account& sender, std::string_view nickname, std::int32_t kind,
                     std::int64_t amount);
    AcceptedPresent accept(std::uint32_t userId, std::int32_t mailId);

private:
    const EconomySettings& settings_;
    AccountStore& store_;
};

}  // namespace pelora::server
