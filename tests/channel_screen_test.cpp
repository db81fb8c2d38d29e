// The channel screen built from its real layout files over the real main controller, with a
// scripted server on loopback: what each button sends, the refill limit, premium, the cash
// button's cool-down, the first visit against a return, the mail badge, the profile picture and
// the money messages, each also cut short.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/testing/client_fixture.h"
#include "app/text/message_catalogue.h"
#include "engine/input/touch_testing.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text.h"
#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/table_messages.h"
#include "scenes/channel/channel_holdem.h"
#include "scenes/dialogs/chat_box.h"
#include "ui/game_message_box.h"
#include "ui/popup_dialog.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;

// The player's own id in SetUp's record. Messages with this id concern the bar, and kOwnId + 1
// stands for another player.
constexpr uint32_t kOwnId = 4711;

// A dialog that exists (so the screen opens it) but has no layout of its own.
class StandInDialog : public CPopupDialog {
public:
    const char* typeName() const override { return "StandInDialog"; }
};

// The last bytes of a message cut off: every field it had must stay as it was.
CPacket cutShort(const CPacket& whole) {
    CPacket cut(whole.opcode());
    // A payload of one byte or none gives a packet with the opcode alone; the check also keeps
    // writePos() - 1 from going below zero.
    if (whole.writePos() > 1) {
        cut.append(whole.payload(), whole.writePos() - 1);
    }
    return cut;
}

// Gives each test a connected client with a known record and the channel screen registered but not
// yet entered. A test adjusts the record, flags or popups first, then calls enter(), because the
// screen reads them while it is being entered. After that it taps widgets or delivers messages,
// and checks the screen, the record and what was sent.
class ChannelScreenTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // These flags belong to the process, not to the fixture. They are reset here and again in
        // TearDown, so a test neither inherits them nor passes them on.
        CChannel_Holdem::resetProcessFlagsForTesting();
        registerScene(kSceneChannel, [] { return std::make_shared<CChannel_Holdem>(); });
        registerBuiltinPopups();
        ASSERT_NO_FATAL_FAILURE(connect());
        _MY_INFOMATION& me = main_->My_Infomation;
        me.userId = kOwnId;
        me.nickname = "Bold";
        me.money = 1234567;
        me.cash = 5000;
        me.silver = 1500;
        me.avatarKind = 0;
        me.avatarIndex = 3;
        // The refill and premium tests count on this starting limit; premium raises it to 200000.
        main_->m_FreeRefillLimit = 2000;
    }

    void TearDown() override {
        CChannel_Holdem::resetProcessFlagsForTesting();
        ClientFixture::TearDown();
    }

    void standIn(int popupId) {
        registerPopup(popupId, [] { return std::make_shared<StandInDialog>(); });
    }

    // Builds the screen and clears the notices that would lie over it and take the taps.
    // changeScene() has the scene ready on return, so no frames are needed before the check. Wrap
    // the call in ASSERT_NO_FATAL_FAILURE, since a failure in here returns only to the caller.
    void enter() {
        main_->changeScene(kSceneChannel);
        ASSERT_NE(channel(), nullptr) << "the channel screen did not build";
        closeFirstVisitNotices();
    }

    // The player closes the real warning and notice page the first visit opens (stand-ins
    // stay, for the tests of the first visit itself).
    void closeFirstVisitNotices() {
        // The notice page opens last, over the warning.
        for (auto [id, closeButton] :
             {std::pair{popup::kWebView, "cover/close"}, std::pair{popup::kWarning, "bg/close"}}) {
            // Null when the popup was not built, as after unregisterPopup() or in an edition
            // without notices; then there is nothing to close.
            std::shared_ptr<engine::Node> notice = main_->GetUI_Ptr(id);
            if (notice && notice->isVisible() && !dynamic_cast<StandInDialog*>(notice.get())) {
                ASSERT_TRUE(engine::testing::tap(*notice, closeButton)) << id;
            }
        }
    }

    // Null when another scene, or none, is current. widget(), shown() and tap() use the result
    // unchecked, so they need a successful enter() before them.
    CChannel_Holdem* channel() const {
        return dynamic_cast<CChannel_Holdem*>(main_->GetCurrentScene());
    }

    template <class W>
    std::shared_ptr<W> widget(std::string_view path) const {
        return channel()->findAs<W>(path);
    }
    std::string text(std::string_view path) const {
        auto t = widget<engine::ui::Text>(path);
        return t ? t->getString() : "(no text " + std::string(path) + ")";
    }
    // A missing node counts as hidden, so a false result alone does not prove that the path
    // exists.
    bool shown(std::string_view path) const {
        auto node = channel()->findByPath(path);
        return node && node->isVisible();
    }
    bool tap(std::string_view path) { return engine::testing::tap(*channel(), path); }

    // Counts the client's own log lines, without waiting. That suits checks that nothing was sent,
    // where sentOf() would have to wait out its full time. The count covers the whole test, so
    // tests with several passes compare it with a value taken before the press.
    size_t sendsOf(uint16_t opcode) const {
        return log_.count("SendPacket : " + std::to_string(opcode));
    }
    // The messages of `opcode` the peer has received since connect(), once there are at least
    // `atLeast` of them (or after a few seconds, with what there is).
    std::vector<CPacket> sentOf(uint16_t opcode, size_t atLeast = 1) {
        std::vector<CPacket> found;
        // Up to 2500 looks with 2 ms between them, about five seconds. Each look starts from an
        // empty list, because sentSince() is read from the start again and old finds would count
        // twice. With atLeast 0 the first look is enough, which gives the present count at once.
        for (int attempt = 0; attempt < 2500; ++attempt) {
            found.clear();
            for (const CPacket& p : sentSince()) {
                if (p.opcode() == opcode) {
                    found.push_back(p);
                }
            }
            if (found.size() >= atLeast) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return found;
    }

    // Empty when the box was never built or is hidden, so EXPECT_FALSE(boxText()) means no box is
    // on screen. An empty result equals no string, so comparing it with an expected text fails as
    // it should.
    std::optional<std::string> boxText() const {
        auto box = std::dynamic_pointer_cast<CGameMessageBox>(main_->GetUI_Ptr(popup::kMessageBox));
        if (!box || !box->isVisible()) {
            return std::nullopt;
        }
        return box->text();
    }

    void showPage(size_t page) {
        widget<engine::ui::PageView>("PageView_channel")->setCurrentPageIndex(page);
    }
};

// ---- buttons ---------------------------------------------------------------------------------

struct ChannelButtonCase {
    const char* path;
    // Index of the PageView page that holds the button; the test turns to it before the tap.
    size_t page;
    int32_t edition;
    // Zero when the press must send no change of game.
    int32_t gameKind;
    // Not looked at when gameKind is zero, since no request is sent then.
    int32_t channel;
};

TEST_F(ChannelScreenTest, ChannelButtonsChangeTheGameOrSayComingSoonInTheShippedEdition) {
    // The row for holdem_ch_1 reads: on page 0 in edition 4, the press asks for game 6, channel 1.
    // The page 1 buttons appear twice: in edition 4 they only bring up the box, while in editions
    // 0, 1 and 5 baccarat asks for game 8 and blackjack for game 9.
    const ChannelButtonCase cases[] = {
        {"ringgame", 0, 4, 6, 0},       {"bigtwo", 0, 4, 7, 0},
        {"holdem_ch_0", 0, 4, 6, 0},    {"holdem_ch_1", 0, 4, 6, 1},
        {"bigtwo_ch_0", 0, 4, 7, 0},    {"bigtwo_ch_1", 0, 4, 7, 1},
        {"baccarat_ch_0", 1, 4, 0, 0},  {"baccarat_ch_1", 1, 4, 0, 0},
        {"blackjack_ch_0", 1, 4, 0, 0}, {"blackjack_ch_1", 1, 4, 0, 0},
        {"baccarat_ch_0", 1, 0, 8, 0},  {"baccarat_ch_1", 1, 1, 8, 1},
        {"blackjack_ch_0", 1, 0, 9, 0}, {"blackjack_ch_1", 1, 5, 9, 1},
    };
    for (const ChannelButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " edition " + std::to_string(c.edition));
        main_->m_EditionId = c.edition;
        // A pass that changed the game leaves kSceneLobby here, and the rows that send nothing
        // expect zero.
        main_->m_PendingSceneId = 0;
        // A box left from the pass before would be taken for the answer to this press.
        if (main_->GetUI_Ptr(popup::kMessageBox)) {
            main_->GetUI_Ptr(popup::kMessageBox)->setVisible(false);
        }
        ASSERT_NO_FATAL_FAILURE(enter());
        showPage(c.page);
        const size_t changesBefore = sendsOf(OP_CS_CHANGE_GAME);
        // Both counts run on through the passes. Taking this one without a wait is enough, because
        // a pass that sent a request has already waited for the peer to receive it.
        const size_t receivedBefore = sentOf(OP_CS_CHANGE_GAME, 0).size();
        ASSERT_TRUE(tap(c.path));
        if (c.gameKind == 0) {
            EXPECT_EQ(boxText(), "Coming Soon!");
            EXPECT_EQ(sendsOf(OP_CS_CHANGE_GAME), changesBefore);
            EXPECT_EQ(main_->m_PendingSceneId, 0);
            continue;
        }
        EXPECT_FALSE(boxText());
        // Waits for one more request than before; the size check after it then also fails if the
        // press had sent two.
        std::vector<CPacket> changes = sentOf(OP_CS_CHANGE_GAME, receivedBefore + 1);
        ASSERT_EQ(changes.size(), receivedBefore + 1);
        std::optional<ChangeGameRequest> request = ChangeGameRequest::read(changes.back());
        ASSERT_TRUE(request);
        EXPECT_EQ(request->gameKind, c.gameKind);
        EXPECT_EQ(request->channel, c.channel);
        EXPECT_EQ(main_->m_GameKind, c.gameKind);
        EXPECT_EQ(main_->m_Channel, c.channel);
        // The press only books the lobby: the next scene is noted and input stays paused.
        EXPECT_EQ(main_->m_PendingSceneId, kSceneLobby);
        EXPECT_TRUE(inputPaused()) << "input waits for the server's reply";
    }
}

TEST_F(ChannelScreenTest, DialogsThatDoNotExistLeaveTheScreenUsable) {
    // Dropped before enter(), so the first visit also has to manage without its web view.
    for (int id : {popup::kOption, popup::kWebView, popup::kExitGame, popup::kShop,
                   popup::kDepositMoney, popup::kMailBox, popup::kSendPresent, popup::kSafe}) {
        unregisterPopup(id);
    }
    ASSERT_NO_FATAL_FAILURE(enter());
    for (const char* path :
         {"shop", "requstDeposit", "mailBox", "sendMail", "safe", "gameOption", "notice", "exit"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(tap(path));
        EXPECT_FALSE(shown("popupBG")) << "no backdrop without a dialog over it";
        EXPECT_TRUE(shown("Node_MyInfo")) << "the bar stays";
        EXPECT_FALSE(inputPaused());
    }
    // The screen still answers.
    EXPECT_TRUE(tap("holdem_ch_0"));
}

TEST_F(ChannelScreenTest, ADialogOpensOverTheBackdropAndItsClosingLiftsIt) {
    standIn(popup::kShop);
    standIn(popup::kMailBox);
    ASSERT_NO_FATAL_FAILURE(enter());

    ASSERT_TRUE(tap("shop"));
    EXPECT_TRUE(shown("popupBG"));
    EXPECT_TRUE(main_->GetUI_Ptr(popup::kShop)->isVisible());
    EXPECT_FALSE(tap("refill")) << "the backdrop covers the screen";
    channel()->closed_UI();
    EXPECT_FALSE(shown("popupBG"));

    // The mailbox hides the bar instead of bouncing it.
    ASSERT_TRUE(tap("mailBox"));
    EXPECT_TRUE(shown("popupBG"));
    EXPECT_FALSE(shown("Node_MyInfo"));
    channel()->closed_UI();
    EXPECT_FALSE(shown("popupBG"));
    EXPECT_TRUE(shown("Node_MyInfo"));
}

// ---- refill, premium, cash -------------------------------------------------------------------

struct RefillCase {
    const char* what;
    int32_t premiumLevel;
    int64_t silver;
    // Empty when the refill is sent.
    const char* toastPrefix;
};

TEST_F(ChannelScreenTest, RefillIsSentUpToTheLimitAndAboveItTheShopOpensWithAToast) {
    standIn(popup::kShop);
    // The limit itself still counts as within it: 2000 silver is sent, 2001 opens the shop with a
    // toast that begins "2,000". With premium level 1 the limit is 200000, so 150000 is sent
    // although it is far above the logon limit, and 200001 is refused. A balance below zero is
    // sent like a low one.
    const RefillCase cases[] = {
        {"exactly at the logon limit", 0, 2000, ""},
        {"one above the logon limit", 0, 2001, "2,000"},
        {"premium raises the limit", 1, 150000, ""},
        {"premium at its limit", 1, 200000, ""},
        {"above the premium limit", 1, 200001, "200,000"},
        {"a negative balance", 0, -5, ""},
    };
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again on each pass, because premium raises the stored limit and its end does not
        // lower it.
        main_->m_FreeRefillLimit = 2000;
        main_->My_Infomation.premiumLevel = c.premiumLevel;
        main_->My_Infomation.silver = c.silver;
        ASSERT_NO_FATAL_FAILURE(enter());
        const size_t refills = sendsOf(OP_CS_REFILL);
        // The host keeps the toasts of earlier passes, so only the growth tells what this press
        // did.
        const size_t toasts = host_.toasts().size();
        ASSERT_TRUE(tap("refill"));
        if (*c.toastPrefix == '\0') {
            EXPECT_EQ(sendsOf(OP_CS_REFILL), refills + 1);
            EXPECT_EQ(host_.toasts().size(), toasts);
            continue;
        }
        EXPECT_EQ(sendsOf(OP_CS_REFILL), refills);
        ASSERT_EQ(host_.toasts().size(), toasts + 1);
        EXPECT_EQ(host_.toasts().back(),
                  std::string(c.toastPrefix) + std::string(shownMessage(kMsgFreeRefillLimit)));
        EXPECT_TRUE(main_->GetUI_Ptr(popup::kShop)->isVisible());
        // Hidden again, so that a shop seen open in a later pass was opened by that pass.
        main_->GetUI_Ptr(popup::kShop)->setVisible(false);
    }
}

TEST_F(ChannelScreenTest, PremiumShowsTheMarkAndColoursTheName) {
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_FALSE(shown("mark_premium"));
    EXPECT_EQ(widget<engine::ui::Text>("name")->getTextColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(main_->m_FreeRefillLimit, 2000);

    ASSERT_NO_FATAL_FAILURE(deliver(PremiumReply{1, 3600.0}.packet()));
    EXPECT_TRUE(shown("mark_premium"));
    EXPECT_EQ(widget<engine::ui::Text>("name")->getTextColor(), (engine::Color3B{255, 255, 0}));
    // The reply raises the stored limit from 2000 to 200000, the same limit the refill cases meet
    // with premium level 1.
    EXPECT_EQ(main_->m_FreeRefillLimit, 200000);
    EXPECT_EQ(main_->My_Infomation.premiumLevel, 1);
    EXPECT_TRUE(widget<engine::ui::Button>("safe")->isEnabled());

    // A reply cut short changes nothing.
    ASSERT_NO_FATAL_FAILURE(deliver(cutShort(PremiumReply{0, 0}.packet())));
    // The cut reply carried level 0, so a mark that is still shown proves it was not applied in
    // part.
    EXPECT_TRUE(shown("mark_premium"));
    EXPECT_EQ(main_->My_Infomation.premiumLevel, 1);

    // Premium ends: the mark goes, the raised limit stays until the next logon.
    ASSERT_NO_FATAL_FAILURE(deliver(PremiumReply{0, 0}.packet()));
    EXPECT_FALSE(shown("mark_premium"));
    EXPECT_EQ(widget<engine::ui::Text>("name")->getTextColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(main_->m_FreeRefillLimit, 200000);
}

TEST_F(ChannelScreenTest, TheCashButtonCoolsDownOneSecondFirstThenTwo) {
    ASSERT_NO_FATAL_FAILURE(enter());
    auto cash = widget<engine::ui::Button>("cash");
    ASSERT_TRUE(tap("cash"));
    EXPECT_EQ(sendsOf(OP_CS_CASH_QUERY), 1u);
    // The tap helper returns false for a button that does not take the press, and the send count
    // confirms that no second query went out.
    EXPECT_FALSE(tap("cash")) << "a second press during the cool-down";
    EXPECT_EQ(sendsOf(OP_CS_CASH_QUERY), 1u);

    // Five steps of 0.19 s make 0.95 s, just short of the first cool-down; the 0.1 s step after
    // them brings it to 1.05 s, just past it.
    for (int i = 0; i < 5; ++i) frame(0.19f);  // 0.95 s
    EXPECT_FALSE(cash->isEnabled());
    frame(0.1f);
    EXPECT_TRUE(cash->isEnabled());

    ASSERT_TRUE(tap("cash"));
    EXPECT_EQ(sendsOf(OP_CS_CASH_QUERY), 2u);
    // Ten steps make 1.9 s, which would be well past a one-second wait, yet the button must still
    // be off. The last 0.15 s brings it to 2.05 s.
    for (int i = 0; i < 10; ++i) frame(0.19f);  // 1.9 s
    EXPECT_FALSE(cash->isEnabled());
    frame(0.15f);
    EXPECT_TRUE(cash->isEnabled());
    EXPECT_EQ(sentOf(OP_CS_CASH_QUERY, 2).size(), 2u);
}

// ---- first visit and return ------------------------------------------------------------------

TEST_F(ChannelScreenTest, TheFirstVisitShowsTheNoticesAndBouncesOnceAReturnOnlyEntersTheChannel) {
    standIn(popup::kWarning);
    standIn(popup::kWebView);
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_TRUE(main_->GetUI_Ptr(popup::kWarning)->isVisible());
    EXPECT_TRUE(main_->GetUI_Ptr(popup::kWebView)->isVisible());
    // The entry clears this flag itself. Other tests set it to zero before enter() to make their
    // first entry count as a return.
    EXPECT_EQ(main_->m_Flags[2], 0) << "the first entry after the logon is over";
    // Asked for although SetUp gives a built-in avatar (avatarKind 0): the first entry requests
    // the player's picture in either case.
    std::vector<CPacket> photos = sentOf(OP_CS_PROFILE_PHOTO_REQ);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(ProfilePhotoRequest::read(photos[0])->userId, kOwnId);
    EXPECT_EQ(sentOf(OP_CS_MAIL_LIST).size(), 1u);
    EXPECT_EQ(sentOf(OP_CS_ENTER_CHANNEL).size(), 1u);
    EXPECT_FALSE(inputPaused());
    frame();
    auto bar = channel()->findByPath("Node_MyInfo");
    EXPECT_GT(bar->getPositionY(), CChannel_Holdem::kInfoBarY) << "the bar drops in";
    // Enough frames for the bounce to finish; the bar must then rest exactly at its place, with no
    // offset left over.
    for (int i = 0; i < 70; ++i) frame();
    EXPECT_FLOAT_EQ(bar->getPositionY(), CChannel_Holdem::kInfoBarY);

    // To the lobby and back.
    main_->changeScene(kSceneLobby);
    // Leaving the screen takes the warning down, although nobody closed it.
    EXPECT_FALSE(main_->GetUI_Ptr(popup::kWarning)->isVisible());
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_FALSE(main_->GetUI_Ptr(popup::kWarning)->isVisible());
    EXPECT_FALSE(main_->GetUI_Ptr(popup::kWebView)->isVisible());
    // Entering the channel is announced on each visit, so a second message is expected. The photo
    // and mail counts below stay at the one request from the first visit.
    EXPECT_EQ(sentOf(OP_CS_ENTER_CHANNEL, 2).size(), 2u);
    EXPECT_EQ(sendsOf(OP_CS_PROFILE_PHOTO_REQ), 1u);
    EXPECT_EQ(sendsOf(OP_CS_MAIL_LIST), 1u);
    // One frame is enough to tell: on the first visit the bar was already above its place after a
    // single frame.
    frame();
    EXPECT_FLOAT_EQ(channel()->findByPath("Node_MyInfo")->getPositionY(),
                    CChannel_Holdem::kInfoBarY)
        << "no second bounce";
}

TEST_F(ChannelScreenTest, EditionFiveAndTheReducedMenuShowNoNotices) {
    standIn(popup::kWarning);
    standIn(popup::kWebView);
    main_->m_EditionId = 5;
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_FALSE(main_->GetUI_Ptr(popup::kWarning)->isVisible());
    // The web view may not have been built at all here, so the pointer is checked before its
    // visibility.
    EXPECT_FALSE(main_->GetUI_Ptr(popup::kWebView) &&
                 main_->GetUI_Ptr(popup::kWebView)->isVisible());
    EXPECT_TRUE(shown("mailBox"));

    main_->m_EditionId = 4;
    // This flag selects the reduced menu: the three buttons listed below disappear, while the shop
    // stays.
    main_->m_Flags[1] = 1;
    // The warning is put up by hand first, so the entry has to hide it; merely not opening it
    // would not pass.
    main_->setVisible_UI(popup::kWarning, true);
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_FALSE(main_->GetUI_Ptr(popup::kWarning)->isVisible());
    for (const char* hidden : {"requstDeposit", "mailBox", "sendMail"}) {
        EXPECT_FALSE(shown(hidden)) << hidden;
    }
    EXPECT_TRUE(shown("shop"));
}

TEST_F(ChannelScreenTest, TheMailBadgeFollowsTheMailList) {
    main_->m_Flags[2] = 0;  // a return: the badge is drawn from the list at once
    main_->m_MailList.push_back({7, "gift", 100, 0, 1});
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_TRUE(shown("mailBox/mark_new_mail"));
    EXPECT_FALSE(shown("mailBox/gift_count"));

    // An empty list takes the badge away although a mail was in the record before, so the reply
    // replaces the old list and does not add to it.
    ASSERT_NO_FATAL_FAILURE(deliver(MailList{}.packet()));
    EXPECT_FALSE(shown("mailBox/mark_new_mail")) << "the last present is gone";

    MailList mail;
    mail.mails.push_back({.mailId = 9, .kind = 1, .amount = 500, .text = "hi"});
    ASSERT_NO_FATAL_FAILURE(deliver(mail.packet()));
    EXPECT_TRUE(shown("mailBox/mark_new_mail"));
    EXPECT_FALSE(shown("mailBox/gift_count"));
}

// ---- pictures --------------------------------------------------------------------------------

std::vector<uint8_t> realPicture() {
    // A picture from the client's own resources, so the photo test delivers bytes that really
    // decode. If the file cannot be opened the result is empty, which the caller checks for.
    const std::string path =
        engine::FileUtils::instance().fullPathForFilename("Channel/mark_new.png");
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ChannelScreenTest, TheOwnPhotoIsAskedForShownWhenItArrivesAndNotAskedForAgain) {
    // Marks the entry as a return, so the request seen below comes from the uploaded photo that is
    // not cached and not from the first visit.
    main_->m_Flags[2] = 0;
    main_->My_Infomation.avatarKind = 1;
    ASSERT_NO_FATAL_FAILURE(enter());
    std::vector<CPacket> asked = sentOf(OP_CS_PROFILE_PHOTO_REQ);
    ASSERT_EQ(asked.size(), 1u) << "an uploaded photo that is not cached yet";
    EXPECT_EQ(ProfilePhotoRequest::read(asked[0])->userId, kOwnId);

    // A reply without a picture is not asked for again.
    ASSERT_NO_FATAL_FAILURE(deliver(ProfilePhoto{kOwnId, 1, 0, 0, {}}.packet()));
    // Asking again after an empty reply could go round without end, so the count must stay at one.
    EXPECT_EQ(sendsOf(OP_CS_PROFILE_PHOTO_REQ), 1u);

    const std::vector<uint8_t> picture = realPicture();
    ASSERT_FALSE(picture.empty());
    // The size field matches the bytes that follow. The cut copy loses its last byte, so the
    // announced size no longer fits and no texture may appear under the player's key.
    ProfilePhoto photo{kOwnId, 1, 0, static_cast<int32_t>(picture.size()), picture};
    // Cut short first: nothing is decoded, nothing changes.
    ASSERT_NO_FATAL_FAILURE(deliver(cutShort(photo.packet())));
    EXPECT_FALSE(engine::TextureCache::instance().getTextureForKey(CGameMain::kOwnProfileKey));

    ASSERT_NO_FATAL_FAILURE(deliver(photo.packet()));
    EXPECT_TRUE(engine::TextureCache::instance().getTextureForKey(CGameMain::kOwnProfileKey));
    EXPECT_EQ(widget<engine::ui::ImageView>("avatar")->getTextureName(), CGameMain::kOwnProfileKey);

    // Built-in avatars by index; another player's news leaves the bar alone.
    ASSERT_NO_FATAL_FAILURE(deliver(ProfilePhoto{kOwnId + 1, 0, 9, 0, {}}.packet()));
    // The message named a built-in avatar with index 9, so a bar that took it would now show
    // another texture.
    EXPECT_EQ(widget<engine::ui::ImageView>("avatar")->getTextureName(), CGameMain::kOwnProfileKey);
    // Kind 0 goes back to a built-in avatar: index 5 becomes the file name ending in _05.png, with
    // two digits.
    ASSERT_NO_FATAL_FAILURE(deliver(ProfilePhoto{kOwnId, 0, 5, 0, {}}.packet()));
    EXPECT_EQ(widget<engine::ui::ImageView>("avatar")->getTextureName(),
              "Common/Avatar2/Vedad_avatar_05.png");
    EXPECT_EQ(main_->My_Infomation.avatarKind, 0);
    EXPECT_EQ(main_->My_Infomation.avatarIndex, 5);
    // An index the record cannot hold is not taken.
    ASSERT_NO_FATAL_FAILURE(deliver(ProfilePhoto{kOwnId, 0, 300, 0, {}}.packet()));
    // Still 5: the value 300 was refused outright, not narrowed to fit.
    EXPECT_EQ(main_->My_Infomation.avatarIndex, 5);
    EXPECT_EQ(sendsOf(OP_CS_PROFILE_PHOTO_REQ), 1u);
}

// The expected texts are SetUp's values with thousands separators, so 1234567 reads "1,234,567".
// The cash amount is the title of its button, while money and silver are separate Text widgets.
TEST_F(ChannelScreenTest, TheBarShowsTheRecordAndABuiltInAvatar) {
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(text("name"), "Bold");
    EXPECT_EQ(widget<engine::ui::Button>("cash")->getTitleText(), "5,000");
    EXPECT_EQ(text("money"), "1,234,567");
    EXPECT_EQ(text("silver"), "1,500");
    EXPECT_EQ(widget<engine::ui::ImageView>("avatar")->getTextureName(),
              "Common/Avatar2/Vedad_avatar_03.png");
    EXPECT_FALSE(shown("safe/mark_new"));
    EXPECT_FALSE(shown("popupBG"));
    EXPECT_EQ(channel()->getName(), "LobbyMother");
}

// ---- money messages --------------------------------------------------------------------------

TEST_F(ChannelScreenTest, MoneyMessagesUpdateTheRecordAndTheBarAndCutOnesChangeNothing) {
    // The safe starts empty, so the mark checked at the end must come from the safe message in the
    // last row.
    main_->My_Infomation.safeMoney = 0;
    ASSERT_NO_FATAL_FAILURE(enter());
    struct Case {
        const char* what;
        CPacket packet;
        // Empty for cash, whose amount is read from the button's title.
        const char* path;
        std::string shownText;
        // Reads the member of the record that the message must change, so one loop can check a
        // different field in each row.
        std::function<int64_t(const _MY_INFOMATION&)> field;
        int64_t value;
    };
    // Each amount differs from what its widget showed before, so a message that is ignored cannot
    // pass. In the safe row the two numbers go to different places: 1000 is the money shown on the
    // bar and 250 is what the record holds as safeMoney. The granted refill names the player's own
    // id and lands in silver.
    const Case cases[] = {
        {"user money", UserMoney{0, 987654321}.packet(), "money", "987,654,321",
         [](const _MY_INFOMATION& m) { return m.money; }, 987654321},
        {"silver", SilverReply{42000}.packet(), "silver", "42,000",
         [](const _MY_INFOMATION& m) { return m.silver; }, 42000},
        {"granted refill", RoomUserMoney{kOwnId, 3000, 0, 0}.packet(), "silver", "3,000",
         [](const _MY_INFOMATION& m) { return m.silver; }, 3000},
        {"cash", CashReply{77777}.packet(), "", "77,777",
         [](const _MY_INFOMATION& m) { return m.cash; }, 77777},
        {"safe", SafeInOutReply{1000, 250}.packet(), "money", "1,000",
         [](const _MY_INFOMATION& m) { return m.safeMoney; }, 250},
    };
    auto shownOf = [&](const Case& c) {
        return *c.path ? text(c.path) : widget<engine::ui::Button>("cash")->getTitleText();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Text and record are both noted before the cut message, since a reader that stored a
        // value before finding the end missing would change only the record.
        const std::string before = shownOf(c);
        const int64_t valueBefore = c.field(main_->My_Infomation);
        ASSERT_NO_FATAL_FAILURE(deliver(cutShort(c.packet)));
        EXPECT_EQ(shownOf(c), before);
        EXPECT_EQ(c.field(main_->My_Infomation), valueBefore);

        // Money messages must be taken while input is paused as well. Input is given back after
        // the checks, whatever the message did with it, so the next pass starts from the same
        // state.
        main_->SetInputEnable(false);
        ASSERT_NO_FATAL_FAILURE(deliver(c.packet));
        EXPECT_EQ(shownOf(c), c.shownText);
        EXPECT_EQ(c.field(main_->My_Infomation), c.value);
        main_->SetInputEnable(true);
    }
    EXPECT_TRUE(shown("safe/mark_new")) << "money is in the safe";
    // The money from the safe row has replaced the 987654321 of the first row.
    EXPECT_EQ(main_->My_Infomation.money, 1000);
}

TEST_F(ChannelScreenTest, UserMoneyResultsGiveInputBackAndMaintenanceEndsTheApplication) {
    ASSERT_NO_FATAL_FAILURE(enter());
    main_->SetInputEnable(false);
    // Result 3 comes with an amount of 0. It must end the wait without a box, and the bar must
    // keep its old money instead of showing the 0.
    ASSERT_NO_FATAL_FAILURE(deliver(UserMoney{3, 0}.packet()));
    EXPECT_FALSE(inputPaused());
    EXPECT_FALSE(boxText());
    EXPECT_EQ(text("money"), "1,234,567");

    main_->SetInputEnable(false);
    ASSERT_NO_FATAL_FAILURE(deliver(UserMoney{10, 0}.packet()));
    EXPECT_FALSE(inputPaused());
    EXPECT_EQ(boxText(), "Одоо хяналт шалгалтын цаг\n байна.");
    auto box = std::dynamic_pointer_cast<CGameMessageBox>(main_->GetUI_Ptr(popup::kMessageBox));
    // The test stops at the ids the box carries. OK holds the event that ends the application, but
    // it is not pressed here.
    EXPECT_EQ(box->okId(), kGuiEventEndApp);
    EXPECT_EQ(box->cancelId(), kGuiEventNoCancel);
}

TEST_F(ChannelScreenTest, TheSafeReplyLiftsTheBackdropAndClosesTheSafe) {
    standIn(popup::kSafe);
    // Some money in the safe, so the mark is shown first and its disappearance after the reply
    // means something.
    main_->My_Infomation.safeMoney = 10;
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_TRUE(shown("safe/mark_new"));
    ASSERT_TRUE(tap("safe"));
    EXPECT_TRUE(shown("popupBG"));
    // One reply does all of this: it lifts the backdrop, hides the dialog, puts 5000 on the bar
    // and empties the safe.
    ASSERT_NO_FATAL_FAILURE(deliver(SafeInOutReply{5000, 0}.packet()));
    EXPECT_FALSE(shown("popupBG"));
    EXPECT_FALSE(main_->GetUI_Ptr(popup::kSafe)->isVisible());
    EXPECT_FALSE(shown("safe/mark_new")) << "the safe is empty";
    EXPECT_EQ(text("money"), "5,000");
    // Logged once, so the reply was handled a single time.
    EXPECT_EQ(log_.count("OP_SC_SAFE_IN_OUT"), 1u);
}

// ---- chat ------------------------------------------------------------------------------------

TEST_F(ChannelScreenTest, AChatLineArrivingHereIsAddedOnce) {
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NO_FATAL_FAILURE(deliver(ChatLine{1, "hi", "Bold"}.packet()));
    auto* box = dynamic_cast<CChatBox*>(main_->GetUI_Ptr(popup::kChatBox).get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getListItemCount(), 1u) << "the screen read it whole; nobody else adds it";
    // A line cut short adds nothing.
    ASSERT_NO_FATAL_FAILURE(deliver(cutShort(ChatLine{1, "hi", "Bold"}.packet())));
    // The count staying at one shows that a line is not added from the part that did arrive.
    EXPECT_EQ(box->getListItemCount(), 1u);
}

}  // namespace
