/*
 * Turns a server record into values the lobby can show, and carries the running time forward
 * between updates from the lobby's own clock.
 */
#include "scenes/lobby/multi_table_tournament.h"

#include <algorithm>

_MULTI_TABLE_TOURNAMENT _MULTI_TABLE_TOURNAMENT::from(const TournamentRecord& record, double now) {
    _MULTI_TABLE_TOURNAMENT t;
    t.tournamentId = record.tournamentId;
    // The state is copied as it came; code that uses it compares it with the states it knows.
    t.state = record.state;
    t.startHour = std::clamp(record.startHour, 0, 23);
    t.startMinute = std::clamp(record.startMinute, 0, 59);
    t.buyIn = std::max<int64_t>(record.buyIn, 0);
    t.fee = std::max<int64_t>(record.fee, 0);
    t.prizePool = std::max<int64_t>(record.prizePool, 0);
    // Twice the small blind must still be a number.
    t.smallBlind = std::clamp<int64_t>(record.smallBlind, 0, INT64_MAX / 2);
    t.registered = std::max(record.registered, 0);
    t.mostPlayers = std::max(record.mostPlayers, 0);
    t.secondsRunning = std::clamp(record.secondsRunning, 0, kLongestRun);
    t.receivedAt = now;
    return t;
}

int64_t _MULTI_TABLE_TOURNAMENT::secondsRunningAt(double now) const {
    if (state != kTournamentRunning) {
        return 0;
    }
    // A clock behind the receipt time counts as no time passed. With 600 seconds received at
    // 100.0, a clock of 130.9 gives 630, as the fraction is cut off.
    const double since = std::max(0.0, now - receivedAt);
    return std::min<int64_t>(secondsRunning + static_cast<int64_t>(since), kLongestRun);
}
