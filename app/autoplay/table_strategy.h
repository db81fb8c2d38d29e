#pragma once
// What the self-playing client needs of a game: the way from the channel screen to a table of
// its own, the table's screen, the message that ends a hand (or a game), and a press on the
// player's turn, on the table's own buttons and cards. One strategy per game; the self-playing
// client (auto_player.h) does the rest the same for every game.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/geometry.h"

namespace engine {
class Node;
}

namespace autoplay {

// One press on the table: the widget at `path` below the running scene, tapped through the
// touch dispatcher; or, when a path cannot single a widget out (the cards of every seat share
// their names), a touch `at` a design point where the widget shows.
struct Press {
    std::string path;
    std::optional<engine::Vec2> at;
};

class TableStrategy {
public:
    virtual ~TableStrategy() = default;

    // "Hold'em", for the progress lines.
    virtual std::string gameName() const = 0;
    // What one is called: "hand", "game".
    virtual std::string roundName() const = 0;
    // Script lines (app/script/script.h) that go from the channel screen into the game's
    // lobby, ending once the balance a table is paid from has come.
    virtual std::string wayToLobby() const = 0;
    // Script lines from that lobby to a table the player made, ending once the table's screen
    // shows.
    virtual std::string wayToTable() const = 0;
    // The game kind (net/messages/game_kinds.h); its tables are made in the silver channel at
    // the lowest stake, so the silver must cover that stake's entry money.
    virtual int gameKind() const = 0;
    // The least money the player must have at the table to be dealt another hand: any for
    // Hold'em, a card's stake for Big Two.
    virtual int64_t moneyToPlay() const = 0;
    // The table's screen id (app/scene_ids.h).
    virtual int tableScreen() const = 0;
    // The message that ends a hand (or a game) at the table.
    virtual uint16_t handEndOpcode() const = 0;
    // On the player's turn, the next press of the move it makes (a move may take several: a
    // card, then "PLAY"); nothing when it is not the player's turn. Asked once a frame, so a
    // press is seen to take effect before the next one is chosen.
    virtual std::optional<Press> move(const engine::Node& scene) const = 0;
    // The player's money as the table shows it ("899,950K"); "" when it shows none.
    virtual std::string stack(const engine::Node& scene) const = 0;
};

// The way from the channel screen into a game's lobby through its channel button
// (`holdem_ch_0`), for wayToLobby(): the games differ only in that button.
inline std::string wayToLobbyThrough(const std::string& channelButton) {
    return "wait-screen channel 60\n"
           "tap " +
           channelButton +
           "\n"
           "wait-screen lobby 30\n"
           "wait-widget PageView_Room\n"
           // The change of game, then the balance a table is paid from.
           "wait-message OP_SC_CHANGE_GAME 30\n"
           "wait-message OP_SC_SILVER 30\n";
}

// Hold'em in the silver channel: checks when nobody has bet, calls otherwise; never folds or
// raises.
std::unique_ptr<TableStrategy> holdemCheckOrCall();

// Big Two in the silver channel, against the server's bots: leads its weakest card, beats a
// single with its weakest single that does, passes on everything else.
std::unique_ptr<TableStrategy> bigTwoWeakestSingle();

}  // namespace autoplay
