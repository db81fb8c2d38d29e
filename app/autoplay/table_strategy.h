#pragma once
// What the self-playing client needs of a game: the way from the channel screen to a table of
// its own, the table's screen, the message that ends a hand, and a move on the player's turn,
// given as the table button a player would press. One strategy per game; the self-playing
// client (auto_player.h) does the rest the same for every game.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Node;
}

namespace autoplay {

class TableStrategy {
public:
    virtual ~TableStrategy() = default;

    // "Hold'em", for the progress lines.
    virtual std::string gameName() const = 0;
    // Script lines (app/script/script.h) that go from the channel screen to a table the
    // player made, ending once the table's screen shows.
    virtual std::string openingScript() const = 0;
    // The table's screen id (app/scene_ids.h).
    virtual int tableScreen() const = 0;
    // The message that ends a hand (or a game) at the table.
    virtual uint16_t handEndOpcode() const = 0;
    // On the player's turn, the path (below the running scene) of the button to press; nothing
    // when it is not the player's turn.
    virtual std::optional<std::string> move(const engine::Node& scene) const = 0;
    // The buttons move() may press, separated by '|' (a script's tap-until answers the turns
    // of the last hand with them while the booked exit waits).
    virtual std::string moveButtons() const = 0;
    // The player's stack as the table shows it ("899,950K"); "" when it shows none.
    virtual std::string stack(const engine::Node& scene) const = 0;
};

// Hold'em in the silver channel: checks when nobody has bet, calls otherwise; never folds or
// raises.
std::unique_ptr<TableStrategy> holdemCheckOrCall();

}  // namespace autoplay
