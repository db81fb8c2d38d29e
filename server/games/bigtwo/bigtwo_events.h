#pragma once
// The events a Big Two table takes: what its seats' sessions (people or bots) and its timer
// report. Seats are the table's own numbers; the room checks that a request's sender sits
// there before it makes the event.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pelora::server::bigtwo {

// A player takes a free seat with the money they bring to the table. The same user sitting
// again on the seat they were disconnected from during a hand takes the hand back.
struct SitDown {
    int seat = 0;
    std::uint32_t userId = 0;
    std::string nickname;
    std::int64_t money = 0;
};

// The exit button: at once between hands, booked until the end of a hand the seat plays.
struct LeaveSeat {
    int seat = 0;
};

// The connection is gone: the seat's turns are taken at once by the timeout rule, and it
// leaves when the hand ends.
struct Disconnect {
    int seat = 0;
};

// A play (the cards in the order of selection); the game number of the message it answers.
struct PlayCards {
    int seat = 0;
    int gameNumber = 0;
    std::vector<int> cards;
};

struct PassTurn {
    int seat = 0;
    int gameNumber = 0;
};

// The seat's deal animation has ended.
struct TurnReady {
    int seat = 0;
    int gameNumber = 0;
};

// The timer the last outbox asked for has run out.
struct TimerFired {};

using Event =
    std::variant<SitDown, LeaveSeat, Disconnect, PlayCards, PassTurn, TurnReady, TimerFired>;

}  // namespace pelora::server::bigtwo
