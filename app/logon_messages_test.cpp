// The logon and account messages, from the server over loopback into the real main controller:
// the challenge and its proof, the logon results, the requests after a logon, the kick notice,
// the change-game and enter-game replies, the chat line and input enable.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <optional>
#include <string>
#include <vector>

#include "app/testing/client_fixture.h"
#include "ui/chat_lines.h"
#include "ui/game_message_box.h"
#include "ui/popup_dialog.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The texts as players know them.
const std::string kWrongLogin = "Нэвтрэх нэр (id) эсвэл нууц үг\n тохирохгүй байна.";
// These texts are spelled out again rather than taken from the controller's constants, so changing
// a notice there makes a test fail here.
const std::string kWithdrawn = "탈퇴한 회원 입니다.";
const std::string kSuspended = "정지된 계정 입니다.";
const std::string kWrongIdKorean = "아이디 또는 비밀번호가 다릅니다.";
const std::string kDuplicate = "Давтан нэвтэрлээ.";
const std::string kMaintenance = "Одоо хяналт шалгалтын цаг\n байна.";
const std::string kUpdate = "게임을 업데이트 하셔야 입장 가능합니다.";
const std::string kServerFailed = "Серверт нэвтрэх бүтэлгүйтлээ.";
const std::string kElsewhere = "Өөр газраас нэвтэрлээ.";
// The two literals join into one string, and the double spaces and line breaks in it take part in
// the comparison.
const std::string kPokerClosed =
    "7  хоногийн  1 ба 4 дэх болгонд\n зохиогдох тэмцээнээс хамааран\n 13-ийн покер хаагдаж "
    "байх болсныг\n мэдэгдье!!! ";

// A copy of what the message box shows at one moment, so it stays usable after the box is hidden
// or filled with the next notice.
struct ShownBox {
    std::string text;
    unsigned type;  // 0: OK only
    int32_t okId;
    // showNotice passes kGuiEventNoCancel here, and the tests expect to read it back as 1.
    int32_t cancelId;
};

// An expected reaction: a box (or none) and whether input comes back.
struct Reaction {
    // An int rather than a byte, because the same row type also carries signed kick reasons such
    // as -5.
    int result;
    // Empty means that no box may be visible, which is checked just as strictly as the contents of
    // one.
    std::optional<ShownBox> box;
    bool inputBack;
};

// Type 0 and cancel id 1 are what each notice raised through showNotice has in common, so rows
// name only the text and the OK id.
ShownBox okBox(const std::string& text, int32_t okId) {
    return {text, 0, okId, 1};
}

class LogonMessagesTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        registerBuiltinPopups();
        connect();
    }

    // Null when there is no message box or the popup is of another class. The pointer owns
    // nothing, so callers use it at once and do not keep it.
    CGameMessageBox* box() const {
        return dynamic_cast<CGameMessageBox*>(main_->GetUI_Ptr(popup::kMessageBox).get());
    }

    std::optional<ShownBox> shownBox() const {
        CGameMessageBox* b = box();
        // A hidden box counts as no box, because the object can still exist with an earlier case's
        // text after awaitReply has hidden it.
        if (!b || !b->isVisible()) {
            return std::nullopt;
        }
        // The box is asked whether its cancel button shows, and the answer is turned back into the
        // type number: 1 with cancel, 0 without.
        return ShownBox{b->text(), b->isCancelShown() ? 1u : 0u, b->okId(), b->cancelId()};
    }

    // Starts each case from a waiting client: input off, no box up.
    void awaitReply() {
        if (CGameMessageBox* b = box()) {
            b->setVisible(false);
        }
        // With input off beforehand, finding it on afterwards can only come from the handling of
        // the message.
        main_->SetInputEnable(false);
    }

    // Runs one row: puts the client in the waiting state, delivers the message, then compares box
    // and input. The trace names opcode and result, since many rows share these lines.
    void expectReaction(const CPacket& message, const Reaction& expected) {
        SCOPED_TRACE("opcode " + std::to_string(message.opcode()) + " result " +
                     std::to_string(expected.result));
        awaitReply();
        deliver(message);
        std::optional<ShownBox> shown = shownBox();
        // A mismatch leaves this helper here, before expected.box could be read while empty. Only
        // the helper returns, so the caller's loop goes on with its next row.
        ASSERT_EQ(shown.has_value(), expected.box.has_value());
        if (shown) {
            EXPECT_EQ(shown->text, expected.box->text);
            EXPECT_EQ(shown->type, expected.box->type);
            EXPECT_EQ(shown->okId, expected.box->okId);
            EXPECT_EQ(shown->cancelId, expected.box->cancelId);
        }
        EXPECT_EQ(!inputPaused(), expected.inputBack);
    }

    // Builds a full logon reply. The order and width of the fields must match what
    // LogonReply::read takes: result, nickname, money, room password restriction, safe money,
    // premium level, user id, spare value, free refill limit. The values differ from each other so
    // that two swapped fields would be noticed.
    static CPacket logonReply(uint8_t result, int32_t premiumLevel = 0) {
        CPacket reply(OP_SC_LOGON_PROOF);
        reply.append<uint8_t>(result);
        reply << std::string("\xC8\xAB\xB1\xE6\xB5\xBF");  // a Hangul nickname in EUC-KR
        reply.append<int64_t>(1'234'567);
        reply.append<uint8_t>(1);
        reply.append<int64_t>(89'000);
        reply.append<int32_t>(premiumLevel);
        // Above 2,147,483,647, the largest signed 32-bit value, so an id widened through a signed
        // type would turn negative and fail the comparison.
        reply.append<uint32_t>(3'000'000'001u);
        reply.append<int32_t>(-7);
        reply.append<int64_t>(50'000);
        return reply;
    }

    // A message whose whole body is one result byte. For the logon reply that is deliberately too
    // short; use logonReply for a complete one.
    static CPacket withResult(uint16_t opcode, uint8_t result) {
        CPacket packet(opcode);
        packet.append<uint8_t>(result);
        return packet;
    }
};

// The server's side of the proof, written apart from the client's: SHA-1 over the challenge
// bytes as sent and the text the server expects, each 4-byte group of the digest reversed.
std::vector<uint8_t> serverProof(const std::vector<uint8_t>& challenge, const std::string& text) {
    std::vector<uint8_t> bytes = challenge;
    bytes.insert(bytes.end(), text.begin(), text.end());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr), 1);
    std::vector<uint8_t> proof(digest, digest + length);
    // Reverses each group in place: bytes 1 2 3 4 become 4 2 3 1 after the first swap and 4 3 2 1
    // after the second. The 20 bytes of SHA-1 make five groups, and testing i + 4 keeps i + 3
    // inside the digest.
    for (size_t i = 0; i + 4 <= proof.size(); i += 4) {
        std::swap(proof[i], proof[i + 3]);
        std::swap(proof[i + 1], proof[i + 2]);
    }
    return proof;
}

TEST_F(LogonMessagesTest, ChallengeZeroIsAnsweredWithTheProofTheServerComputes) {
    struct Case {
        const char* what;
        std::string id;
        std::string password;
        std::vector<uint8_t> challenge;
        std::string serverText;  // what the server hashes after the challenge
    };
    // The hashed text is the id, a colon and the password, with only a to z raised: "Kim" becomes
    // "KIM", while bytes from 0x80 up stay. The last case takes the characters bordering the
    // lower-case letters, the backquote just before a and the brace just after z, to catch a range
    // that is one too wide.
    const Case cases[] = {
        {"lower-case ASCII is upper-cased",
         "player01",
         "secret",
         {0x04, 0x03, 0x02, 0x01},
         "PLAYER01:SECRET"},
        {"Korean bytes are left alone",
         "Kim",
         "pw\xB0\xA1\xC7\xD1z",
         {0xFF, 0x00, 0x80, 0x7F},
         "KIM:PW\xB0\xA1\xC7\xD1Z"},
        {"digits and punctuation stay", "a-z_09", "{`}~", {0x00, 0x00, 0x00, 0x00}, "A-Z_09:{`}~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main_->m_LoginID = c.id;
        main_->m_LoginPassword = c.password;
        main_->SetInputEnable(false);
        forgetSent();

        CPacket challenge(OP_SC_LOGON_CHALLENGE);
        challenge.append<uint8_t>(0);
        // Appended as raw bytes, not as an integer, so the client hashes them in exactly the order
        // serverProof uses.
        challenge.append(c.challenge.data(), 4);
        peer_->send(challenge);
        // Waits for the client's answer to come back over the connection; without an answer the
        // test ends here instead of indexing an empty list.
        ASSERT_TRUE(pumpUntil([&] { return !sentSince().empty(); }));

        std::vector<CPacket> sent = sentSince();
        ASSERT_EQ(sent.size(), 1u);
        CPacket& proof = sent[0];
        EXPECT_EQ(proof.opcode(), OP_CS_LOGON_PROOF);
        ASSERT_EQ(proof.remaining(), 20u);
        std::vector<uint8_t> bytes(20);
        proof.read(bytes.data(), 20);
        EXPECT_EQ(bytes, serverProof(c.challenge, c.serverText));
        EXPECT_TRUE(inputPaused()) << "input waits for the logon result";
        EXPECT_FALSE(shownBox());
    }
    // Both spellings are searched, since the upper-cased form is the one that goes into the hash.
    EXPECT_FALSE(log_.mentions("secret"));
    EXPECT_FALSE(log_.mentions("SECRET"));
}

TEST_F(LogonMessagesTest, ChallengeFailuresShowTheirBoxes) {
    // Results missing from the controller's table, such as 7 or 255, show nothing and leave input
    // off. Some rows differ from the logon reply: 3 shows the wrong-login text with OK id 2, 5
    // keeps input off, 9 has no box, and 11 exists only here.
    const Reaction rows[] = {
        {1, okBox(kWrongLogin, 6), true},   {2, okBox(kWithdrawn, 0), true},
        {3, okBox(kWrongLogin, 2), true},   {4, okBox(kWrongLogin, 6), true},
        {5, okBox(kDuplicate, 2), false},   {6, okBox(kWrongIdKorean, 0), true},
        {8, okBox(kMaintenance, 2), false}, {11, okBox(kUpdate, 2), false},
        {7, std::nullopt, false},           {9, std::nullopt, false},
        {10, std::nullopt, false},          {12, std::nullopt, false},
        {255, std::nullopt, false},
    };
    for (const Reaction& row : rows) {
        expectReaction(withResult(OP_SC_LOGON_CHALLENGE, static_cast<uint8_t>(row.result)), row);
    }
    EXPECT_TRUE(opcodesSentSince().empty()) << "a failed challenge sends no proof";
}

TEST_F(LogonMessagesTest, LogonFailuresShowTheirBoxesAndKeepTheFields) {
    // Results 0 and 16 are left out because they count as a successful logon. Unlike after the
    // challenge, 3 has its own suspended text with OK id 0, 5 gives input back, and 9 shows the
    // connection failure.
    const Reaction rows[] = {
        {1, okBox(kWrongLogin, 6), true},   {2, okBox(kWithdrawn, 0), true},
        {3, okBox(kSuspended, 0), true},    {4, okBox(kWrongLogin, 6), true},
        {5, okBox(kDuplicate, 2), true},    {6, okBox(kWrongIdKorean, 0), true},
        {8, okBox(kMaintenance, 2), false}, {9, okBox(kServerFailed, 2), false},
        {7, std::nullopt, false},           {10, std::nullopt, false},
        {15, std::nullopt, false},          {17, std::nullopt, false},
    };
    for (const Reaction& row : rows) {
        expectReaction(logonReply(static_cast<uint8_t>(row.result)), row);
    }
    // Every reply's fields are kept, whatever the result.
    EXPECT_EQ(main_->My_Infomation.nickname, "\xC8\xAB\xB1\xE6\xB5\xBF");
    EXPECT_EQ(main_->My_Infomation.money, 1'234'567);
    EXPECT_EQ(main_->m_RoomPasswordRestriction, 1);
    EXPECT_EQ(main_->My_Infomation.safeMoney, 89'000);
    EXPECT_EQ(main_->My_Infomation.userId, 3'000'000'001u);
    EXPECT_EQ(main_->My_Infomation.spareValue, -7);
    EXPECT_EQ(main_->m_FreeRefillLimit, 50'000);
    // Only On_LogonSuccess sets this flag, so storing the fields of a refused logon must not make
    // the client count as logged in.
    EXPECT_EQ(main_->m_LoggedIn, 0);
    EXPECT_EQ(main_->m_CurSceneId, 0);
}

// In a complete reply result 1 brings a box and gives input back. Here the read fails first, so
// the handler returns before it looks at the result or stores a field.
TEST_F(LogonMessagesTest, AShortLogonReplyLeavesInputDisabledWithoutABox) {
    // A failure carrying only its result byte: the handler stops at the missing nickname.
    expectReaction(withResult(OP_SC_LOGON_PROOF, 1), {1, std::nullopt, false});
    EXPECT_EQ(main_->m_LoggedIn, 0);
}

TEST_F(LogonMessagesTest, ASuccessfulLogonSendsItsRequestsInOrder) {
    struct Case {
        const char* what;
        int32_t edition;
        uint8_t result;
        int32_t gameKind;
        int32_t premiumLevel;
        int32_t expectedScene;
        std::vector<uint16_t> expected;
    };
    // Each list follows On_LogonSuccess. Result 0 sends the enter-game request before the queries,
    // and 16 skips it. Game kind 6 also changes to the channel scene first, and those are the
    // cases that expect a ping at the front. The premium query needs a level above 0, and the
    // extra information is asked for only with edition 0.
    const Case cases[] = {
        {"edition 4, Hold'em",
         4,
         0,
         6,
         0,
         kSceneChannel,
         {OP_CS_PING, OP_CS_ENTER_GAME, OP_CS_CASH_QUERY, OP_CS_SILVER_QUERY,
          OP_CS_INAPP_KEY_QUERY}},
        {"edition 0, premium member",
         0,
         0,
         6,
         2,
         kSceneChannel,
         {OP_CS_PING, OP_CS_ENTER_GAME, OP_CS_CASH_QUERY, OP_CS_SILVER_QUERY, OP_CS_PREMIUM_QUERY,
          OP_CS_INAPP_KEY_QUERY, OP_CS_EXTRA_INFO_QUERY}},
        {"result 16: no game entry",
         4,
         16,
         6,
         0,
         kSceneLoading,
         {OP_CS_CASH_QUERY, OP_CS_SILVER_QUERY, OP_CS_INAPP_KEY_QUERY}},
        {"Big Two enters without the channel screen",
         4,
         0,
         7,
         0,
         kSceneLoading,
         {OP_CS_ENTER_GAME, OP_CS_CASH_QUERY, OP_CS_SILVER_QUERY, OP_CS_INAPP_KEY_QUERY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the loading scene, because an earlier case may have ended in the channel scene;
        // for the last two cases staying here is the expected outcome.
        main_->changeScene(kSceneLoading);
        main_->m_EditionId = c.edition;
        main_->m_GameKind = c.gameKind;
        main_->m_LoggedIn = 0;
        main_->SetInputEnable(false);
        // Comes after the scene change, so that nothing sent during the preparation is counted for
        // the case.
        forgetSent();

        deliver(logonReply(c.result, c.premiumLevel));
        // The logon's own ping comes first; the keep-alive timer's pings may fall anywhere
        // on a busy machine and do not count.
        const auto countedSent = [&] {
            std::vector<uint16_t> sent;
            for (const CPacket& packet : sentSince()) {
                // A ping counts only as the very first opcode, and only where the case expects
                // one. Sent ping, enter, ping, cash is thus counted as ping, enter, cash; for
                // result 16 a leading ping is dropped.
                const bool logonPing = sent.empty() && c.expected.front() == OP_CS_PING;
                if (packet.opcode() != OP_CS_PING || logonPing) {
                    sent.push_back(packet.opcode());
                }
            }
            return sent;
        };
        sentSince(c.expected.size());
        // The outcome is not asserted here: if requests are missing, the list comparison below
        // fails and prints the ones that did arrive.
        pumpUntil([&] { return countedSent().size() >= c.expected.size(); });
        std::vector<uint16_t> sent = countedSent();
        // Compares the leading opcodes up to the expected number. Taking the minimum keeps resize
        // from padding a short list with zeros.
        sent.resize(std::min(sent.size(), c.expected.size()));
        EXPECT_THAT(sent, ElementsAreArray(c.expected));
        EXPECT_EQ(main_->m_LoggedIn, 1);
        EXPECT_EQ(main_->m_CurSceneId, c.expectedScene);
        EXPECT_TRUE(inputPaused()) << "the channel screen gives input back";
        EXPECT_FALSE(shownBox());

        // Each packet is taken by value because reading moves its position on, which a const
        // element would not allow.
        for (CPacket packet : sentSince()) {
            if (packet.opcode() == OP_CS_ENTER_GAME) {
                EXPECT_EQ(packet.read<int32_t>(), c.gameKind);
            } else if (packet.opcode() == OP_CS_INAPP_KEY_QUERY) {
                EXPECT_EQ(packet.read<int32_t>(), c.edition);
                EXPECT_EQ(packet.read<int32_t>(), c.gameKind);
                EXPECT_FALSE(packet.hasRemaining());
            }
        }
    }
    EXPECT_EQ(log_.count("OP_SC_LOGON_PROOF : SUCCESS"), std::size(cases));
}

TEST_F(LogonMessagesTest, TheEffectSettingIsReadAtLogon) {
    struct Case {
        std::optional<bool> stored;
        int32_t effectOff;
    };
    // The unset case has to come first: once a value has been stored under the key, the default of
    // true can no longer be observed.
    for (const Case& c : {Case{std::nullopt, 0}, Case{false, 1}, Case{true, 0}}) {
        engine::UserSettings& settings = engine::UserSettings::instance();
        if (c.stored) {
            settings.setBoolForKey("Effect", *c.stored);
        }
        // Neither 0 nor 1, so a logon that failed to write the field could not pass by chance.
        main_->m_EffectOff = 7;
        // Result 16 runs the success path without entering a game, which is enough to read the
        // settings.
        deliver(logonReply(16));
        EXPECT_EQ(main_->m_EffectOff, c.effectOff);
    }
}

TEST_F(LogonMessagesTest, TheWholeLogonNeverLogsThePassword) {
    // Mixed case, so that the typed form and the upper-cased form are different strings and each
    // is searched for.
    const std::string password = "Zq-9-pelora";
    main_->m_LoginID = "walker";
    main_->m_LoginPassword = password;
    main_->Send_LogIn();
    CPacket challenge(OP_SC_LOGON_CHALLENGE);
    challenge.append<uint8_t>(0);
    challenge.append<uint32_t>(0x01020304);
    deliver(challenge);
    deliver(logonReply(0));
    for (const std::string& line : log_.lines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find("ZQ-9-PELORA"), std::string::npos) << line;
    }
}

TEST_F(LogonMessagesTest, KickNoticesEndTheApplication) {
    auto kick = [](int32_t reason) {
        CPacket packet(OP_SC_KICK_NOTICE);
        packet.append<int32_t>(reason);
        return packet;
    };
    // The reason is a signed 32-bit number. Only 5 and 9 raise a box, and input stays off even
    // then, since OK ends the application.
    const Reaction rows[] = {
        {5, okBox(kElsewhere, 2), false},
        {9, okBox(kServerFailed, 2), false},
        {1, std::nullopt, false},
        {-5, std::nullopt, false},
    };
    for (const Reaction& row : rows) {
        expectReaction(kick(row.result), row);
    }
}

TEST_F(LogonMessagesTest, ChangeGameAndEnterGameRepliesShareTheirBoxes) {
    // Result 0 returns before input is enabled, because the screen that asked moves on by itself.
    // Codes without a case of their own, here 1 and 200, fall to the connection failure. Result 17
    // has OK id 5 here and 0 in the enter-game rows.
    const Reaction changeGame[] = {
        {0, std::nullopt, false},
        {8, okBox(kMaintenance, 2), true},
        {17, okBox(kPokerClosed, 5), true},
        {1, okBox(kServerFailed, 2), true},
        {200, okBox(kServerFailed, 2), true},
    };
    for (const Reaction& row : changeGame) {
        expectReaction(withResult(OP_SC_CHANGE_GAME, static_cast<uint8_t>(row.result)), row);
    }
    const Reaction enterGame[] = {
        {0, std::nullopt, false},
        {8, okBox(kMaintenance, 2), true},
        {17, okBox(kPokerClosed, 0), true},
        {3, okBox(kServerFailed, 2), true},
    };
    for (const Reaction& row : enterGame) {
        expectReaction(withResult(OP_SC_ENTER_GAME, static_cast<uint8_t>(row.result)), row);
    }
}

TEST_F(LogonMessagesTest, InputEnableGivesInputBack) {
    main_->SetInputEnable(false);
    deliver(CPacket(OP_SC_INPUT_ENABLE));
    EXPECT_FALSE(inputPaused());
}

TEST_F(LogonMessagesTest, ExtraInformationIsStored) {
    CPacket info(OP_SC_EXTRA_INFO);
    info << std::string("link one") << std::string("bank 12-34") << std::string("chat-id");
    deliver(info);
    EXPECT_THAT(main_->m_LinkTexts, ElementsAre("link one", "bank 12-34", "chat-id"));
}

TEST_F(LogonMessagesTest, MessageSixtyIsReadWholeAndChangesNothing) {
    main_->changeScene(kSceneLobby);
    CPacket sixty(OP_SC_UNUSED_60);
    sixty.append<uint8_t>(1);
    sixty.append<int64_t>(2);
    sixty << std::string("three");
    sixty.append<uint8_t>(4);
    sixty.append<int64_t>(5);
    sixty.append<int64_t>(6);
    sixty << std::string("seven");
    const int32_t gameKind = main_->m_GameKind;
    main_->SetInputEnable(false);
    // Dispatched directly rather than delivered, so that this very object is read and can be asked
    // afterwards whether anything remains.
    main_->DispatchPacket(sixty);
    EXPECT_FALSE(sixty.hasRemaining());
    EXPECT_EQ(main_->m_GameKind, gameKind);
    EXPECT_TRUE(inputPaused());
    EXPECT_FALSE(shownBox());
}

// A chat box stand-in that keeps every line it is given.
class ChatProbe : public CPopupDialog, public CChatLines {
public:
    struct Line {
        std::string text;
        uint8_t kind;
        // A copy, because On_Chat passes a pointer into its local ChatLine, which is gone once the
        // handler returns.
        std::optional<std::string> sender;
    };
    void addChatMessage(const std::string& text, uint8_t kind, const std::string* sender) override {
        lines.push_back({text, kind, sender ? std::optional<std::string>(*sender) : std::nullopt});
    }
    void addGameMessage(const std::string&, engine::Color3B) override {}
    void clearChat() override {}
    std::vector<Line> lines;
};

TEST_F(LogonMessagesTest, ChatLinesReachTheChatBoxAndKindFourAlsoABox) {
    auto chat = std::make_shared<ChatProbe>();
    // The factory hands out the same probe each time, so the test can read the lines that the
    // controller added to it.
    registerPopup(popup::kChatBox, [chat] { return chat; });
    auto line = [](uint8_t kind, const std::string& text, const char* sender) {
        CPacket packet(OP_SC_CHAT);
        packet.append<uint8_t>(kind);
        packet << text;
        // Without a sender the field is missing altogether rather than sent as an empty string,
        // and the chat box must then receive a null pointer.
        if (sender) {
            packet << std::string(sender);
        }
        return packet;
    };
    deliver(line(0, "hello", "ann"));
    deliver(line(1, "hi all", "bob"));
    deliver(line(3, "notice", nullptr));
    EXPECT_FALSE(shownBox());
    deliver(line(4, "server restarts soon", nullptr));
    ASSERT_TRUE(shownBox());
    EXPECT_EQ(shownBox()->text, "server restarts soon");
    EXPECT_EQ(shownBox()->okId, 0);

    // Four lines, because kind 4 goes to the chat as well as to the box. The check also guards the
    // indexing below.
    ASSERT_EQ(chat->lines.size(), 4u);
    EXPECT_EQ(chat->lines[0].sender, "ann");
    EXPECT_EQ(chat->lines[1].sender, "bob");
    EXPECT_EQ(chat->lines[1].text, "hi all");
    EXPECT_EQ(chat->lines[2].sender, std::nullopt);
    EXPECT_EQ(chat->lines[3].kind, 4);
}

}  // namespace
