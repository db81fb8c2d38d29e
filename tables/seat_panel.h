#pragma once
// CSeatPanel: the widgets of one seat, looked up by name below the seat's widget in every
// table: "name", "avatar", "user_money", "book_exit" and, where the table has one, "cover"
// (shown over an empty seat).

#include <memory>

#include "engine/core/node.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text.h"
#include "ui/layout_binding.h"

struct CSeatPanel {
    std::shared_ptr<engine::Node> root;
    std::shared_ptr<engine::ui::Text> m_Name;
    std::shared_ptr<engine::ui::ImageView> m_Avatar;
    std::shared_ptr<engine::ui::Text> m_UserMoney;
    std::shared_ptr<engine::Node> m_BookExit;
    std::shared_ptr<engine::Node> m_Cover;

    // Paths below the seat's own widget; the file name only names the contract in logs.
    static constexpr auto kLayout = layout(
        "(seat panel)", required(&CSeatPanel::m_Name, "name"),
        required(&CSeatPanel::m_Avatar, "avatar"), required(&CSeatPanel::m_UserMoney, "user_money"),
        required(&CSeatPanel::m_BookExit, "book_exit"), optional(&CSeatPanel::m_Cover, "cover"));
};
