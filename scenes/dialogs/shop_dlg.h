#pragma once
// CShopDlg: popup 5, the shop. It shows the player's nickname, avatar, cash, money, silver and
// premium time, and the items bought with cash: the premium membership and the avatar
// pictures with their bonus money. A purchase goes through a confirmation panel and one
// request; the main controller shows the result and refreshes the balances here. "cash" asks
// the server for the current cash, at most once every two seconds.

#include <memory>

#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/text.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"
#include "ui/shop_view.h"

class CShopDlg : public CPopupDialog, public CShopView {
    std::shared_ptr<engine::ui::ListView> m_Items;
    std::shared_ptr<engine::ui::Button> m_PremiumBuy;
    std::shared_ptr<engine::ui::Text> m_Name;
    std::shared_ptr<engine::ui::ImageView> m_Avatar;
    std::shared_ptr<engine::Node> m_MarkPremium;
    std::shared_ptr<engine::ui::Text> m_LabelPremium;
    std::shared_ptr<engine::ui::Text> m_HourMinute;
    std::shared_ptr<engine::ui::Text> m_Day;
    std::shared_ptr<engine::ui::Button> m_Cash;
    std::shared_ptr<engine::ui::Text> m_Money;
    std::shared_ptr<engine::ui::Text> m_Silver;

    // The confirmation panel.
    std::shared_ptr<engine::Node> m_BgPremium;
    std::shared_ptr<engine::Node> m_BgAvatar;
    std::shared_ptr<engine::ui::ImageView> m_ItemImage;
    std::shared_ptr<engine::ui::Text> m_Price;
    std::shared_ptr<engine::ui::Text> m_BonusGold;
    std::shared_ptr<engine::ui::Button> m_BuyItem;

public:
    static constexpr float kPremiumRefreshSeconds = 3.0f;
    static constexpr float kCashDelaySeconds = 2.0f;

    const char* typeName() const override { return "CShopDlg"; }

    void updateAvatarImage() override;
    void updateCash() override;
    void UpdateMoney() override;
    void update(float dt) override;

    void On_TouchEvent_Close();
    void On_TouchEvent_Buy(int item);
    void On_TouchEvent_Cancel();
    void On_TouchEvent_BuyItem();
    void On_TouchEvent_Cash();

    const std::shared_ptr<engine::Node>& buyPanel() const { return m_BuyPanel; }

    static constexpr auto kLayout =
        layout("UI/Shop/Node_shop.csb", required(&CShopDlg::m_Items, "bg/ListView_item"),
               required(&CShopDlg::m_PremiumBuy, "bg/premium_item/buy"),
               required(&CShopDlg::m_Name, "bg/my_info/name"),
               required(&CShopDlg::m_Avatar, "bg/my_info/avatar"),
               optional(&CShopDlg::m_MarkPremium, "bg/my_info/mark_premium"),
               optional(&CShopDlg::m_LabelPremium, "bg/my_info/label_premium"),
               required(&CShopDlg::m_HourMinute, "bg/my_info/hour_minute"),
               required(&CShopDlg::m_Day, "bg/my_info/day"),
               button(&CShopDlg::m_Cash, "bg/my_info/cash", &CShopDlg::On_TouchEvent_Cash),
               required(&CShopDlg::m_Money, "bg/my_info/money"),
               required(&CShopDlg::m_Silver, "bg/my_info/silver"),
               button("bg/close_shop", &CShopDlg::On_TouchEvent_Close));

    static constexpr auto kBuyLayout =
        layout("UI/BuyItem/Node_buyItem.csb", required(&CShopDlg::m_BgPremium, "bg_buy/bg_premium"),
               required(&CShopDlg::m_BgAvatar, "bg_buy/bg_avatar"),
               required(&CShopDlg::m_ItemImage, "bg_buy/bg_avatar/item_image"),
               required(&CShopDlg::m_Price, "bg_buy/bg_avatar/price"),
               required(&CShopDlg::m_BonusGold, "bg_buy/bg_avatar/bonus_gold"),
               button(&CShopDlg::m_BuyItem, "bg_buy/buy_item", &CShopDlg::On_TouchEvent_BuyItem),
               button("bg_buy/cancel", &CShopDlg::On_TouchEvent_Cancel));

protected:
    bool buildLayout() override;
    void onShown() override;

private:
    int edition() const;
    void prepareItems();
    void wireBuy(engine::ui::Button& buy);
    void showPremiumTime();
    // The item the player may buy now: a number of the table and enough cash for it.
    bool affordable(int item) const;

    std::shared_ptr<engine::Node> m_BuyPanel;
    float m_PremiumRefresh = 0.0f;
    float m_CashButtonDelay = 1.0f;
};
