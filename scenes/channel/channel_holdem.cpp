/*
 * Drives the channel screen: init() binds two layouts and sends the opening requests, button
 * handlers then open dialogs or send more requests, and DispatchPacket() hands the replies to the
 * handlers at the end. The shared state is the player record g_GameMain->My_Infomation. Reply
 * handlers store a new balance there before repainting its widget, so a screen built later starts
 * from the latest figures. The information bar is a second layout bound to the same object, and it
 * has to exist before premium marks, balances or the avatar are drawn.
 */
#include "scenes/channel/channel_holdem.h"

#include <optional>
#include <string>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/render/texture_cache.h"
#include "host/host_calls.h"
#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "rules/money_text.h"
#include "ui/popup_ids.h"

namespace {

// Process-wide: they outlive every build of the screen.
bool g_FirstVisit = true;
bool g_MenuBarBounced = false;

constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kYellow{255, 255, 0};

// The flag bytes of the main controller this screen reads.
constexpr size_t kFlagReducedMenu = 1;
constexpr size_t kFlagChannelFirstEntry = 2;

// The edition without the warning and the notice.
constexpr int32_t kEditionWithoutNotices = 5;
// The shipped edition: Baccarat and Blackjack are not offered yet.
constexpr int32_t kEditionComingSoon = 4;

constexpr const char* kComingSoon = "Coming Soon!";
constexpr const char* kMaintenanceTime = "Одоо хяналт шалгалтын цаг\n байна.";
// A UserMoney result that makes On_UserMoney() show kMaintenanceTime with the end-app event
// instead of updating the balance.
constexpr uint8_t kUserMoneyMaintenance = 10;

// Looks the popup up first, so hiding one that GetUI_Ptr() does not return does nothing.
void hidePopupIfMade(int id) {
    if (g_GameMain != nullptr && g_GameMain->GetUI_Ptr(id)) {
        g_GameMain->setVisible_UI(id, false);
    }
}

}  // namespace

// Resets just the two flags above; the first-entry flag lives in g_GameMain->m_Flags and keeps its
// value.
void CChannel_Holdem::resetProcessFlagsForTesting() {
    g_FirstVisit = true;
    g_MenuBarBounced = false;
}

bool CChannel_Holdem::init() {
    // Everything after this test uses g_GameMain unchecked. The early returns here and below come
    // before g_FirstVisit is cleared, so a failed build does not use up the first visit.
    if (!CUI_Base::init() || g_GameMain == nullptr) {
        return false;
    }
    if (!attachBoundLayout(*this, *this, kLayout).root) {
        return false;
    }
    // Needed for update() to run each frame; without it a disabled cash button would never come
    // back.
    scheduleUpdate();
    setName("LobbyMother");
    m_GiftCount->setVisible(false);
    m_MarkNewMail->setVisible(false);
    // The same rule as in On_SafeInOut(): the mark shows while the safe holds more than 0.
    m_SafeMarkNew->setVisible(g_GameMain->My_Infomation.safeMoney > 0);
    m_PopupBG->setVisible(false);
    if (m_PageView) {
        m_PageView->addEventListener(
            [this](engine::Node*, engine::ui::PageView::EventType) { showPageHint(); });
    }
    // The listener runs on page view events only, so the hint for the starting page is drawn
    // directly.
    showPageHint();

    if (!buildInfoBar()) {
        return false;
    }
    // Must follow buildInfoBar(), which binds the name and the premium mark that this call
    // changes.
    applyPremium();
    // Kind 1 is the uploaded photo: it is loaded from the texture cache or requested. Kind 0 was
    // already handled in buildInfoBar().
    if (g_GameMain->My_Infomation.avatarKind == 1) {
        setUserProfileImage(g_GameMain->My_Infomation.userId);
    }

    CGameMain& main = *g_GameMain;
    if (g_FirstVisit) {
        g_FirstVisit = false;
        main.setVisible_UI(popup::kWarning, true);
        if (main.m_EditionId != kEditionWithoutNotices) {
            main.setVisible_UI(popup::kWebView, true);
        }
    }
    // A one-shot flag: the first entry clears it and asks the server for photo and mail list.
    // Later builds find it 0 and set the badge from the mail list already held.
    if (main.m_Flags[kFlagChannelFirstEntry] != 0) {
        main.m_Flags[kFlagChannelFirstEntry] = 0;
        main.SendPacket(ProfilePhotoRequest{main.My_Infomation.userId});
        main.SendPacket(MailListQuery{});
    } else {
        Set_MailCount();
    }
    main.SendPacket(EnterChannelRequest{});
    if (!g_MenuBarBounced) {
        g_MenuBarBounced = true;
        bounceInfoBar();
    }
    engine::log("CChannel_Holdem::init");
    // Reached only once both layouts are bound; a failed init() leaves the input state alone.
    main.SetInputEnable(true);

    // Has to come after the first-visit block, which may just have opened these two popups. In the
    // opposite order they would stay on screen.
    if (main.m_Flags[kFlagReducedMenu] != 0) {
        m_RequestDeposit->setVisible(false);
        m_MailBox->setVisible(false);
        m_SendMail->setVisible(false);
        hidePopupIfMade(popup::kWarning);
        hidePopupIfMade(popup::kWebView);
    }
    // On a first visit this edition also goes through the kWarning call above, so it is this later
    // step that takes the warning down again.
    if (main.m_EditionId == kEditionWithoutNotices) {
        hidePopupIfMade(popup::kWarning);
        hidePopupIfMade(popup::kWebView);
    }
    return true;
}

bool CChannel_Holdem::buildInfoBar() {
    m_MyInfo = attachBoundLayout(*this, *this, kMyInfoLayout).root;
    if (!m_MyInfo) {
        return false;
    }
    m_MyInfo->setPosition(0, kInfoBarY);
    const _MY_INFOMATION& me = g_GameMain->My_Infomation;
    // Only kind 0 uses avatarIndex to pick a picture. For other kinds the layout's own image stays
    // until something else replaces it.
    if (me.avatarKind == 0) {
        g_GameMain->SetAvatarImage(m_Avatar.get(), me.avatarIndex);
    }
    // An empty name when the server's text does not convert.
    m_Name->setString(StrConv::a2u(me.nickname));
    showBalances();
    return true;
}

void CChannel_Holdem::showBalances() {
    const _MY_INFOMATION& me = g_GameMain->My_Infomation;
    m_Cash->setTitleText(toStringWithComma(me.cash));
    m_Money->setString(toStringWithComma(me.money));
    m_Silver->setString(toStringWithComma(me.silver));
}

// Called from init() and again from On_Premium(), so both branches set the mark and the name
// colour explicitly rather than rely on the previous state. It touches widgets of both layouts:
// m_Safe belongs to the main one, the others to the bar.
void CChannel_Holdem::applyPremium() {
    CGameMain& main = *g_GameMain;
    if (main.My_Infomation.premiumLevel >= 1) {
        // On_Refill() compares the silver balance with this value.
        main.m_FreeRefillLimit = kPremiumRefillLimit;
        m_MarkPremium->setVisible(true);
        m_Name->setTextColor(kYellow);
        m_Safe->setEnabled(true);
    } else {
        // The refill limit keeps the logon's value and the safe button its state.
        m_MarkPremium->setVisible(false);
        m_Name->setTextColor(kWhite);
    }
}

void CChannel_Holdem::bounceInfoBar() {
    // On_MailBox() hides the bar, so the bounce also has to make it visible again.
    m_MyInfo->setVisible(true);
    // Drops a bounce still running; otherwise two moves would set the position in the same frames.
    // The new one starts at 821 and drops 202 units to 619 within one second.
    m_MyInfo->stopAllActions();
    // Always back to the bar's own place, even when a bounce is still under way.
    m_MyInfo->runAction(engine::Sequence::create(
        {engine::Place::create({0, kInfoBarBounceY}),
         engine::EaseBounceOut::create(engine::MoveTo::create(1.0f, {0, kInfoBarY}))}));
}

// Counts only while the cash button is disabled, so the cool-down starts with the press and not
// with the building of the screen.
void CChannel_Holdem::update(float dt) {
    if (m_Cash->isEnabled()) {
        return;
    }
    m_CashCoolDown -= dt;
    // Strictly below zero: with frames of 0.25 s the first wait of 1.0 reaches 0 on the fourth
    // frame and ends on the fifth. The counter is then refilled with 2.0, so later waits are
    // longer than the first.
    if (m_CashCoolDown < 0) {
        m_CashCoolDown = kCashCoolDown;
        m_Cash->setEnabled(true);
    }
}

void CChannel_Holdem::closed_UI() {
    m_PopupBG->setVisible(false);
    bounceInfoBar();
}

void CChannel_Holdem::Set_MailCount() {
    // No number is displayed: the count widget stays hidden and the mark alone tells that mail is
    // there.
    m_GiftCount->setVisible(false);
    // Hidden again once the last present is taken.
    m_MarkNewMail->setVisible(g_GameMain != nullptr && !g_GameMain->m_MailList.empty());
}

void CChannel_Holdem::setUserProfileImage(uint32_t userId, engine::ui::ImageView* target) {
    if (g_GameMain == nullptr || userId != g_GameMain->My_Infomation.userId) {
        return;
    }
    // A cached photo is shown at once and nothing is sent.
    if (engine::TextureCache::instance().getTextureForKey(CGameMain::kOwnProfileKey)) {
        engine::ui::ImageView* image = target != nullptr ? target : m_Avatar.get();
        image->loadTexture(CGameMain::kOwnProfileKey, engine::ui::TextureResType::PLIST);
        return;
    }
    // `target` is not remembered with the request. The reply goes to On_ProfilePhoto(), which
    // paints m_Avatar, so a caller with another target has to call again once the photo is cached.
    g_GameMain->SendPacket(ProfilePhotoRequest{userId});
}

// ---- buttons ---------------------------------------------------------------------------------

bool CChannel_Holdem::openOverBackdrop(int popupId) {
    // A dialog that is not there (not built, or its layout failed) leaves the screen as it is:
    // no backdrop over a screen with nothing to close it.
    if (!g_GameMain->GetUI(popupId)) {
        return false;
    }
    m_PopupBG->setVisible(true);
    g_GameMain->setVisible_UI(popupId, true);
    return true;
}

void CChannel_Holdem::On_Shop() {
    // The bar bounces only if the dialog really opened; the other dialog buttons follow the same
    // pattern.
    if (openOverBackdrop(popup::kShop)) {
        bounceInfoBar();
    }
}

void CChannel_Holdem::On_RequestDeposit() {
    if (openOverBackdrop(popup::kDepositMoney)) {
        bounceInfoBar();
    }
}

void CChannel_Holdem::On_MailBox() {
    if (openOverBackdrop(popup::kMailBox)) {
        // Hidden instead of bounced; closed_UI() brings the bar back through bounceInfoBar().
        m_MyInfo->setVisible(false);
    }
}

void CChannel_Holdem::On_SendMail() {
    if (openOverBackdrop(popup::kSendPresent)) {
        bounceInfoBar();
    }
}

void CChannel_Holdem::On_Safe() {
    if (openOverBackdrop(popup::kSafe)) {
        bounceInfoBar();
    }
}

void CChannel_Holdem::On_GameOption() {
    if (openOverBackdrop(popup::kOption)) {
        bounceInfoBar();
    }
}

void CChannel_Holdem::On_Notice() {
    // Opened without the backdrop, as in On_Exit(), so there is none to lift afterwards.
    g_GameMain->setVisible_UI(popup::kWebView, true);
}

void CChannel_Holdem::On_Exit() {
    g_GameMain->setVisible_UI(popup::kExitGame, true);
}

void CChannel_Holdem::On_Refill() {
    CGameMain& main = *g_GameMain;
    const _MY_INFOMATION& me = main.My_Infomation;
    // Exactly at the limit still refills; only a balance above it is refused.
    if (me.silver > main.m_FreeRefillLimit) {
        main.setVisible_UI(popup::kShop, true);
        const char* limit = me.premiumLevel >= 1 ? "200,000" : "2,000";
        makeToastByJNI(limit + std::string(shownMessage(kMsgFreeRefillLimit)));
        return;
    }
    // The balance is not changed here; the granted amount arrives as a RoomUserMoney message.
    main.SendPacket(RefillRequest{});
}

// The reply does not re-enable the button, only elapsed time does, so a lost reply cannot leave it
// disabled.
void CChannel_Holdem::On_Cash() {
    g_GameMain->SendPacket(CashQuery{});
    // update() enables it again after the cool-down.
    m_Cash->setEnabled(false);
}

void CChannel_Holdem::chooseChannel(int32_t gameKind, int32_t channel) {
    CGameMain& main = *g_GameMain;
    const bool notOfferedYet = gameKind == kGameBaccarat || gameKind == kGameBlackjack;
    // Both conditions must hold: edition 4 still enters Hold'em, and other editions enter
    // Baccarat.
    if (notOfferedYet && main.m_EditionId == kEditionComingSoon) {
        main.GameMessageBox(kComingSoon, 0, kGuiEventNone, kGuiEventNoCancel, nullptr);
        return;
    }
    // The scene change is queued right after the request, without waiting here for an answer.
    main.Send_ChangeGame(gameKind, channel);
    main.setNextScene(kSceneLobby);
}

void CChannel_Holdem::On_PagePrev() {
    // The test also protects the cast: from page 0 the target would be -1, which becomes a huge
    // size_t.
    if (m_PageView && m_PageView->getCurrentPageIndex() > 0) {
        m_PageView->scrollToPage(static_cast<size_t>(m_PageView->getCurrentPageIndex() - 1));
    }
}

void CChannel_Holdem::On_PageNext() {
    // With 3 pages, index 2 gives 3 < 3 and the view stays on the last page.
    if (m_PageView &&
        m_PageView->getCurrentPageIndex() + 1 < static_cast<long>(m_PageView->getPageCount())) {
        m_PageView->scrollToPage(static_cast<size_t>(m_PageView->getCurrentPageIndex() + 1));
    }
}

void CChannel_Holdem::showPageHint() {
    // The hint is an optional widget and may be null. Indexes start at 0, so the first of 3 pages
    // reads "1 / 3"; an empty view leaves the text unchanged.
    if (m_PageHint && m_PageView && m_PageView->getPageCount() > 0) {
        m_PageHint->setString(std::to_string(m_PageView->getCurrentPageIndex() + 1) + " / " +
                              std::to_string(m_PageView->getPageCount()));
    }
}

// ---- messages --------------------------------------------------------------------------------

void CChannel_Holdem::DispatchPacket(CPacket& packet) {
    // A new message needs a row in this table as well as its handler; an opcode without a row is
    // logged and dropped.
    struct Route {
        uint16_t opcode;
        void (CChannel_Holdem::*handler)(CPacket&);
    };
    static constexpr Route kRoutes[] = {
        {OP_SC_CHAT, &CChannel_Holdem::On_ChatLine},
        {OP_SC_ROOM_USER_MONEY, &CChannel_Holdem::On_RoomUserMoney},
        {OP_SC_ENTER_CHANNEL, &CChannel_Holdem::On_EnterChannel},
        {OP_SC_USER_MONEY, &CChannel_Holdem::On_UserMoney},
        {OP_SC_SAFE_IN_OUT, &CChannel_Holdem::On_SafeInOut},
        {OP_SC_SILVER, &CChannel_Holdem::On_Silver},
        {OP_SC_PREMIUM, &CChannel_Holdem::On_Premium},
        {OP_SC_PROFILE_PHOTO, &CChannel_Holdem::On_ProfilePhoto},
        {OP_SC_CASH, &CChannel_Holdem::On_CashReply},
    };
    for (const Route& route : kRoutes) {
        if (route.opcode == packet.opcode()) {
            (this->*route.handler)(packet);
            return;
        }
    }
    engine::log("처리할 수 없는 opcode : %d\n", packet.opcode());
}

// uint8 kind, string text; kinds 0 and 1: string sender
void CChannel_Holdem::On_ChatLine(CPacket& packet) {
    // An empty optional means there is no usable message. The handlers that use their reply all
    // return at this point, before any record or widget changes.
    std::optional<ChatLine> line = ChatLine::read(packet);
    if (!line) {
        return;
    }
    // The sender pointer refers to the local `line` and is valid only until this handler returns.
    g_GameMain->addChatMessage(line->text, line->kind, line->hasSender() ? &line->sender : nullptr);
}

// uint32 user id (ignored), int64 amount, int32, int32 (ignored): a granted refill
void CChannel_Holdem::On_RoomUserMoney(CPacket& packet) {
    std::optional<RoomUserMoney> refill = RoomUserMoney::read(packet);
    if (!refill) {
        return;
    }
    // Despite the field's name the amount goes to silver, and it replaces the balance rather than
    // adding to it.
    g_GameMain->My_Infomation.silver = refill->money;
    m_Silver->setString(toStringWithComma(refill->money));
}

// Nothing to read or do.
void CChannel_Holdem::On_EnterChannel(CPacket& packet) {
    EnterChannelReply::read(packet);
}

// uint8 result; when 0: int64 money
void CChannel_Holdem::On_UserMoney(CPacket& packet) {
    std::optional<UserMoney> reply = UserMoney::read(packet);
    if (!reply) {
        return;
    }
    CGameMain& main = *g_GameMain;
    // Results other than 0 and 10 change no balance and show no message, but input is still
    // enabled below.
    if (reply->result == 0) {
        main.My_Infomation.money = reply->money;
        m_Money->setString(toStringWithComma(reply->money));
        main.SetShopMoney();
    } else if (reply->result == kUserMoneyMaintenance) {
        main.GameMessageBox(kMaintenanceTime, 0, kGuiEventEndApp, kGuiEventNoCancel, nullptr);
    }
    main.SetInputEnable(true);
}

// int64 money, int64 safe balance
void CChannel_Holdem::On_SafeInOut(CPacket& packet) {
    std::optional<SafeInOutReply> reply = SafeInOutReply::read(packet);
    if (!reply) {
        return;
    }
    engine::log("OP_SC_SAFE_IN_OUT");
    CGameMain& main = *g_GameMain;
    // Both balances come from the same reply, so money and safe stay consistent without any
    // arithmetic here.
    main.My_Infomation.money = reply->money;
    main.My_Infomation.safeMoney = reply->safeBalance;
    m_Money->setString(toStringWithComma(reply->money));
    m_SafeMarkNew->setVisible(reply->safeBalance > 0);
    main.SetInputEnable(true);
    // The reply itself ends the safe dialog, doing the same backdrop and bar steps as closed_UI().
    m_PopupBG->setVisible(false);
    hidePopupIfMade(popup::kSafe);
    bounceInfoBar();
}

// int64 silver
void CChannel_Holdem::On_Silver(CPacket& packet) {
    std::optional<SilverReply> reply = SilverReply::read(packet);
    if (!reply) {
        return;
    }
    g_GameMain->My_Infomation.silver = reply->amount;
    m_Silver->setString(toStringWithComma(reply->amount));
}

// int32 premium level, float64 premium seconds left
void CChannel_Holdem::On_Premium(CPacket& packet) {
    std::optional<PremiumReply> reply = PremiumReply::read(packet);
    if (!reply) {
        return;
    }
    // Stored before applyPremium(), which reads the level from the record.
    g_GameMain->My_Infomation.premiumLevel = reply->level;
    g_GameMain->My_Infomation.premiumValue = reply->secondsLeft;
    applyPremium();
}

// uint32 user id, int32 avatar kind, int32 avatar index, int32 length, length bytes of picture
void CChannel_Holdem::On_ProfilePhoto(CPacket& packet) {
    std::optional<ProfilePhoto> photo = ProfilePhoto::read(packet);
    if (!photo) {
        return;
    }
    CGameMain& main = *g_GameMain;
    // Done before the owner check, so other players' pictures are processed too, and before the
    // cache lookup below, so that a picture in this reply can be found there.
    if (photo->length > 0) {
        main.createProfileSprite(photo->userId, photo->length, photo->picture.data());
    }
    if (photo->userId != main.My_Infomation.userId) {
        return;
    }
    // The record keeps a byte each; a value that does not fit is not a picture we have.
    if (photo->kind < 0 || photo->kind > 255 || photo->avatarValue < 0 ||
        photo->avatarValue > 255) {
        engine::log("OP_SC_PROFILE_PHOTO: avatar %d/%d out of range", photo->kind,
                    photo->avatarValue);
        return;
    }
    // Narrowing is lossless only because of the range check: a kind of 256 would otherwise turn
    // into 0 and select a stock avatar.
    main.My_Infomation.avatarKind = static_cast<uint8_t>(photo->kind);
    main.My_Infomation.avatarIndex = static_cast<uint8_t>(photo->avatarValue);
    if (photo->kind == 0) {
        main.SetAvatarImage(m_Avatar.get(), photo->avatarValue);
        main.SetShopAvatarImage();
    } else if (photo->kind == 1 &&
               engine::TextureCache::instance().getTextureForKey(CGameMain::kOwnProfileKey)) {
        // Not asked for again when the reply brought no picture: a server that answers with
        // kind 1 and no bytes would otherwise be asked for ever.
        m_Avatar->loadTexture(CGameMain::kOwnProfileKey, engine::ui::TextureResType::PLIST);
    }
}

// int64 cash
void CChannel_Holdem::On_CashReply(CPacket& packet) {
    std::optional<CashReply> reply = CashReply::read(packet);
    if (!reply) {
        return;
    }
    g_GameMain->My_Infomation.cash = reply->amount;
    m_Cash->setTitleText(toStringWithComma(reply->amount));
    g_GameMain->SetShopCash();
}
