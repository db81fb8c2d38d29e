/*
 * Turns a back key press into the same action a player could take by touch. The topmost dialog is
 * looked up among the manager's children, its tree is searched for a button that leaves it, and
 * that button receives a made-up touch at its centre, so a covering node can still take the touch
 * first. When no button takes it, the dialog is hidden directly and the current screen is told.
 */
#include "app/startup/back_key.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "app/game_main.h"
#include "engine/core/director.h"
#include "engine/input/touch.h"
#include "engine/widgets/button.h"
#include "ui/popup_factory.h"
#include "ui/popup_ids.h"
#include "ui/ui_base.h"
#include "ui/ui_manager.h"

namespace {

// A touch id of its own, apart from the mouse's finger (0).
constexpr int kBackKeyTouchId = 7;

// The buttons that leave a dialog without doing anything else ("cancel", "join_cancel",
// "btn_close"), in the order tried. The message box shows Cancel only when it has one; otherwise
// its OK is its only way out. No other dialog's OK is pressed: it may send or buy something.
constexpr std::array<std::string_view, 2> kWayOut = {"cancel", "close"};

// The first visible, enabled button below root (nearest first) whose name holds `word`.
std::shared_ptr<engine::ui::Button> findWayOut(const engine::Node& root, std::string_view word) {
    // The search goes level by level, so a shallow button wins over a deeper one. An invisible
    // child is dropped with its whole subtree.
    std::vector<const engine::Node*> level = {&root};
    while (!level.empty()) {
        std::vector<const engine::Node*> next;
        for (const engine::Node* node : level) {
            for (const auto& child : node->getChildren()) {
                if (!child->isVisible()) {
                    continue;
                }
                auto button = std::dynamic_pointer_cast<engine::ui::Button>(child);
                if (button && button->isEnabledInTree() &&
                    button->getName().find(word) != std::string::npos) {
                    return button;
                }
                next.push_back(child.get());
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

bool isScreenPart(int id) {
    return id == popup::kLogIn || id == popup::kChatBox;
}

}  // namespace

int topDialogId(const CUI_Manager& manager) {
    const auto& children = manager.getChildren();
    // Walks the children from last to first because later siblings are drawn over earlier ones; a
    // visible child that matches no dialog id is passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!(*it)->isVisible()) {
            continue;
        }
        for (int id = 0; id < popup::kCount; ++id) {
            if (manager.GetUI_Ptr(id).get() == it->get() && !isScreenPart(id)) {
                return id;
            }
        }
    }
    return -1;
}

bool pressLikeATouch(engine::ui::Button& button) {
    engine::TouchDispatcher& touches = engine::Director::instance().touchDispatcher();
    const engine::Size size = button.getContentSize();
    const engine::Vec2 centre = button.convertToWorldSpace({size.width / 2, size.height / 2});
    touches.touchBegan(kBackKeyTouchId, centre);
    bool claimed = false;
    for (engine::Node* node : touches.claimantsOf(kBackKeyTouchId)) {
        claimed = claimed || node == &button;
    }
    // Another node may have claimed the touch at that spot; cancelling releases it without
    // completing a press there.
    if (!claimed) {
        touches.touchCancelled(kBackKeyTouchId, centre);
        return false;
    }
    touches.touchEnded(kBackKeyTouchId, centre);
    return true;
}

BackKeyResult handleBackKey(CUI_Manager* manager) {
    if (manager == nullptr) {
        return BackKeyResult::Nothing;
    }
    const int id = topDialogId(*manager);
    if (id < 0) {
        if (!hasPopup(popup::kExitGame)) {
            return BackKeyResult::Nothing;
        }
        manager->setDialogVisible(popup::kExitGame, true);
        return BackKeyResult::OpenedExitDialog;
    }
    // The shared pointer keeps the dialog alive while its button's handler runs, even if that
    // handler removes it from the manager.
    const std::shared_ptr<engine::Node> dialog = manager->GetUI_Ptr(id);
    auto pressable = [&](std::string_view word) {
        auto button = findWayOut(*dialog, word);
        return button && pressLikeATouch(*button);
    };
    // Each word is searched through the whole dialog before the next, so a deep "cancel" is tried
    // before a shallow "close". A found button that refuses the touch moves the search on to the
    // next word, not to another button with the same word.
    for (std::string_view name : kWayOut) {
        if (pressable(name)) {
            return BackKeyResult::PressedButton;
        }
    }
    if (id == popup::kMessageBox && pressable("ok")) {
        return BackKeyResult::PressedButton;
    }
    manager->setDialogVisible(id, false);
    if (g_GameMain != nullptr) {
        if (CUI_Base* screen = g_GameMain->GetCurrentScene()) {
            screen->closed_UI();
        }
    }
    return BackKeyResult::HidDialog;
}

BackKeyResult handleBackKey() {
    return handleBackKey(g_GameMain != nullptr ? g_GameMain->GetUI_Manager() : nullptr);
}
