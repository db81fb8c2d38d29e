#pragma once
// A Big Two player without a socket. It reads only the messages its seat receives (decoded with
// the same message structs as the table) and answers with the table's own requests, each after
// a think time read from the clock it is given.
//
// How it plays: it keeps its hand's structure (five-card hands, triples and pairs stay whole
// where it can), leads its weakest card inside the largest combination that holds it, beats
// the table with the cheapest play that does, holds its twos and its four-of-a-kind and
// straight-flush hands for the end, and passes when beating would cost more than it is worth,
// unless an opponent is close to going out.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/packet.h"
#include "rules/bigtwo_rules.h"
#include "server/core/clock.h"

namespace pelora::server::bots {

class BigTwoBot {
public:
    BigTwoBot(int seat, std::chrono::milliseconds thinkTime, const Clock& clock);

    // One message the bot's seat received.
    void receive(const CPacket& message);

    // When the next answer is due; nothing when the bot has nothing to say.
    std::optional<std::chrono::steady_clock::time_point> answerDue() const;
    // The answer, once it is due (the request to send), else nothing.
    std::optional<CPacket> takeAnswer();

    // The decision alone: the cards to play on the table from the hand (empty: pass), with the
    // opponents' card counts. Exposed for the benchmark and the tests.
    static std::vector<int> choosePlay(const std::vector<int>& hand, const BigTwoTable& table,
                                       int fewestOpponentCards);

    int seat() const { return seat_; }
    const std::vector<int>& hand() const { return hand_; }

private:
    void onTurn(int seat);
    void schedule(CPacket answer);
    int fewestOpponentCards() const;

    int seat_;
    std::chrono::milliseconds thinkTime_;
    const Clock& clock_;
    int gameNumber_ = 0;
    std::vector<int> hand_;
    std::array<int, 4> cardCounts_{};
    std::array<bool, 4> playing_{};
    BigTwoTable table_;
    std::optional<CPacket> answer_;
    bool awaitingVerdict_ = false;  // a play or pass is out, and its report has not come
    bool lastWasPass_ = false;
    std::chrono::steady_clock::time_point due_{};
};

}  // namespace pelora::server::bots
