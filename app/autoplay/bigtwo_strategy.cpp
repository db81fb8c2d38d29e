// Big Two for the self-playing client: a table of its own in the silver channel (made at once,
// four seats, the server's bots in the other three), and on every turn the cheapest legal
// play the table's own rules allow (rules/bigtwo_rules.h, the same functions the server
// checks with): the weakest card when leading, the weakest single that beats a single, a pass
// on anything bigger. The move is pressed as a player would: the card, then "PLAY".

#include <algorithm>
#include <vector>

#include "app/autoplay/table_strategy.h"
#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/core/node.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/widget.h"
#include "net/opcodes.h"
#include "rules/bigtwo_rules.h"
#include "rules/stake_tables.h"
#include "tables/bigtwo/room_bigtwo.h"

namespace autoplay {
namespace {

constexpr const char* kPlay = "Layer_Room_BigTwo/game_ui/play";
constexpr const char* kPass = "Layer_Room_BigTwo/game_ui/pass";
// The local player's seat panel is always drawn at the bottom, as player_0.
constexpr const char* kOwnMoney = "Layer_Room_BigTwo/players/player_0/user_money";

// The table the running scene shows: the main controller's current screen, when that is the
// Big Two table and it is part of `scene`.
const CRoom_BigTwo* tableIn(const engine::Node& scene) {
    const auto* table =
        dynamic_cast<const CRoom_BigTwo*>(g_GameMain ? g_GameMain->GetCurrentScene() : nullptr);
    for (const engine::Node* node = table; node != nullptr; node = node->getParent()) {
        if (node == &scene) {
            return table;
        }
    }
    return nullptr;
}

int ownSeat(const CRoom_BigTwo& table) {
    for (int seat = 0; seat < CRoom_BigTwo::kSeats; ++seat) {
        if (table.screenPosition(seat) == 0) {
            return seat;
        }
    }
    return -1;
}

// The card to play, or none for a pass: the weakest the table takes, tried as a single.
std::optional<int> cardToPlay(const CRoom_BigTwo& table, int seat) {
    const BigTwoTable& onTable = table.tableCombination();
    if (onTable.jokbo >= 0 && onTable.cards.size() != 1) {
        return std::nullopt;  // a pair or more on the table: pass
    }
    std::vector<int> hand = table.handCards(seat);
    sortByNumber(hand);
    for (int code : hand) {
        if (canDownCard({code}, onTable)) {
            return code;
        }
    }
    return std::nullopt;
}

// Where to touch the card of the hand that shows `code`: the hand's cards overlap, each drawn
// over the one before, so the touch goes to the middle of the part left of the next card.
// Nothing when the hand does not hold it (or it has gone to the table).
std::optional<engine::Vec2> whereCardShows(const CRoom_BigTwo& table, int seat, int code) {
    const std::vector<int>& hand = table.handCards(seat);
    const auto& views = table.handViews(seat);
    const auto at = std::find(hand.begin(), hand.end(), code);
    const auto index = static_cast<size_t>(at - hand.begin());
    if (at == hand.end() || index >= views.size() || !views[index]->isEnabled()) {
        return std::nullopt;
    }
    const engine::ui::ImageView& card = *views[index];
    const engine::Size size = card.getContentSize();
    const engine::Vec2 left = card.convertToWorldSpace({0, size.height / 2});
    float right = card.convertToWorldSpace({size.width, size.height / 2}).x;
    if (index + 1 < views.size()) {
        const engine::ui::ImageView& next = *views[index + 1];
        right = std::min(right, next.convertToWorldSpace({0, 0}).x);
    }
    return engine::Vec2{(left.x + right) / 2, left.y};
}

class BigTwoWeakestSingle final : public TableStrategy {
public:
    std::string gameName() const override { return "Big Two"; }
    std::string roundName() const override { return "game"; }

    std::string wayToLobby() const override { return wayToLobbyThrough("bigtwo_ch_0"); }

    std::string wayToTable() const override {
        return "tap MakeRoom_BigTwo/make_room\n"
               "wait-screen bigtwo 30\n";
    }

    int tableScreen() const override { return kSceneBigTwo; }
    int gameKind() const override { return kGameBigTwo; }
    // The server deals only players who can pay a card's stake.
    int64_t moneyToPlay() const override {
        return getRoomStakeMoney(kGameBigTwo, 0, g_GameMain ? g_GameMain->m_EditionId : 0);
    }
    uint16_t handEndOpcode() const override { return OP_SC_ROOM_END_ROUND; }

    std::optional<Press> move(const engine::Node& scene) const override {
        const CRoom_BigTwo* table = tableIn(scene);
        const auto play = scene.findByPath(kPlay);
        if (table == nullptr || !play || !play->isVisibleInTree()) {
            return std::nullopt;
        }
        const int seat = ownSeat(*table);
        if (seat < 0 || table->turnSlot() != seat) {
            return std::nullopt;
        }
        const std::vector<int>& selected = table->selectedCards();
        const std::optional<int> card = cardToPlay(*table, seat);
        if (card && selected == std::vector<int>{*card}) {
            return Press{.path = kPlay, .at = std::nullopt};
        }
        if (!selected.empty()) {
            // Another selection (a tap that went astray): lower its first card again.
            if (const auto at = whereCardShows(*table, seat, selected.front())) {
                return Press{.path = {}, .at = at};
            }
            return Press{.path = kPass, .at = std::nullopt};
        }
        if (!card) {
            return Press{.path = kPass, .at = std::nullopt};
        }
        if (const auto at = whereCardShows(*table, seat, *card)) {
            return Press{.path = {}, .at = at};
        }
        return std::nullopt;
    }

    std::string stack(const engine::Node& scene) const override {
        const auto money = scene.findAs<engine::ui::Widget>(kOwnMoney);
        return money && money->isVisibleInTree() ? money->describeText() : std::string();
    }
};

}  // namespace

std::unique_ptr<TableStrategy> bigTwoWeakestSingle() {
    return std::make_unique<BigTwoWeakestSingle>();
}

}  // namespace autoplay
