#pragma once
// _MULTI_TABLE_TOURNAMENT: one scheduled tournament of the lobby's channel 3, as the server
// lists it, with the values checked: a state it does not know offers no button, a start time
// outside the clock is clamped into it, and a running time is kept between none and a week.

#include <cstdint>

#include "net/messages/tournament_messages.h"

struct _MULTI_TABLE_TOURNAMENT {
    int32_t tournamentId = 0;
    int32_t state = 0;
    int32_t startHour = 0;    // 0-23
    int32_t startMinute = 0;  // 0-59
    int64_t buyIn = 0;
    int64_t fee = 0;
    int64_t prizePool = 0;
    int64_t smallBlind = 0;  // the big blind shown is twice this
    int32_t registered = 0;
    int32_t mostPlayers = 0;
    int32_t secondsRunning = 0;
    // The lobby's own clock (seconds of frames) when the running time was received.
    double receivedAt = 0;

    // The longest running time kept: anything longer is a broken clock, not a tournament.
    static constexpr int32_t kLongestRun = 7 * 24 * 3600;

    // The record's fields, clamped; `now` is the lobby's clock.
    static _MULTI_TABLE_TOURNAMENT from(const TournamentRecord& record, double now);
    // Seconds since the start, as of the lobby's clock `now` (0 unless running).
    int64_t secondsRunningAt(double now) const;
};
