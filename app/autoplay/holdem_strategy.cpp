// Hold'em for the self-playing client: a table of its own in the silver channel (made at once,
// without the stake dialog), and check or call on every turn.

#include <array>

#include "app/autoplay/table_strategy.h"
#include "app/scene_ids.h"
#include "engine/core/node.h"
#include "engine/widgets/widget.h"
#include "net/opcodes.h"

namespace autoplay {
namespace {

// The local player's betting panel (every seat has one; this path is the player's own).
constexpr std::array<const char*, 2> kCheckThenCall = {
    "Layer_Room_Holdem/betting/Button_check",
    "Layer_Room_Holdem/betting/Button_call",
};

class HoldemCheckOrCall final : public TableStrategy {
public:
    std::string gameName() const override { return "Hold'em"; }
    std::string roundName() const override { return "hand"; }

    std::string wayToLobby() const override { return wayToLobbyThrough("holdem_ch_0"); }

    std::string wayToTable() const override {
        return "tap room_next\n"
               "tap room_prev\n"
               "tap MakeRoom_Holdem/make_room\n"
               "wait-screen holdem 30\n";
    }

    int tableScreen() const override { return kSceneHoldem; }
    int gameKind() const override { return kGameHoldem; }
    int64_t moneyToPlay() const override { return 1; }
    uint16_t handEndOpcode() const override { return OP_SC_ROOM_END_ROUND; }

    std::optional<Press> move(const engine::Node& scene) const override {
        for (const char* path : kCheckThenCall) {
            const auto button = scene.findByPath(path);
            if (button && button->isVisibleInTree()) {
                return Press{.path = path, .at = std::nullopt};
            }
        }
        return std::nullopt;
    }

    std::string stack(const engine::Node& scene) const override {
        const auto money =
            scene.findAs<engine::ui::Widget>("Layer_Room_Holdem/players/player/user_money");
        return money && money->isVisibleInTree() ? money->describeText() : std::string();
    }
};

}  // namespace

std::unique_ptr<TableStrategy> holdemCheckOrCall() {
    return std::make_unique<HoldemCheckOrCall>();
}

}  // namespace autoplay
