// The Big Two table built from its real layout under the real main controller, connected to a
// scripted server peer: the seats round the local player, a whole hand's messages (deal, turns,
// plays and passes, a trick change, open hands, result, end), the player's selection, sorting
// and the requests it sends, the state for a player who enters during a hand, and messages
// that do not fit the table, which must leave it as it was.

#include "tables/bigtwo/room_bigtwo.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/testing/client_fixture.h"
#include "engine/input/touch_testing.h"
#include "engine/platform/audio.h"
#include "engine/window/sdl_window.h"
#include "net/messages/bigtwo_messages.h"
#include "rules/card.h"
#include "tables/testing/table_scene_fixture.h"
#include "ui/chat_lines.h"
#include "ui/popup_dialog.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;

constexpr uint32_t kLocalId = 100;
// Seat 2 rather than 0, so that seat number and screen position differ: (seat - 2 + 4) % 4 gives
// position 0 for seat 2, 1 for seat 3, 2 for seat 0 and 3 for seat 1. A mix-up of the two shows at
// once.
constexpr int kLocalSeat = 2;
// The start, deal, play, turn, boss change, open hands and result messages below are all given
// this number, and the requests read back from the client are checked against it.
constexpr int kGame = 31;

// The local player's thirteen cards as the server deals them (unsorted).
const std::array<int32_t, 13> kMyHand{48, 4, 5, 0, 8, 9, 12, 16, 20, 24, 28, 33, 40};

// Writes the user list field by field. The order and the width of each append are the wire format,
// so a change here has to match the reader of this message. The two header values are the same for
// one user or four; no user count is written.
CPacket userList(const std::vector<std::tuple<int32_t, uint32_t, std::string, int64_t>>& users) {
    CPacket packet(OP_SC_ROOM_USER_LIST);
    packet.append<uint32_t>(0);
    packet.append<int32_t>(3);
    for (const auto& [seat, userId, nickname, money] : users) {
        packet.append<int32_t>(seat);
        packet.append<uint32_t>(userId);
        packet << nickname;
        packet.append<int64_t>(money);
        packet.append<bool>(false);
        packet << std::string();
        packet.append<char>(0);
        packet.append<bool>(false);
        packet.append<int32_t>(0);
        packet.append<char>(0);
        packet.append<int32_t>(0);
        packet.append<int32_t>(1);
    }
    return packet;
}

// The picture name expected for a card code. The number comes from the table's own mapping, so
// tests compare codes and not picture numbers; kNoCard goes through it too and stands for a
// face-down card. A two-digit index makes 25 characters, and even the longest int would fit in the
// 40.
std::string face(int code) {
    char name[40];
    std::snprintf(name, sizeof name, "Room/Card_BigTwo/s_%02d.png",
                  CRoom_BigTwo::GetCardImageIndex(code));
    return name;
}

// A play as the server reports it; an empty card list is a pass. The request that the player sends
// is a different type, BigTwoDownCardRequest.
BigTwoDownCard play(int32_t seat, std::vector<int32_t> cards) {
    BigTwoDownCard down;
    down.gameNumber = kGame;
    down.seat = seat;
    down.cards = std::move(cards);
    return down;
}

BigTwoTurnSlot turn(int32_t seat) {
    BigTwoTurnSlot t;
    t.gameNumber = kGame;
    t.seat = seat;
    return t;
}

class RoomBigTwoTest : public TableSceneFixture<CRoom_BigTwo> {
protected:
    // The user id and seat are set before the table is entered, so that it already knows which
    // seat is local when it is built: the player's own panel has to show before any user list has
    // come.
    void SetUp() override {
        TableSceneFixture::SetUp();
        main_->My_Infomation.userId = kLocalId;
        main_->m_Room.seatNumber = kLocalSeat;
        main_->My_Infomation.avatarKind = 0;
        main_->My_Infomation.avatarIndex = 3;
        enterTable(kSceneBigTwo);
    }

    // The pointer is dereferenced without a check, so s must be a seat from 0 to 3.
    const BigTwoSeatWidgets& seat(int s) const { return *table()->bigTwoSeat(s); }
    // Real time, not frame time: it gives a request that was sent by mistake the chance to reach
    // the peer before a test claims that nothing was sent.
    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
    // Counts the effects played so far with exactly this path. The log also holds earlier calls,
    // so tests take the count before a message and expect one more after it.
    size_t plays(const std::string& path) const {
        const auto calls = engine::Audio::instance().calls();
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) {
            return c.name == "playEffect" && c.path == path;
        }));
    }
    // The image of the local player's hand that shows `code`, or null.
    std::shared_ptr<engine::ui::ImageView> myCard(int code) const {
        // Relies on handCards and handViews running in step: the image at an index shows the code
        // at that index. This has to hold after a sort and after a play too, since tests go on
        // looking cards up by code.
        const auto& hand = table()->handCards(kLocalSeat);
        const auto at = std::find(hand.begin(), hand.end(), code);
        if (at == hand.end()) {
            return nullptr;
        }
        return table()->handViews(kLocalSeat)[static_cast<size_t>(at - hand.begin())];
    }
    // Every seat's images are named "card_0".."card_12", so the card is touched where it lies.
    bool tapCard(int code) {
        auto image = myCard(code);
        if (!image) {
            return false;
        }
        // Success means that the selection changed size, so the same call serves to raise a card
        // and to lower it again. It returns false when the card is not in the hand or the touch
        // did not reach it, as when something else took it.
        const size_t before = table()->selectedCards().size();
        engine::testing::touchAt(engine::testing::centreOf(*image));
        return table()->selectedCards().size() != before;
    }

    // ann in seat 0, bob in 1, the local player in 2, cleo in 3.
    void seatFour() {
        deliver(userList({{0, 10, "ann", 5000},
                          {1, 11, "bob", 6000},
                          {kLocalSeat, kLocalId, "me", 7000},
                          {3, 13, "cleo", 8000}}));
    }
    void startRound(int32_t boss = 3, const std::vector<int32_t>& seats = {0, 1, 2, 3},
                    int32_t eventCount = 0, int32_t eventTarget = 1) {
        // The money follows the seat number, 5000 for seat 0 up to 8000 for seat 3, the same
        // amounts that seatFour gives. With the default event values the round is an ordinary one;
        // the event test passes 5 and 5.
        BigTwoStartRound start;
        start.gameNumber = kGame;
        start.bossSeat = boss;
        start.eventCount = eventCount;
        start.eventTarget = eventTarget;
        for (int32_t s : seats) {
            start.seats.push_back({s, 5000 + 1000 * s});
        }
        deliver(start.packet());
    }
    // Returns the message and not its packet, so that a test can spoil a field before sending it.
    // Only the local hand carries real codes; the other hands are thirteen times kNoCard, as a
    // client is not told the cards of others.
    BigTwoDealCard dealMessage(const std::vector<int32_t>& seats = {0, 1, 2, 3}) {
        BigTwoDealCard deal;
        deal.gameNumber = kGame;
        for (int32_t s : seats) {
            BigTwoDealtHand hand;
            hand.seat = s;
            hand.cards.fill(kNoCard);
            if (s == kLocalSeat) {
                hand.cards = kMyHand;
            }
            deal.hands.push_back(hand);
        }
        return deal;
    }
    // Seats, round and a deal run to its end (turn-ready sent).
    void dealtHand() {
        // Users first, then the round, then the deal: the deal is checked against the seats that
        // the round put in the hand. Waiting for turn-ready runs the frames until the last card
        // has landed. The function returns void because ASSERT_TRUE leaves it with a plain return.
        seatFour();
        startRound();
        deliver(dealMessage().packet());
        ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    }
};

TEST_F(RoomBigTwoTest, SeatsSitRoundTheLocalPlayerAndExitLeadsBackToTheLobby) {
    // The local seat is drawn at the bottom, then clockwise from the left.
    struct Case {
        int seat;
        int position;
        const char* panel;
        engine::Vec2 bossMark;
    };
    for (const Case& c :
         {Case{kLocalSeat, 0, "players/player_0", {171, 190}},
          Case{3, 1, "players/player_1", {32, 628}}, Case{0, 2, "players/player_2", {951, 682}},
          Case{1, 3, "players/player_3", {1250, 628}}}) {
        SCOPED_TRACE(c.seat);
        EXPECT_EQ(table()->screenPosition(c.seat), c.position);
        EXPECT_EQ(table()->seatPanel(c.seat)->root, widget(c.panel));
        table()->SetBoss(c.seat);
        // The mark is placed by screen position, not by seat number, so each seat's expected point
        // is the one beside the panel checked just above.
        EXPECT_EQ(widget("boss_mark")->getPosition(), c.bossMark);
    }
    EXPECT_TRUE(visible("players/player_0")) << "the player's own seat is there from the start";
    EXPECT_FALSE(visible("players/player_1"));
    EXPECT_EQ(chat()->clears, 1) << "the table starts with an empty chat box";
    seatFour();
    EXPECT_TRUE(visible("players/player_1"));
    EXPECT_EQ(table()->seatPanel(3)->m_Name->getString(), "cleo");
    EXPECT_EQ(table()->seatPanel(3)->m_UserMoney->getString(), "8K");
    EXPECT_TRUE(seat(3).m_Cover->isVisible()) << "a seat is covered until a hand deals it in";

    ASSERT_TRUE(engine::testing::tap(*table(), "menu/exit"));
    ASSERT_TRUE(waitSent(OP_CS_ROOM_EXIT));
    // The server's answer to the exit request: a leave message that carries the local player's own
    // id. The lobby is checked after this message, not after the tap.
    CPacket mine(OP_SC_ROOM_USER_LEAVE);
    mine.append<uint32_t>(kLocalId);
    mine.append<uint32_t>(0);
    mine.append<uint32_t>(0);
    deliver(mine);
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
}

TEST_F(RoomBigTwoTest, AWholeHandAsThePlayerSeesIt) {
    seatFour();
    startRound();
    EXPECT_EQ(table()->bossSeat(), 3);
    EXPECT_FALSE(seat(kLocalSeat).m_Cover->isVisible());
    EXPECT_EQ(seat(0).m_Count->getString(), "13");

    // The deal: 52 cards from the boss round the table, one every 0.1 s, then turn-ready.
    deliver(dealMessage().packet());
    // The last of the 52 cards leaves at 51 * 0.1 = 5.1 s and 0.3 s more follow, 5.4 s in all.
    EXPECT_NEAR(table()->turnTime(), 52 * 0.1f - 0.1f + 0.3f, 1e-3);
    // Has to stand before waitSent, which lets the deal run on. It also makes sure that the entry
    // [0] read below is the one sent at the end of this deal.
    EXPECT_TRUE(sentOf(OP_CS_ROOM_TURN_READY).empty()) << "the cards are still flying";
    EXPECT_FALSE(visible("game_ui/sort_card"));
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    std::optional<BigTwoTurnReady> ready = BigTwoTurnReady::read(sentOf(OP_CS_ROOM_TURN_READY)[0]);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->gameNumber, kGame);
    EXPECT_EQ(ready->seat, kLocalSeat);
    EXPECT_TRUE(visible("game_ui/sort_card"));
    // The pool images lie in the order of the deal, since nothing is sorted yet. Thirteen cards 80
    // apart run from x = 172 to 1132, with their middle at 652.
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(table()->poolCard(kLocalSeat, i)->getTextureName(), face(kMyHand[i]));
        EXPECT_EQ(table()->poolCard(kLocalSeat, i)->getPosition(),
                  (engine::Vec2{172.0f + 80.0f * i, 108}));
        EXPECT_EQ(table()->poolCard(3, i)->getTextureName(), face(kNoCard))
            << "the others' cards stay face down";
    }
    EXPECT_EQ(table()->poolCard(3, 0)->getRotation(), 90) << "the left seat's cards lie sideways";

    // cleo leads the 3 of suit 3; ann passes; bob beats it with a 4.
    deliver(turn(3).packet());
    EXPECT_TRUE(seat(3).m_BgTimer->isVisible());
    EXPECT_NEAR(seat(3).m_Timer->getPercentage(), 100, 1);
    EXPECT_FALSE(visible("game_ui/play"));
    deliver(play(3, {7}).packet());
    EXPECT_EQ(table()->handCards(3).size(), 12u);
    EXPECT_EQ(seat(3).m_Count->getString(), "12");
    ASSERT_EQ(table()->downViews(3).size(), 1u);
    // The played card needs time to travel and turn up, so its picture is checked only after these
    // frames. The hand count above changes with the message itself.
    run(0.3f);
    EXPECT_EQ(table()->downViews(3)[0]->getTextureName(), face(7));
    EXPECT_EQ(widget<engine::ui::Text>("game_ui/bg_jokbo/jokbo")->getString(), "3 High Card");
    EXPECT_TRUE(visible("game_ui/bg_jokbo"));
    deliver(turn(0).packet());
    EXPECT_FALSE(seat(3).m_BgTimer->isVisible()) << "the turn moved on";
    // An empty play: the pass sign comes up, while the combination on the table stays that of seat
    // 3 and remains the one to beat.
    deliver(play(0, {}).packet());
    EXPECT_TRUE(seat(0).m_SignPass->isVisible());
    EXPECT_EQ(table()->handCards(0).size(), 13u) << "a pass moves no card";
    deliver(turn(1).packet());
    deliver(play(1, {10}).packet());
    EXPECT_TRUE(table()->downViews(3)[0]->getChildByName("dark_cover")->isVisible())
        << "the beaten play dims";
    EXPECT_EQ(table()->lastDownSlot(), 1);

    // The local turn: a pair on a single is refused with a toast, nothing is sent.
    const size_t turnSounds = plays("Sound/myturn.wav");
    deliver(turn(kLocalSeat).packet());
    EXPECT_EQ(plays("Sound/myturn.wav"), turnSounds + 1);
    EXPECT_TRUE(visible("game_ui/play"));
    EXPECT_TRUE(visible("game_ui/pass"));
    // Codes 4 and 5 are the threes of suits 0 and 1, a valid pair in itself; it is refused because
    // a single card lies on the table.
    ASSERT_TRUE(tapCard(4));
    ASSERT_TRUE(tapCard(5));
    EXPECT_EQ(table()->selectedCards(), (std::vector<int>{4, 5}));
    EXPECT_EQ(myCard(4)->getPositionY(), 128) << "a selected card rises by 20";
    EXPECT_TRUE(myCard(4)->getChildByName("sel_cover")->isVisible());
    // Clears the record of requests, so that the check for no play, and the entry [0] read later,
    // concern this turn only.
    forgetSent();
    ASSERT_TRUE(engine::testing::tap(*table(), "game_ui/play"));
    settle();
    EXPECT_TRUE(sentOf(OP_CS_BIGTWO_DOWN_CARD).empty());
    ASSERT_FALSE(host_.toasts().empty());
    EXPECT_EQ(host_.toasts().back(), "Invalid Hand.");
    EXPECT_TRUE(visible("game_ui/play")) << "the turn stays open";

    // Tapping again lowers a card; the ace of suit 0 beats the 4 and goes in tapping order.
    ASSERT_TRUE(tapCard(4));
    ASSERT_TRUE(tapCard(5));
    EXPECT_EQ(myCard(5)->getPositionY(), 108);
    EXPECT_TRUE(table()->selectedCards().empty());
    ASSERT_TRUE(tapCard(48));
    ASSERT_TRUE(engine::testing::tap(*table(), "game_ui/play"));
    ASSERT_TRUE(waitSent(OP_CS_BIGTWO_DOWN_CARD));
    std::optional<BigTwoDownCardRequest> sent =
        BigTwoDownCardRequest::read(sentOf(OP_CS_BIGTWO_DOWN_CARD)[0]);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->gameNumber, kGame);
    EXPECT_EQ(sent->seat, kLocalSeat);
    EXPECT_EQ(sent->cards, (std::vector<int32_t>{48}));
    // The buttons go as soon as the request is out, without waiting for the server's answer, so a
    // second tap cannot send another play for the same turn.
    EXPECT_FALSE(visible("game_ui/play")) << "one answer per turn";

    // The server takes it: the ace leaves the hand and the rest closes up round the centre.
    deliver(play(kLocalSeat, {48}).packet());
    EXPECT_TRUE(table()->selectedCards().empty());
    EXPECT_EQ(table()->handCards(kLocalSeat).size(), 12u);
    EXPECT_EQ(widget<engine::ui::Text>("game_ui/bg_jokbo/jokbo")->getString(), "Ace High Card");
    run(0.4f);
    // Twelve cards stay centred on 652: the row now starts at 652 - 5.5 * 80 = 212, half a gap to
    // the right of the old 172. The 0.4 s let the cards slide there first.
    EXPECT_EQ(table()->handViews(kLocalSeat)[0]->getPosition(), (engine::Vec2{212, 108}));
    EXPECT_EQ(table()->downViews(kLocalSeat)[0]->getPosition(), (engine::Vec2{639, 264}));

    // Everyone passes: the trick goes to the local player, the table empties.
    for (int s : {3, 0, 1}) {
        // Turn order after seat 2. Three passes alone do not clear the table; the boss change that
        // follows does.
        deliver(turn(s).packet());
        deliver(play(s, {}).packet());
    }
    BigTwoChangeBoss change;
    change.gameNumber = kGame;
    change.bossSeat = kLocalSeat;
    deliver(change.packet());
    EXPECT_EQ(table()->bossSeat(), kLocalSeat);
    // -1 means that no combination lies on the table, so the new boss may lead anything.
    EXPECT_EQ(table()->tableJokbo(), -1);
    EXPECT_FALSE(visible("game_ui/bg_jokbo"));
    EXPECT_TRUE(table()->downViews(1).empty());
    EXPECT_FALSE(seat(0).m_SignPass->isVisible());

    // The hand ends: bob went out; the others' cards turn up and the losses carry their
    // multipliers (twice per two left, twice more with ten cards or more).
    BigTwoOpenHands open;
    open.gameNumber = kGame;
    // The counts must match what each seat still holds: 13 for seat 0, which only passed, and 12
    // for seat 3, which played one card. Codes 0 to 3 are the twos, so seat 0 holds two of them (1
    // and 2) and seat 3 none; the multipliers below depend on this.
    open.hands = {{0, {1, 2, 6, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23}},
                  {3, {25, 26, 27, 29, 30, 31, 32, 34, 35, 36, 37, 38}}};
    deliver(open.packet());
    run(0.1f);
    EXPECT_EQ(table()->handViews(0)[0]->getTextureName(), face(1));
    BigTwoResult result;
    result.gameNumber = kGame;
    result.nextBossSeat = 1;
    // Seat 1 has played a single card in this test and is still the winner: the table takes the
    // winner from the message and does not wait for an empty hand.
    result.winnerSeat = 1;
    result.winnerNickname = "bob";
    result.winnerMoney = 6900;
    result.winnerAmount = 900;
    // The money is the balance after the hand and the last value the loss: 5000 - 400 = 4600 for
    // seat 0. The three losses add up to the winner's 900.
    result.losers = {{0, "ann", 4600, 400}, {kLocalSeat, "me", 6700, 300}, {3, "cleo", 7800, 200}};
    const size_t loseSounds = plays("Sound/gamelose.wav");
    deliver(result.packet());
    EXPECT_EQ(table()->results().size(), 4u);
    // The winner comes first in the results and the losers follow in the order of the message; the
    // chat lines below keep the same order.
    EXPECT_TRUE(table()->results()[0].isWinner);
    EXPECT_TRUE(table()->incomePanel(1)->m_WinMoney->isVisible());
    EXPECT_EQ(table()->incomePanel(1)->m_WinText->getString(), "900");
    // Thirteen cards give 2 for ten or more, and two twos give 2 * 2, so X 8. The local player has
    // twelve cards with one two, 2 * 2 = 4; seat 3 has twelve cards and no two, so 2. The amount
    // is the server's and is not multiplied again.
    EXPECT_EQ(table()->incomePanel(0)->m_LoseText->getString(), "-400( X 8)");
    EXPECT_EQ(table()->incomePanel(kLocalSeat)->m_LoseText->getString(), "-300( X 4)");
    EXPECT_EQ(table()->incomePanel(3)->m_LoseText->getString(), "-200( X 2)");
    // 6900 shows as 6K: the label cuts to whole thousands and does not round up. The exact amount
    // stays in the seat record.
    EXPECT_EQ(table()->seatPanel(1)->m_UserMoney->getString(), "6K");
    EXPECT_EQ(table()->seatRecord(1)->money, 6900);
    EXPECT_EQ(table()->bossSeat(), 1);
    EXPECT_EQ(plays("Sound/gamelose.wav"), loseSounds + 1);
    EXPECT_FALSE(table()->localWon());
    EXPECT_TRUE(visible("Node_AniResult/Node_AniLose"));
    EXPECT_TRUE(visible("Node_WinEffect")) << "the win effect stands at the winner";
    const std::string rule(56, '-');
    // The last six lines: a rule, one line for each of the four seats, and a rule. Names are
    // centred to the width of the longest, here four characters, with an odd space going to the
    // left: "bob" becomes " bob" and "me" becomes " me ".
    const std::vector<std::string> summary(chat()->lines.end() - 6, chat()->lines.end());
    EXPECT_EQ(summary, (std::vector<std::string>{rule, " bob : 900", " ann : 400", " me  : 300",
                                                 "cleo : 200", rule}));
    // Counted from the end, with one colour for each line: -5 is the winner's line, just after the
    // first rule, and -4 the first loser's, so winner and losers have different colours.
    EXPECT_EQ(chat()->colours[chat()->colours.size() - 5], (engine::Color3B{118, 209, 192}));
    EXPECT_EQ(chat()->colours[chat()->colours.size() - 4], (engine::Color3B{213, 168, 85}));
    run(1.0f);
    EXPECT_TRUE(visible("Node_AniResult/Node_AniLose")) << "the animation stays on";

    // The end of the round clears what the result left in view as well as the cards, so that the
    // next round starts from an empty table.
    deliver(RoomEndRound{}.packet());
    EXPECT_FALSE(table()->isInRound(0));
    EXPECT_FALSE(visible("Node_AniResult/Node_AniLose"));
    EXPECT_FALSE(table()->incomePanel(0)->m_LoseMoney->isVisible());
    EXPECT_FALSE(table()->poolCard(0, 0)->isVisible());
    EXPECT_TRUE(table()->handCards(kLocalSeat).empty());
    EXPECT_FALSE(visible("game_ui/sort_card"));
}

TEST_F(RoomBigTwoTest, TheSliderSortsTheHandAndTheRaisedCardsFollowTheirCodes) {
    dealtHand();
    deliver(turn(kLocalSeat).packet());
    ASSERT_TRUE(tapCard(0));   // the two of suit 0, dealt fourth
    ASSERT_TRUE(tapCard(48));  // the ace of suit 0, dealt first
    auto slider = widget<engine::ui::Slider>("game_ui/sort_card");
    slider->setPercent(10);
    // The test sets the position and then calls the handler itself. Percent 10 stands for the end
    // that sorts by number and 90 further down for the end that sorts by suit.
    table()->On_SliderEvent(engine::ui::Slider::EventType::ON_PERCENTAGE_CHANGED);
    // By number in Big Two order, weakest first: threes first, twos last, suit 0 (the strongest)
    // last within a rank.
    EXPECT_EQ(table()->handCards(kLocalSeat),
              (std::vector<int>{5, 4, 9, 8, 12, 16, 20, 24, 28, 33, 40, 48, 0}));
    for (int i = 0; i < 13; ++i) {
        const auto& image = table()->handViews(kLocalSeat)[i];
        const int code = table()->handCards(kLocalSeat)[i];
        EXPECT_EQ(image->getTextureName(), face(code));
        // Raising belongs to the code, not to the image. Before the sort the raised images were
        // those at 3 and 0; now they must be those at 12 and 11, and the old two must be down
        // again.
        const bool raised = code == 0 || code == 48;
        EXPECT_EQ(image->getChildByName("sel_cover")->isVisible(), raised) << i;
        EXPECT_EQ(image->getPositionY(), raised ? 128 : 108) << i;
    }
    // Released, the ball springs back; then to the other end: by suit.
    table()->On_SliderEvent(engine::ui::Slider::EventType::ON_SLIDEBALL_UP);
    EXPECT_EQ(slider->getPercent(), 50);
    slider->setPercent(90);
    table()->On_SliderEvent(engine::ui::Slider::EventType::ON_PERCENTAGE_CHANGED);
    const auto& sorted = table()->handCards(kLocalSeat);
    // Compares suits only, so the order within a suit is left open. For this hand the ten cards of
    // suit 0 come first, then 5, 9 and 33 of suit 1.
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](int a, int b) { return getCardSuit(a) < getCardSuit(b); }));
    // The selection stays in tapping order, 0 before 48, although the hand now has them the other
    // way round.
    EXPECT_EQ(table()->selectedCards(), (std::vector<int>{0, 48})) << "sorting keeps the selection";

    // A pass keeps the selection raised.
    ASSERT_TRUE(engine::testing::tap(*table(), "game_ui/pass"));
    ASSERT_TRUE(waitSent(OP_CS_BIGTWO_DOWN_CARD));
    EXPECT_TRUE(BigTwoDownCardRequest::read(sentOf(OP_CS_BIGTWO_DOWN_CARD)[0])->cards.empty());
    // The server's pass for the local seat must not run through the clearing that follows a real
    // play, or the player would have to choose the cards anew.
    deliver(play(kLocalSeat, {}).packet());
    EXPECT_EQ(table()->selectedCards(), (std::vector<int>{0, 48}));
    EXPECT_EQ(myCard(48)->getPositionY(), 128);
}

TEST_F(RoomBigTwoTest, SeatsOutOfTheHandAreNotDealtAndAnEventRoundStartsLate) {
    seatFour();
    // Seat 1 sits out; seat 2 (the local player) is the boss; an award-event round.
    startRound(kLocalSeat, {0, 2, 3}, 5, 5);
    EXPECT_TRUE(table()->eventRound());
    deliver(dealMessage({0, 2, 3}).packet());
    // Three seats make 39 cards: the event delays the first by 1.4 s, the last leaves 3.8 s after
    // it and 0.3 s follow, 5.5 s in all.
    EXPECT_NEAR(table()->turnTime(), 1.4f + 39 * 0.1f - 0.1f + 0.3f, 1e-3);
    EXPECT_FALSE(table()->poolCard(1, 0)->isVisible());
    // Stops 0.1 s short of the 1.4 s delay. The boss is dealt to first, so the local player's card
    // 0 is the first of all; if it still lies at the deck, no card has left.
    run(1.3f);
    EXPECT_EQ(table()->poolCard(kLocalSeat, 0)->getPosition(), (engine::Vec2{640, 776}))
        << "the first card has not left yet";
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    EXPECT_EQ(table()->poolCard(0, 12)->getPosition(), table()->getCardHandPos(0, 12));
}

TEST_F(RoomBigTwoTest, APlayerWhoEntersDuringTheTurnsSeesTheHandAndTheClock) {
    seatFour();
    BigTwoTableState state;
    state.turnSeat = 3;
    state.eventCount = 0;
    // The local seat is not among the players of the state, which makes this client a watcher of
    // the hand.
    state.eventTarget = 1;
    BigTwoStatePlayer bob;
    bob.seat = 1;
    bob.hand.assign(9, kNoCard);
    bob.played = {20, 21};
    BigTwoStatePlayer cleo;
    cleo.seat = 3;
    cleo.hand.assign(11, kNoCard);
    state.players = {bob, cleo};
    // In the turn state the value is the seconds left: 7.5 of the 15 seconds of a turn make 50
    // percent, and 3.75 s later 25 percent.
    state.timeValue = 7.5f;
    state.state = OP_SC_ROOM_TURN_SLOT;
    state.stateSeat = 3;
    deliver(state.packet());
    EXPECT_EQ(seat(1).m_Count->getString(), "9");
    EXPECT_EQ(seat(3).m_Count->getString(), "11");
    EXPECT_FALSE(seat(1).m_Cover->isVisible());
    EXPECT_TRUE(seat(0).m_Cover->isVisible()) << "ann is not in this hand";
    // A seat's hand takes the first images of its pool and its play the ones after them: with nine
    // cards in hand, images 0 to 8 are the hand and image 9 is the first card on the table.
    EXPECT_EQ(table()->poolCard(1, 9)->getTextureName(), face(20)) << "bob's play on the table";
    EXPECT_EQ(table()->poolCard(1, 9)->getPosition(), table()->getCardDownPos(1, 0));
    EXPECT_EQ(table()->poolCard(1, 0)->getTextureName(), face(kNoCard));
    EXPECT_FALSE(visible("game_ui/sort_card")) << "a watcher has no hand to sort";
    EXPECT_EQ(table()->turnSlot(), 3);
    EXPECT_NEAR(seat(3).m_Timer->getPercentage(), 50, 1) << "half the turn is left";
    run(3.75f);
    EXPECT_NEAR(seat(3).m_Timer->getPercentage(), 25, 2) << "and it runs out in 7.5 s";
    EXPECT_EQ(table()->tableJokbo(), -1) << "the table's combination comes with the next play";
}

TEST_F(RoomBigTwoTest, AReturningPlayerMidDealSeesTheDealtCardsAndTheRestFlying) {
    seatFour();
    BigTwoTableState state;
    state.turnSeat = 0;
    state.eventTarget = 1;
    for (int s : {0, kLocalSeat}) {
        BigTwoStatePlayer p;
        p.seat = s;
        if (s == kLocalSeat) {
            p.hand.assign(kMyHand.begin(), kMyHand.end());
        } else {
            p.hand.assign(13, kNoCard);
        }
        state.players.push_back(p);
    }
    // 0.45 s into a deal of 26 cards from seat 0 (the boss as constructed).
    table()->SetBoss(0);
    // In the deal state the value is negative and its size is the time gone since the deal began,
    // unlike the seconds left in the turn state.
    state.timeValue = -0.45f;
    state.state = OP_SC_ROOM_DEAL_CARD;
    deliver(state.packet());
    EXPECT_TRUE(visible("game_ui/sort_card"));
    // Order 0, 2, 0, 2 ...: four cards have landed, the local player's two of them face up.
    EXPECT_EQ(table()->poolCard(kLocalSeat, 1)->getTextureName(), face(kMyHand[1]));
    EXPECT_EQ(table()->poolCard(kLocalSeat, 1)->getPosition(),
              table()->getCardHandPos(kLocalSeat, 1));
    // The local player's third card is the sixth of the deal and leaves at 0.5 s, so at 0.45 s it
    // cannot have reached the hand.
    EXPECT_NE(table()->poolCard(kLocalSeat, 2)->getPosition(),
              table()->getCardHandPos(kLocalSeat, 2));
    EXPECT_TRUE(sentOf(OP_CS_ROOM_TURN_READY).empty());
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    EXPECT_EQ(table()->poolCard(kLocalSeat, 12)->getTextureName(), face(kMyHand[12]));
}

TEST_F(RoomBigTwoTest, MessagesThatDoNotFitTheTableAreDroppedWhole) {
    dealtHand();
    const std::vector<int> handBefore = table()->handCards(kLocalSeat);

    // A card the local player does not hold, or one played twice.
    for (const std::vector<int32_t>& cards :
         {std::vector<int32_t>{51}, std::vector<int32_t>{4, 4}, std::vector<int32_t>{kNoCard}}) {
        // Each list breaks a different rule: a code that is not in the hand, one card named twice,
        // and no card at all. The hand must stay as it was and nothing may reach the table, even
        // where the first card alone would be good.
        deliver(play(kLocalSeat, cards).packet());
        EXPECT_EQ(table()->handCards(kLocalSeat), handBefore);
        EXPECT_TRUE(table()->downCards(kLocalSeat).empty());
    }
    // Another seat plays cards that make no combination, or from a seat out of the hand.
    deliver(play(3, {7, 11}).packet());
    EXPECT_EQ(table()->handCards(3).size(), 13u);
    EXPECT_EQ(table()->tableJokbo(), -1);

    // A deal whose hand list is longer or shorter than the seats in the hand.
    for (const std::vector<int32_t>& seats :
         {std::vector<int32_t>{0, 1, 2}, std::vector<int32_t>{0, 1, 2, 3, 3}}) {
        BigTwoDealCard deal = dealMessage(seats);
        // A marker in a hand that is well formed by itself. If the handler stored hands while
        // still reading, seat 0 would start with 51; kNoCard shows that the whole list was checked
        // first.
        deal.hands.front().cards[0] = 51;
        deliver(deal.packet());
        EXPECT_EQ(table()->handCards(0).front(), kNoCard);
    }
    // Open hands that are not the seat's count of cards.
    BigTwoOpenHands open;
    open.gameNumber = kGame;
    open.hands = {{0, {1, 2, 3}}};
    deliver(open.packet());
    EXPECT_EQ(table()->handCards(0).size(), 13u);
    EXPECT_EQ(table()->handCards(0).front(), kNoCard);

    // A table state that names a seat twice changes nothing.
    BigTwoTableState state;
    state.eventTarget = 1;
    BigTwoStatePlayer twice;
    twice.seat = 1;
    // Five cards, so that a state applied even in part would show as a hand of 5 instead of 13.
    twice.hand.assign(5, kNoCard);
    state.players = {twice, twice};
    state.state = OP_SC_ROOM_TURN_SLOT;
    state.stateSeat = 1;
    deliver(state.packet());
    EXPECT_EQ(table()->handCards(1).size(), 13u);
    EXPECT_EQ(table()->handCards(kLocalSeat), handBefore);

    // A result that names a seat twice changes nothing either.
    BigTwoResult result;
    result.gameNumber = kGame;
    result.winnerSeat = 1;
    result.winnerNickname = "bob";
    // Seat 1 is both winner and loser here, so the seats do not fit together although the message
    // itself can be read.
    result.losers = {{1, "bob", 1, 1}};
    deliver(result.packet());
    EXPECT_TRUE(table()->results().empty());

    // The hand goes on.
    deliver(turn(kLocalSeat).packet());
    ASSERT_TRUE(tapCard(4));
    ASSERT_TRUE(engine::testing::tap(*table(), "game_ui/play"));
    ASSERT_TRUE(waitSent(OP_CS_BIGTWO_DOWN_CARD));
}

TEST_F(RoomBigTwoTest, NoiseInEveryBigTwoMessageNeverBreaksTheTable) {
    dealtHand();
    // A fixed seed, so every run sends the same bytes and a failure can be repeated.
    std::mt19937 random(20261224);
    const uint16_t opcodes[] = {
        OP_SC_ROOM_START_ROUND, OP_SC_ROOM_DEAL_CARD,   OP_SC_ROOM_TURN_SLOT,
        OP_SC_ROOM_DOWN_CARD,   OP_SC_ROOM_CHANGE_BOSS, OP_SC_ROOM_OPEN_HANDS,
        OP_SC_ROOM_RESULT,      OP_SC_ROOM_TABLE_STATE, OP_SC_ROOM_JACKPOT_WIN};
    for (int round = 0; round < 150; ++round) {
        for (uint16_t opcode : opcodes) {
            CPacket packet(opcode);
            const int length = static_cast<int>(random() % 120);
            for (int i = 0; i < length; ++i) {
                const uint32_t roll = static_cast<uint32_t>(random());
                // About one byte in four is arbitrary, taken from bits 8 to 15 of the roll; the
                // others are 0 to 13, the size of seats and card counts. Purely random bytes would
                // mostly fail the first check and seldom get deeper into a handler.
                packet.append<uint8_t>(static_cast<uint8_t>(roll % 4 == 0 ? roll >> 8 : roll % 14));
            }
            table()->DispatchPacket(packet);
        }
        // Lets timers and animations started by noise that was accepted run on, so that they too
        // meet the messages of the next round.
        frame(0.25f);
    }
    for (int s = 0; s < 4; ++s) {
        // A seat has thirteen images in its pool, so a longer hand would have nothing to be drawn
        // with.
        EXPECT_LE(table()->handCards(s).size(), 13u);
        EXPECT_LE(table()->handViews(s).size(), 13u);
    }
    deliver(RoomEndRound{}.packet());
    // Noise may have started a deal that sent its own turn-ready. Without this, waitSent below
    // could be satisfied by that old message and prove nothing about the new hand.
    forgetSent();
    startRound();
    deliver(dealMessage().packet());
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY)) << "the next hand deals";
}

// Not a check: opens the window, plays a hand to the local player's turn (or, with
// PELORA_TABLE_SHOT_STAGE=result, to its result) and saves the frame to PELORA_TABLE_SHOT (a
// BMP) after PELORA_TABLE_SHOT_SECONDS, so that a person can look at the table.
TEST_F(RoomBigTwoTest, ShowsAHandInProgressWhenAskedTo) {
    const char* shot = std::getenv("PELORA_TABLE_SHOT");
    if (shot == nullptr) {
        GTEST_SKIP() << "set PELORA_TABLE_SHOT to a .bmp file name to draw the table";
    }
    std::unique_ptr<engine::SdlWindow> window =
        engine::SdlWindow::open({"Pelora Big Two", 1280, 720, false, "software"});
    ASSERT_NE(window, nullptr) << "no display";
    dealtHand();
    run(0.5f);
    deliver(turn(3).packet());
    deliver(play(3, {7}).packet());
    deliver(turn(0).packet());
    deliver(play(0, {}).packet());
    deliver(turn(1).packet());
    deliver(play(1, {10}).packet());
    deliver(turn(kLocalSeat).packet());
    // The results are ignored: the taps are only there to show two raised cards in the picture.
    tapCard(24);
    tapCard(28);
    run(0.5f);
    const char* stage = std::getenv("PELORA_TABLE_SHOT_STAGE");
    if (stage != nullptr && std::string(stage) == "result") {
        // The local player wins in this stage, unlike in the test above, so the picture shows the
        // winning side: 7000 + 900 = 7900.
        deliver(play(kLocalSeat, {48}).packet());
        BigTwoOpenHands open;
        open.gameNumber = kGame;
        open.hands = {{0, {1, 2, 6, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23}},
                      {3, {25, 26, 27, 29, 30, 31, 32, 34, 35, 36, 37, 38}}};
        deliver(open.packet());
        BigTwoResult result;
        result.gameNumber = kGame;
        result.nextBossSeat = 1;
        result.winnerSeat = kLocalSeat;
        result.winnerNickname = "me";
        result.winnerMoney = 7900;
        result.winnerAmount = 900;
        result.losers = {{0, "ann", 4600, 400}, {1, "bob", 5700, 300}, {3, "cleo", 7800, 200}};
        deliver(result.packet());
        run(1.0f);
    }
    const char* seconds = std::getenv("PELORA_TABLE_SHOT_SECONDS");
    // Text that is not a number gives 0. With 0 the loop still draws one frame, as t starts at 0
    // and the end is included.
    const float hold = seconds != nullptr ? std::strtof(seconds, nullptr) : 0.0f;
    for (float t = 0; t <= hold; t += kFrame) {
        window->pumpEvents();
        window->drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    window->drawFrame();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    // Drawn once more straight into the renderer and read at once: SDL does not promise what the
    // back buffer holds after a present, so the pixels have to be fetched before one.
    window->sceneRenderer().render(*engine::Director::instance().runningScene(),
                                   engine::Director::instance());
    // The surface must have the size of the window and the same pixel format as asked for here,
    // since SDL writes whole rows into it, one pitch apart.
    SDL_RenderReadPixels(window->nativeRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                         surface->pixels, surface->pitch);
    // EXPECT and not ASSERT, so that a failed save still reaches the release of the surface.
    EXPECT_EQ(SDL_SaveBMP(surface, shot), 0);
    SDL_FreeSurface(surface);
}

}  // namespace
