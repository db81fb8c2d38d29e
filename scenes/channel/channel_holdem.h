#pragma once
// CChannel_Holdem: scene 3, shown after the logon. The player's information bar (avatar, name,
// premium mark, cash, money, silver, options, exit), the buttons of the money and mail dialogs,
// and a two-page chooser of game channels; a channel asks the server to move the player there
// and goes on to the lobby. It shows the replies to the money requests made from here (refill,
// cash refresh, safe), the player's profile picture and the chat lines that arrive meanwhile.

#include <cstdint>
#include <memory>

#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "net/messages/game_kinds.h"
#include "ui/layout_binding.h"
#include "ui/ui_base.h"

class CChannel_Holdem : public CUI_Base {
public:
    // Where the information bar sits, and where its bounce starts (above the screen).
    static constexpr float kInfoBarY = 619;
    static constexpr float kInfoBarBounceY = 821;
    static constexpr float kFirstCashCoolDown = 1.0f;
    static constexpr float kCashCoolDown = 2.0f;
    // A premium member refills below this much silver.
    static constexpr int64_t kPremiumRefillLimit = 200000;

private:
    // Channel screen layout.
    std::shared_ptr<engine::ui::Widget> m_PopupBG;
    std::shared_ptr<engine::ui::Button> m_RequestDeposit;
    std::shared_ptr<engine::ui::Button> m_MailBox;
    std::shared_ptr<engine::ui::Widget> m_GiftCount;
    std::shared_ptr<engine::ui::Widget> m_MarkNewMail;
    std::shared_ptr<engine::ui::Button> m_Safe;
    std::shared_ptr<engine::ui::Widget> m_SafeMarkNew;
    std::shared_ptr<engine::ui::Button> m_SendMail;
    std::shared_ptr<engine::ui::PageView> m_PageView;
    std::shared_ptr<engine::ui::Text> m_PageHint;
    // Information bar.
    std::shared_ptr<engine::Node> m_MyInfo;
    std::shared_ptr<engine::ui::ImageView> m_Avatar;
    std::shared_ptr<engine::ui::Text> m_Name;
    std::shared_ptr<engine::ui::Widget> m_MarkPremium;
    std::shared_ptr<engine::ui::Button> m_Cash;
    std::shared_ptr<engine::ui::Text> m_Money;
    std::shared_ptr<engine::ui::Text> m_Silver;

    float m_CashCoolDown = kFirstCashCoolDown;

    void On_Shop();
    void On_RequestDeposit();
    void On_Refill();
    void On_MailBox();
    void On_SendMail();
    void On_Safe();
    void On_Notice();
    void On_Cash();
    void On_RingGame() { chooseChannel(kGameHoldem, 0); }
    void On_BigTwo() { chooseChannel(kGameBigTwo, 0); }
    void On_GameOption();
    void On_Exit();
    void On_PagePrev();
    void On_PageNext();
    template <int32_t GameKind, int32_t Channel>
    void On_Channel() {
        chooseChannel(GameKind, Channel);
    }

public:
    static constexpr auto kLayout = layout(
        "Channel/Layer_Channel.csb", button("shop", &CChannel_Holdem::On_Shop),
        button(&CChannel_Holdem::m_RequestDeposit, "requstDeposit",
               &CChannel_Holdem::On_RequestDeposit),
        button("refill", &CChannel_Holdem::On_Refill),
        button(&CChannel_Holdem::m_MailBox, "mailBox", &CChannel_Holdem::On_MailBox),
        required(&CChannel_Holdem::m_GiftCount, "mailBox/gift_count"),
        required(&CChannel_Holdem::m_MarkNewMail, "mailBox/mark_new_mail"),
        button(&CChannel_Holdem::m_Safe, "safe", &CChannel_Holdem::On_Safe),
        required(&CChannel_Holdem::m_SafeMarkNew, "safe/mark_new"),
        button(&CChannel_Holdem::m_SendMail, "sendMail", &CChannel_Holdem::On_SendMail),
        button("notice", &CChannel_Holdem::On_Notice),
        button("ringgame", &CChannel_Holdem::On_RingGame),
        button("bigtwo", &CChannel_Holdem::On_BigTwo),
        required(&CChannel_Holdem::m_PageView, "PageView_channel"),
        button("PageView_channel/page_0/holdem_ch_0", &CChannel_Holdem::On_Channel<kGameHoldem, 0>),
        button("PageView_channel/page_0/holdem_ch_1", &CChannel_Holdem::On_Channel<kGameHoldem, 1>),
        button("PageView_channel/page_0/bigtwo_ch_0", &CChannel_Holdem::On_Channel<kGameBigTwo, 0>),
        button("PageView_channel/page_0/bigtwo_ch_1", &CChannel_Holdem::On_Channel<kGameBigTwo, 1>),
        button("PageView_channel/page_1/baccarat_ch_0",
               &CChannel_Holdem::On_Channel<kGameBaccarat, 0>),
        button("PageView_channel/page_1/baccarat_ch_1",
               &CChannel_Holdem::On_Channel<kGameBaccarat, 1>),
        button("PageView_channel/page_1/blackjack_ch_0",
               &CChannel_Holdem::On_Channel<kGameBlackjack, 0>),
        button("PageView_channel/page_1/blackjack_ch_1",
               &CChannel_Holdem::On_Channel<kGameBlackjack, 1>),
        optionalButton("PageView_channel/page_2/holdem_ch_2",
                       &CChannel_Holdem::On_Channel<kGameHoldem, kChannelSitAndGo>),
        optionalButton("PageView_channel/page_2/holdem_ch_3",
                       &CChannel_Holdem::On_Channel<kGameHoldem, kChannelTournament>),
        optionalButton("page_prev", &CChannel_Holdem::On_PagePrev),
        optionalButton("page_next", &CChannel_Holdem::On_PageNext),
        optional(&CChannel_Holdem::m_PageHint, "page_hint"),
        required(&CChannel_Holdem::m_PopupBG, "popupBG"));

    static constexpr auto kMyInfoLayout =
        layout("Channel/Node_MyInfo.csb", required(&CChannel_Holdem::m_Avatar, "avatar"),
               required(&CChannel_Holdem::m_Name, "name"),
               required(&CChannel_Holdem::m_MarkPremium, "mark_premium"),
               button(&CChannel_Holdem::m_Cash, "cash", &CChannel_Holdem::On_Cash),
               required(&CChannel_Holdem::m_Money, "money"),
               required(&CChannel_Holdem::m_Silver, "silver"),
               button("gameOption", &CChannel_Holdem::On_GameOption),
               button("exit", &CChannel_Holdem::On_Exit));

    const char* typeName() const override { return "CChannel_Holdem"; }
    // False without either layout file or one of their widgets.
    bool init() override;
    // The cash button's cool-down.
    void update(float dt) override;
    void DispatchPacket(CPacket& packet) override;
    // A dialog opened from here was closed: lift the backdrop, bounce the bar back in.
    void closed_UI() override;
    // The mail badge: the new-mail mark while the mail list is not empty.
    void Set_MailCount() override;

    // Shows the player's own uploaded photo in `target` (the bar's avatar when null), or asks
    // the server for it when it is not cached yet. Other users' ids do nothing here.
    void setUserProfileImage(uint32_t userId, engine::ui::ImageView* target = nullptr);

    // The process-wide flags: the first build shows the warning and the notice, the bar
    // bounces in once. Tests start each case as a fresh process would.
    static void resetProcessFlagsForTesting();

private:
    bool buildInfoBar();
    void showBalances();
    void applyPremium();
    void bounceInfoBar();
    // Shows `popupId` over the dimming backdrop; false (and no backdrop) when that dialog
    // does not exist.
    bool openOverBackdrop(int popupId);
    void chooseChannel(int32_t gameKind, int32_t channel);
    void showPageHint();

    // Messages the screen reads.
    void On_ChatLine(CPacket& packet);
    void On_RoomUserMoney(CPacket& packet);
    void On_EnterChannel(CPacket& packet);
    void On_UserMoney(CPacket& packet);
    void On_SafeInOut(CPacket& packet);
    void On_Silver(CPacket& packet);
    void On_Premium(CPacket& packet);
    void On_ProfilePhoto(CPacket& packet);
    void On_CashReply(CPacket& packet);
};
