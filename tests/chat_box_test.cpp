// The chat box built from its real layout file over the real main controller, with a scripted
// server on loopback: the send rules (commands, editions, the empty field), the lines of each
// incoming kind with their colours, the bounded list and the slide in and out.

#include "scenes/dialogs/chat_box.h"

#include <gtest/gtest.h>

#include "app/testing/client_fixture.h"
#include "engine/input/touch_testing.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "tables/holdem/room_holdem.h"
#include "ui/game_message_box.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;

constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kYellow{255, 255, 0};

class ChatBoxTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        registerBuiltinPopups();
        ASSERT_NO_FATAL_FAILURE(connect());
        main_->changeScene(kSceneLobby);
        main_->My_Infomation.nickname = "Bold";
        main_->setVisible_UI(popup::kChatBox, true);
        ASSERT_NE(box(), nullptr);
    }

    CChatBox* box() const {
        return dynamic_cast<CChatBox*>(main_->GetUI_Ptr(popup::kChatBox).get());
    }
    std::shared_ptr<engine::ui::TextField> field() const {
        return box()->findAs<engine::ui::TextField>("bg/edit_chat");
    }
    const std::vector<std::shared_ptr<engine::ui::Widget>>& lines() const {
        return box()->findAs<engine::ui::ListView>("bg/ListView_Chat")->getItems();
    }
    std::shared_ptr<engine::ui::Text> line(size_t index) const {
        return std::dynamic_pointer_cast<engine::ui::Text>(lines().at(index));
    }

    // Types `typed` into the field and presses send.
    void typeAndSend(const std::string& typed) {
        ASSERT_TRUE(engine::testing::type(*box(), "bg/edit_chat", typed));
        ASSERT_TRUE(engine::testing::tap(*box(), "bg/send_chat"));
    }
    size_t chatSends() const { return log_.count("SendPacket : " + std::to_string(OP_CS_CHAT)); }

    std::vector<ChatRequest> chatRequests(size_t atLeast) {
        std::vector<ChatRequest> found;
        for (int attempt = 0; attempt < 2500 && found.size() < atLeast; ++attempt) {
            found.clear();
            for (CPacket& p : sentSince()) {
                if (p.opcode() == OP_CS_CHAT) {
                    found.push_back(*ChatRequest::read(p));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return found;
    }
};

TEST_F(ChatBoxTest, EditionZeroSendsTypedLinesAndNoticeCommands) {
    main_->m_EditionId = 0;
    struct Case {
        const char* typed;
        uint8_t kind;
        const char* text;
    };
    const Case cases[] = {
        {"/n hello", 3, "hello"},  {"/g hello", 4, "hello"},          {"/x hello", 0, "/x hello"},
        {"/nhello", 0, "/nhello"}, {"hello there", 0, "hello there"}, {"/n", 0, "/n"},
        {"Сайн уу", 0, "Сайн уу"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(typeAndSend(c.typed));
        EXPECT_EQ(field()->getString(), "") << "the field empties";
        std::vector<ChatRequest> sent = chatRequests(i + 1);
        ASSERT_EQ(sent.size(), i + 1);
        EXPECT_EQ(sent.back().kind, c.kind);
        EXPECT_EQ(sent.back().text, c.text);
        // Plain chat names the sender; notices do not carry the field at all.
        EXPECT_EQ(sent.back().nickname, c.kind == 0 ? "Bold" : "");
    }
    EXPECT_TRUE(lines().empty()) << "lines come back from the server, not from the field";
}

TEST_F(ChatBoxTest, OtherEditionsAndAnEmptyFieldSendNothing) {
    for (int32_t edition : {1, 4, 5}) {
        SCOPED_TRACE(edition);
        main_->m_EditionId = edition;
        ASSERT_NO_FATAL_FAILURE(typeAndSend("hello"));
        EXPECT_EQ(field()->getString(), "hello") << "the text stays";
        field()->setString("");
    }
    main_->m_EditionId = 0;
    EXPECT_TRUE(engine::testing::tap(*box(), "bg/send_chat"));
    EXPECT_EQ(chatSends(), 0u);
}

TEST_F(ChatBoxTest, IncomingKindsShowTheirLinesInTheirColours) {
    struct Case {
        ChatLine message;
        const char* shown;
        engine::Color3B colour;
    };
    const Case cases[] = {
        {{1, "hi", "Bold"}, "Bold : hi", kWhite},
        {{0, "yo", "Kim"}, "Kim : yo", kWhite},
        {{3, "server restarts", ""}, "server restarts", kYellow},
        {{4, "jackpot!", ""}, "jackpot!", kYellow},
        {{7, "other", ""}, "other", kWhite},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.shown);
        ASSERT_NO_FATAL_FAILURE(deliver(c.message.packet()));
        ASSERT_EQ(lines().size(), i + 1);
        EXPECT_EQ(line(i)->getString(), c.shown);
        EXPECT_EQ(line(i)->getTextColor(), c.colour);
        EXPECT_EQ(line(i)->getFontName(), "Common/font/ariblk_2.ttf");
        EXPECT_EQ(line(i)->getFontSize(), 24);
        EXPECT_NE(line(i)->getTag(), CChatBox::kGameMessageTag);
    }
    // Kind 4 is also put in front of the player.
    auto messageBox =
        std::dynamic_pointer_cast<CGameMessageBox>(main_->GetUI_Ptr(popup::kMessageBox));
    ASSERT_NE(messageBox, nullptr);
    EXPECT_EQ(messageBox->text(), "jackpot!");

    main_->addGameMessage("[Bold] entered", {188, 174, 163});
    EXPECT_EQ(line(lines().size() - 1)->getTag(), CChatBox::kGameMessageTag);
    EXPECT_EQ(line(lines().size() - 1)->getTextColor(), (engine::Color3B{188, 174, 163}));

    box()->clearChat();
    EXPECT_EQ(box()->getListItemCount(), 0u);
}

TEST_F(ChatBoxTest, TheListKeepsTheNewestLinesAndStaysAtTheBottom) {
    const size_t total = CChatBox::kMaxLines + 57;
    for (size_t i = 0; i < total; ++i) {
        main_->addGameMessage("line " + std::to_string(i), kWhite);
    }
    ASSERT_EQ(box()->getListItemCount(), CChatBox::kMaxLines);
    EXPECT_EQ(line(0)->getString(), "line 57") << "the oldest went first";
    EXPECT_EQ(line(CChatBox::kMaxLines - 1)->getString(), "line " + std::to_string(total - 1));
    auto list = box()->findAs<engine::ui::ListView>("bg/ListView_Chat");
    EXPECT_FLOAT_EQ(list->getScrollOffset(), list->getInnerLength() - list->getContentSize().height)
        << "scrolled to the newest";
}

// A message that adds many lines has them laid out once, when the last hold ends; they must
// end where lines added one by one go, scrolled to the newest.
TEST_F(ChatBoxTest, LinesAddedUnderAHoldAreLaidOutWhenTheLastHoldEnds) {
    auto list = box()->findAs<engine::ui::ListView>("bg/ListView_Chat");
    for (int i = 0; i < 30; ++i) {
        main_->addGameMessage("before " + std::to_string(i), kWhite);
    }
    const float newestY = line(29)->getPositionY();
    box()->beginLines();
    box()->beginLines();
    for (int i = 0; i < 3; ++i) {
        main_->addGameMessage("held " + std::to_string(i), kWhite);
    }
    box()->endLines();
    EXPECT_FLOAT_EQ(line(29)->getPositionY(), newestY) << "still held by the outer pair";
    box()->endLines();
    EXPECT_FLOAT_EQ(line(32)->getPositionY(), newestY) << "the newest line at the bottom";
    EXPECT_FLOAT_EQ(list->getScrollOffset(),
                    list->getInnerLength() - list->getContentSize().height);
    box()->endLines();  // unmatched: ignored
    main_->addGameMessage("after", kWhite);
    EXPECT_FLOAT_EQ(line(33)->getPositionY(), newestY) << "laid out at once again";
}

// A message may bring more lines than the box keeps (a long user list): while it is held the
// box drops its oldest lines in batches, and when it ends it must show what the same lines
// added one by one leave: the newest kMaxLines, laid out alike, scrolled to the newest.
TEST_F(ChatBoxTest, AMessageWithMoreLinesThanTheBoxKeepsEndsAsLinesAddedOneByOne) {
    auto list = box()->findAs<engine::ui::ListView>("bg/ListView_Chat");
    struct Shown {
        std::vector<std::string> texts;
        std::vector<float> ys;
        float offset;
        bool operator==(const Shown&) const = default;
    };
    auto shown = [&] {
        Shown s{{}, {}, list->getScrollOffset()};
        for (size_t i = 0; i < lines().size(); ++i) {
            s.texts.push_back(line(i)->getString());
            s.ys.push_back(line(i)->getPositionY());
        }
        return s;
    };
    const size_t added = 2 * CChatBox::kMaxLines + 57;
    // Every fifth line a two-row notice, as tall as its rows; every other one yellow; every
    // seventh a player's chat line. Lines the box drops are reused for the next ones, so each
    // kept line is checked for its own text, colour, tag and height.
    auto textOf = [](size_t i) {
        return "line " + std::to_string(i) + (i % 5 == 0 ? "\nrow" : "");
    };
    auto addLines = [&](bool held) {
        box()->clearChat();
        for (int i = 0; i < 30; ++i) {
            main_->addGameMessage("before " + std::to_string(i), kWhite);
        }
        if (held) {
            box()->beginLines();
        }
        size_t most = 0;
        for (size_t i = 0; i < added; ++i) {
            if (i % 7 == 0) {
                box()->addChatMessage(textOf(i), 1, nullptr);
            } else {
                main_->addGameMessage(textOf(i), i % 2 == 0 ? kYellow : kWhite);
            }
            most = std::max(most, box()->getListItemCount());
        }
        EXPECT_LE(most, 2 * CChatBox::kMaxLines) << "bounded while held as well";
        if (held) {
            box()->endLines();
        }
        return shown();
    };
    auto expectEachLineItsOwn = [&] {
        ASSERT_EQ(lines().size(), CChatBox::kMaxLines);
        for (size_t k = 0; k < lines().size(); ++k) {
            const size_t i = added - CChatBox::kMaxLines + k;
            SCOPED_TRACE(i);
            EXPECT_EQ(line(k)->getString(), textOf(i));
            EXPECT_EQ(line(k)->getTextColor(), i % 7 != 0 && i % 2 == 0 ? kYellow : kWhite);
            EXPECT_EQ(line(k)->getTag() == CChatBox::kGameMessageTag, i % 7 != 0);
            EXPECT_FLOAT_EQ(line(k)->getContentSize().height, i % 5 == 0 ? 60.0f : 30.0f);
            EXPECT_EQ(line(k)->getFontSize(), 24);
        }
    };
    const Shown oneByOne = addLines(false);
    ASSERT_EQ(oneByOne.texts.size(), CChatBox::kMaxLines);
    EXPECT_EQ(oneByOne.texts.front(), textOf(added - CChatBox::kMaxLines));
    expectEachLineItsOwn();
    EXPECT_EQ(addLines(true), oneByOne);
    expectEachLineItsOwn();
    EXPECT_FLOAT_EQ(list->getScrollOffset(), list->getInnerLength() - list->getContentSize().height)
        << "scrolled to the newest";
}

TEST_F(ChatBoxTest, ItSlidesOutToTheLeftAndBackAndSurvivesASceneChange) {
    ASSERT_TRUE(engine::testing::tap(*box(), "bg/close_chat"));
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_FLOAT_EQ(box()->getPositionX(), CChatBox::kClosedX);
    EXPECT_LT(engine::testing::centreOf(*box()->findByPath("bg/send_chat")).x, 0)
        << "out of the screen";

    // The tab stays on screen while the box is out.
    ASSERT_TRUE(engine::testing::tap(*box(), "open_chat"));
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_FLOAT_EQ(box()->getPositionX(), CChatBox::kOpenX);

    main_->changeScene(kSceneHoldem);
    EXPECT_TRUE(box()->isVisible());
}

// At a table the seats sit on the left edge where the closed box keeps its tab: the tab goes
// while the table is up, and the table's own chat button slides the box in.
TEST_F(ChatBoxTest, ATableHidesTheTabAndItsChatButtonSlidesTheBoxIn) {
    registerScene(kSceneHoldem, [] { return std::make_shared<CRoom_Holdem>(); });
    ASSERT_TRUE(engine::testing::tap(*box(), "bg/close_chat"));
    for (int i = 0; i < 8; ++i) frame();
    ASSERT_FLOAT_EQ(box()->getPositionX(), CChatBox::kClosedX);

    main_->changeScene(kSceneHoldem);
    auto* table = dynamic_cast<CRoom_Holdem*>(main_->GetCurrentScene());
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(box()->findByPath("open_chat")->isVisible()) << "the tab covers a seat";
    ASSERT_TRUE(engine::testing::tap(*table, "menu/chat_box"));
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_FLOAT_EQ(box()->getPositionX(), CChatBox::kOpenX);

    main_->changeScene(kSceneLobby);
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_TRUE(box()->findByPath("open_chat")->isVisible()) << "the lobby has its tab back";
}

}  // namespace
