/*
 * Fills the shop from the user record in g_GameMain and turns a tap on an item into a purchase
 * request. buildLayout binds two layouts to this one object, the shop and the confirmation panel,
 * then prices and wires the items. A tap opens the panel and leaves the item number in the tag of
 * its buy button; confirming reads that tag, checks the cash again and sends. update runs two
 * countdowns, one for the premium time and one for the cash button, and both stand still while the
 * dialog is hidden.
 */
#include "scenes/dialogs/shop_dlg.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "rules/money_text.h"
#include "rules/shop_items.h"

namespace {

constexpr int kEditionFour = 4;
// Edition 4 does not sell the avatar entries at these list positions.
constexpr size_t kEditionFourFirstDropped = 10;
constexpr int kEditionFourDroppedCount = 6;

// Pads the number to two digits: item 3 gives "Common/Avatar2/Vedad_avatar_03.png".
std::string avatarFrame(int item) {
    char name[64];
    std::snprintf(name, sizeof name, "Common/Avatar2/Vedad_avatar_%02d.png", item);
    return name;
}

}  // namespace

// Without a main controller edition 4 applies, so the list and the prices still follow one and the
// same edition.
int CShopDlg::edition() const {
    return g_GameMain != nullptr ? g_GameMain->m_EditionId : kEditionFour;
}

bool CShopDlg::buildLayout() {
    if (!attachLayout(*this, kLayout)) {
        return false;
    }
    // The panel's widgets are members of this class too, so a failure here fails the whole dialog;
    // the touch handlers use them without null tests.
    m_BuyPanel = attachBoundLayout(*this, *this, kBuyLayout).root;
    if (!m_BuyPanel) {
        return false;
    }
    m_BuyPanel->setVisible(false);
    prepareItems();
    m_HourMinute->setVisible(false);
    m_Day->setVisible(false);
    if (g_GameMain != nullptr) {
        m_Name->setString(StrConv::a2u(g_GameMain->My_Infomation.nickname));
        m_Silver->setString(toStringWithComma(g_GameMain->My_Infomation.silver, true));
    }
    updateAvatarImage();
    updateCash();
    UpdateMoney();
    // Comes last because update reads m_Cash, which must be bound by then.
    scheduleUpdate();
    return true;
}

// Entries are dropped before the loop, so only those that remain are wired and priced. Item
// numbers come from the button tags and not from list positions, so dropping entries does not
// renumber the rest.
void CShopDlg::prepareItems() {
    if (edition() == kEditionFour) {
        for (int i = 0; i < kEditionFourDroppedCount; ++i) {
            if (m_Items->getItems().size() > kEditionFourFirstDropped) {
                // Each removal moves the later entries up by one, so removing the same position
                // six times drops the original positions 10 to 15. The size test ends the removals
                // early on a shorter list.
                m_Items->removeItem(kEditionFourFirstDropped);
            }
        }
    }
    wireBuy(*m_PremiumBuy);
    m_PremiumBuy->setTitleText(toStringWithComma(shopItemPrice(0, edition()), true));
    for (const auto& entry : m_Items->getItems()) {
        auto buy = entry->findAs<engine::ui::Button>("buy");
        if (!buy) {
            continue;
        }
        const int item = buy->getTag();
        wireBuy(*buy);
        buy->setTitleText(toStringWithComma(shopItemPrice(item, edition()), true));
        if (auto bonus = entry->findAs<engine::ui::Text>("bonus")) {
            const int64_t gold = shopBonusGold(item, edition());
            bonus->setString(gold > 0 ? "+" + toStringWithComma(gold, true) : "");
        }
        if (auto image = entry->findAs<engine::ui::ImageView>("item_image")) {
            image->loadTexture(avatarFrame(item), engine::ui::TextureResType::PLIST);
        }
    }
    m_Items->refreshView();
}

void CShopDlg::wireBuy(engine::ui::Button& buy) {
    // A plain pointer, because a shared one kept in the button's own listener would hold the
    // button alive. The tag is read at the tap, not at wiring time.
    engine::ui::Button* self = &buy;
    buy.addTouchEventListener([this, self](engine::Node*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::ENDED) {
            On_TouchEvent_Buy(self->getTag());
        }
    });
}

void CShopDlg::onShown() {
    if (g_GameMain != nullptr) {
        m_Silver->setString(toStringWithComma(g_GameMain->My_Infomation.silver, true));
    }
    // At zero, the first update with a positive dt refreshes the time again and starts the regular
    // interval.
    m_PremiumRefresh = 0.0f;
    showPremiumTime();
}

void CShopDlg::updateAvatarImage() {
    // For any other avatarKind the picture is left as it is.
    if (g_GameMain == nullptr || g_GameMain->My_Infomation.avatarKind != 0) {
        return;
    }
    g_GameMain->SetAvatarImage(m_Avatar.get(), g_GameMain->My_Infomation.avatarIndex);
}

void CShopDlg::updateCash() {
    if (g_GameMain != nullptr) {
        m_Cash->setTitleText(toStringWithComma(g_GameMain->My_Infomation.cash, true));
    }
}

void CShopDlg::UpdateMoney() {
    if (g_GameMain != nullptr) {
        m_Money->setString(toStringWithComma(g_GameMain->My_Infomation.money, true));
    }
}

// A premium member sees the time left; the texts are recomputed every few seconds.
void CShopDlg::showPremiumTime() {
    if (g_GameMain == nullptr) {
        return;
    }
    const _MY_INFOMATION& me = g_GameMain->My_Infomation;
    const bool premium = me.premiumLevel > 0;
    m_HourMinute->setVisible(premium);
    m_Day->setVisible(premium);
    // This mark and the label below are optional in the layout, so either may be null; the hour
    // and day texts are required.
    if (m_MarkPremium) {
        m_MarkPremium->setVisible(premium);
    }
    if (m_LabelPremium) {
        m_LabelPremium->setString(premium ? "PREMIUM days / time" : "");
    }
    if (!premium) {
        return;
    }
    // Whole seconds, never negative; a time beyond any sensible span is held at its ceiling.
    const double left = std::isfinite(me.premiumValue) ? std::max(0.0, me.premiumValue) : 0.0;
    // The cap comes before the cast because converting a double outside the integer's range is
    // undefined. NaN and infinity have already become 0.
    const long long seconds = static_cast<long long>(std::min(left, 1e15));
    char hourMinute[32];
    // For 93,784 seconds the remainder after one day is 7,384, so this shows "02:03" and the day
    // text shows "1"; leftover seconds are dropped.
    std::snprintf(hourMinute, sizeof hourMinute, "%02lld:%02lld", (seconds % 86400) / 3600,
                  (seconds % 3600) / 60);
    m_HourMinute->setString(hourMinute);
    m_Day->setString(std::to_string(seconds / 86400));
}

void CShopDlg::update(float dt) {
    if (!isVisible() || g_GameMain == nullptr) {
        return;
    }
    if (g_GameMain->My_Infomation.premiumLevel > 0) {
        // Counts frame time down; the text is rebuilt when it passes below zero, not on each
        // frame.
        m_PremiumRefresh -= dt;
        if (m_PremiumRefresh < 0.0f) {
            m_PremiumRefresh = kPremiumRefreshSeconds;
            showPremiumTime();
        }
    }
    // On_TouchEvent_Cash disables the button and this countdown enables it again, whether or not
    // an answer has come. The delay is reloaded here for the next tap.
    if (!m_Cash->isEnabled()) {
        m_CashButtonDelay -= dt;
        if (m_CashButtonDelay < 0.0f) {
            m_CashButtonDelay = kCashDelaySeconds;
            m_Cash->setEnabled(true);
        }
    }
}

// True also means that g_GameMain is set, which On_TouchEvent_BuyItem relies on. The item number
// is tested before its price is looked up, and cash equal to the price is enough.
bool CShopDlg::affordable(int item) const {
    if (g_GameMain == nullptr || !isShopItem(item)) {
        return false;
    }
    return g_GameMain->My_Infomation.cash >= shopItemPrice(item, edition());
}

void CShopDlg::On_TouchEvent_Close() {
    m_BuyPanel->setVisible(false);
    setVisible(false);
    notifyScreenClosed();
}

void CShopDlg::On_TouchEvent_Buy(int item) {
    if (!affordable(item)) {
        return;
    }
    m_BuyPanel->setVisible(true);
    // The tag carries the chosen item to On_TouchEvent_BuyItem, so it must be set each time the
    // panel opens.
    m_BuyItem->setTag(item);
    const bool premium = item == kShopPremiumItem;
    m_BgPremium->setVisible(premium);
    m_BgAvatar->setVisible(!premium);
    // The picture, price and bonus widgets sit under bg_avatar, which is hidden for the premium
    // item, so they are filled only for avatars.
    if (!premium) {
        m_ItemImage->loadTexture(avatarFrame(item), engine::ui::TextureResType::PLIST);
        m_Price->setString(toStringWithComma(shopItemPrice(item, edition()), true));
        m_BonusGold->setString(toStringWithComma(shopBonusGold(item, edition()), true));
    }
}

void CShopDlg::On_TouchEvent_Cancel() {
    m_BuyPanel->setVisible(false);
}

void CShopDlg::On_TouchEvent_BuyItem() {
    const int item = m_BuyItem->getTag();
    // The cash may have moved since the panel opened.
    if (!affordable(item)) {
        return;
    }
    m_BuyPanel->setVisible(false);
    // The record is not changed here: the cash stays as it was until updated elsewhere. Input goes
    // off right after the request, which keeps a second tap from sending another.
    g_GameMain->SendPacket(BuyItemRequest{item});
    g_GameMain->SetInputEnable(false);
}

void CShopDlg::On_TouchEvent_Cash() {
    if (g_GameMain == nullptr || !m_Cash->isEnabled()) {
        return;
    }
    g_GameMain->SendPacket(CashQuery{});
    m_Cash->setEnabled(false);
}
