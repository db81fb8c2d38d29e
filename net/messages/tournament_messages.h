#pragma once
// The messages of the tournament channels of the Hold'em lobby: the scheduled tournaments
// (list, update, register, withdraw, play, the player's registration) and the asking for them.
// Sit-and-go tables travel as ordinary room records (lobby_messages.h).

#include <cstdint>
#include <vector>

#include "net/messages/message.h"
#include "net/opcodes.h"

// A tournament's state as the lobby shows it: registration open offers register or withdraw,
// running offers play. Any other value offers no button (finished, cancelled, or unknown).
enum TournamentState : int32_t {
    kTournamentRegistering = 1,
    kTournamentRunning = 2,
    kTournamentFinished = 3,
    kTournamentCancelled = 4,
};

// The list kind that carries the scheduled tournaments.
inline constexpr int32_t kTournamentListScheduled = 3;
// More tournaments than this in one list are not kept (a frame holds some 330 records).
inline constexpr std::size_t kMaxTournamentRecords = 64;

// int32 tournament id, int32 state, int32 start hour, int32 start minute, int64 buy-in,
// int64 fee, int64 prize pool, int64 small blind, int32 registered players, int32 most players,
// int32 seconds since the start (0 before it)
struct TournamentRecord {
    int32_t tournamentId = 0;
    int32_t state = 0;
    int32_t startHour = 0;
    int32_t startMinute = 0;
    int64_t buyIn = 0;
    int64_t fee = 0;
    int64_t prizePool = 0;
    int64_t smallBlind = 0;
    int32_t registered = 0;
    int32_t mostPlayers = 0;
    int32_t secondsRunning = 0;
    template <class V>
    void fields(V& v) {
        v("tournament_id", tournamentId);
        v("state", state);
        v("start_hour", startHour);
        v("start_minute", startMinute);
        v("buy_in", buyIn);
        v("fee", fee);
        v("prize_pool", prizePool);
        v("small_blind", smallBlind);
        v("registered", registered);
        v("most_players", mostPlayers);
        v("seconds_running", secondsRunning);
    }
};

// int32 channel (2 or 3)
struct TournamentListRequest {
    PELORA_MESSAGE(TournamentListRequest, OP_CS_TOURNAMENT_LIST)
    int32_t channel = 0;
    template <class V>
    void fields(V& v) {
        v("channel", channel);
    }
};

// int32 list kind; when it is 3: tournament records to the end of the payload
struct TournamentList {
    PELORA_MESSAGE(TournamentList, OP_SC_TOURNAMENT_LIST)
    int32_t kind = kTournamentListScheduled;
    std::vector<TournamentRecord> tournaments;
    template <class V>
    void fields(V& v) {
        v("kind", kind);
        if (kind == kTournamentListScheduled) {
            v.records("tournaments", tournaments, kMaxTournamentRecords);
        }
    }
};

// one tournament record
struct TournamentUpdate {
    PELORA_MESSAGE(TournamentUpdate, OP_SC_TOURNAMENT_UPDATE)
    TournamentRecord tournament;
    template <class V>
    void fields(V& v) {
        tournament.fields(v);
    }
};

// int32 tournament id: register, withdraw or play, whichever the tournament offers the player
struct TournamentAction {
    PELORA_MESSAGE(TournamentAction, OP_CS_TOURNAMENT_ACTION)
    int32_t tournamentId = 0;
    template <class V>
    void fields(V& v) {
        v("tournament_id", tournamentId);
    }
};

// bool registered, int32 tournament id
struct TournamentRegister {
    PELORA_MESSAGE(TournamentRegister, OP_SC_TOURNAMENT_REGISTER)
    bool registered = false;
    int32_t tournamentId = 0;
    template <class V>
    void fields(V& v) {
        v("registered", registered);
        v("tournament_id", tournamentId);
    }
};

PELORA_EMPTY_MESSAGE(TournamentStateQuery, OP_CS_TOURNAMENT_STATE_QUERY);

// bool registered, bool blocked (the player may not play it: knocked out), int32 tournament id
struct TournamentStateReply {
    PELORA_MESSAGE(TournamentStateReply, OP_SC_TOURNAMENT_STATE)
    bool registered = false;
    bool blocked = false;
    int32_t tournamentId = 0;
    template <class V>
    void fields(V& v) {
        v("registered", registered);
        v("blocked", blocked);
        v("tournament_id", tournamentId);
    }
};
