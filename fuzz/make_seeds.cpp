// Writes the seed corpora of the fuzz targets: real messages, frames and files of the client
// and server, in each target's input form. Run it once after changing a target's input form:
//   build/fuzz/pelora_fuzz_seeds fuzz/corpus

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/session/session_recorder.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/render/image.h"
#include "fuzz/client_screen_target.h"
#include "net/frame.h"
#include "net/messages/account_messages.h"
#include "net/messages/baccarat_messages.h"
#include "net/messages/bigtwo_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/holdem_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/message_catalog.h"
#include "net/messages/room_messages.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "net/session_file.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Set once by main before the first seed function runs. writeSeed gives each target a subdirectory
// of its own under it.
fs::path g_out;

// Writes one seed as one file, making the target's directory when needed. A file of the same name
// is replaced, so a rerun refreshes seeds in place, but files whose names are no longer produced
// stay in the corpus. Names must be unique within a target, or the later seed overwrites the
// earlier.
void writeSeed(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Reads the raw bytes, with no whitespace skipped or line endings changed. A file that cannot be
// opened gives an empty vector, not an error, so callers see it only as missing content.
Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything written to the packet, whatever its read position. The opcode is not part of it; a
// caller whose target needs the opcode writes it separately.
Bytes payloadOf(const CPacket& packet) {
    return {packet.payload(), packet.payload() + packet.writePos()};
}

// Low byte first, the order in which FuzzInput::u16 reads it back: 0x1234 becomes 0x34, 0x12.
void putU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// One packet per message, with fields not named here left at their defaults. messageSeeds numbers
// its files by position in this list, so a message put in the middle renames every later seed;
// adding at the end keeps the old names. frameSeeds joins the same list into one stream.
std::vector<CPacket> realMessages() {
    return {
        VersionCheckReply{.requiredVersion = 36}.packet(),
        MainUrlNotice{.url = "http://127.0.0.1/notice"}.packet(),
        LogonRequest{.loginId = "player01"}.packet(),
        LogonChallengeReply{.result = 0, .challenge = {4, 3, 2, 1}}.packet(),
        LogonReply{.result = 0, .nickname = "tester", .money = 250000, .userId = 4711}.packet(),
        KickNotice{.reason = 2}.packet(),
        ChatLine{.kind = 0, .text = "hello", .sender = "tester"}.packet(),
        MailList{.mails = {MailRecord{}, MailRecord{}}}.packet(),
        JackpotTable{.values = {JackpotRecord{}, JackpotRecord{}}}.packet(),
    };
}

// The channel screen's and the lobby's messages, both ways.
std::vector<CPacket> lobbyMessages() {
    // Room 7 and user 4711 recur in the messages below, so the delete, detail and join messages
    // name the room that LobbyAddRoom carries.
    LobbyRoomRecord room{.roomId = 7, .title = "table", .players = 2, .maxPlayers = 4};
    room.enterMoney = 1000;
    room.seatUserIds = {4711, 0, 12, 0};
    return {
        EnterChannelRequest{}.packet(),
        EnterChannelReply{}.packet(),
        UserInfo{.userId = 4711, .money = 250000, .nickname = "tester", .silver = 10}.packet(),
        LobbyUserList{.header = 1,
                      .users = {LobbyUserRecord{.userId = 4711, .nickname = "tester"},
                                LobbyUserRecord{.userId = 12, .nickname = "bob", .flag = true}}}
            .packet(),
        LobbyStatus{.first = 3, .second = 9}.packet(),
        LobbyAddRoom{.rooms = {room}}.packet(),
        LobbyDelRoom{.roomId = 7}.packet(),
        RoomDetailRequest{.roomId = 7}.packet(),
        JoinRoomRequest{.roomId = 7, .hasPassword = true, .password = "pw"}.packet(),
        QuickJoinRequest{.stakeIndex = 2}.packet(),
        QuickJoinAnyRequest{}.packet(),
        QuickJoinNoRoom{}.packet(),
        RoomDetail{
            .roomId = 7,
            .seats = {RoomDetailSeat{.userId = 4711, .nickname = "tester"}, RoomDetailSeat{}}}
            .packet(),
        UserMoney{.result = 0, .money = 5000}.packet(),
        LobbyMoneyList{.entries = {LobbyMoneyRecord{.userId = 4711, .money = 5000}}}.packet(),
        SafeInOutReply{.money = 100, .safeBalance = 900}.packet(),
        ChatRequest{.kind = 0, .nickname = "tester", .text = "hi all"}.packet(),
        UserInfoQuery{}.packet(),
        RefillRequest{}.packet(),
    };
}

// A client target's input: the dialog's byte, then (opcode, length, payload) per message.
Bytes dispatchSeed(uint8_t dialog, const std::vector<CPacket>& packets) {
    // Braces make this a vector holding the one byte; parentheses would make a vector of that many
    // zero bytes.
    Bytes seed{dialog};
    for (const CPacket& packet : packets) {
        const Bytes payload = payloadOf(packet);
        putU16(seed, packet.opcode());
        // The length field has 16 bits, so a payload must stay within 65535 bytes for the
        // announced length to match the bytes that follow. Each message takes 4 bytes plus its
        // payload.
        putU16(seed, static_cast<uint16_t>(payload.size()));
        seed.insert(seed.end(), payload.begin(), payload.end());
    }
    return seed;
}

// Finds the selector byte for the messages target, which takes its first byte modulo the size of
// this same opcode list. Position 5 is written as 5 and picks entry 5 again. The result is one
// byte, so this holds for positions up to 255. An opcode not in the list gives 0, and its payload
// is then read with the first layout. If the list's order changes, seeds written earlier select
// other layouts and must be made again.
uint8_t layoutIndex(uint16_t opcode) {
    const std::vector<uint16_t> opcodes = messageLayoutOpcodes();
    for (size_t i = 0; i < opcodes.size(); ++i) {
        if (opcodes[i] == opcode) {
            return static_cast<uint8_t>(i);
        }
    }
    return 0;
}

// Stores every message in two forms. The messages target gets a layout index and the bare payload,
// with no length, because it takes the rest of its input as the payload. The client targets get
// the dispatch form, which carries opcode and length.
void messageSeeds() {
    int n = 0;
    for (const CPacket& packet : realMessages()) {
        Bytes seed{layoutIndex(packet.opcode())};
        const Bytes payload = payloadOf(packet);
        seed.insert(seed.end(), payload.begin(), payload.end());
        writeSeed("messages", "real-" + std::to_string(n++), seed);
        writeSeed("client_dispatch", "real-" + std::to_string(n), dispatchSeed(0, {packet}));
    }
    n = 0;
    for (const CPacket& packet : lobbyMessages()) {
        Bytes seed{layoutIndex(packet.opcode())};
        const Bytes payload = payloadOf(packet);
        seed.insert(seed.end(), payload.begin(), payload.end());
        writeSeed("messages", "lobby-" + std::to_string(n), seed);
        // The same bytes serve both screens, so each lobby message is tried on the channel screen
        // and in the lobby. The counter moves on only after the last write, which gives a message
        // the same number in all three directories.
        const Bytes dispatch = dispatchSeed(0, {packet});
        writeSeed("client_channel", "lobby-" + std::to_string(n), dispatch);
        writeSeed("client_lobby", "lobby-" + std::to_string(n++), dispatch);
    }
}

// The tables' and the dialogs' messages, each for the screen (and dialog) that takes them.
void screenSeeds() {
    using fuzz::dialogIndex;
    // A user list with default contents, shared as the opening message of the first seed of each
    // of the three tables.
    const RoomUserList users{};
    struct Seed {
        const char* target;
        uint8_t dialog;
        std::vector<CPacket> packets;
    };
    // Packets are written in the order listed, so within one seed a later message meets whatever
    // state the earlier ones left, such as a deal after the table state. The dialog byte comes
    // from dialogIndex rather than a literal, so it follows the target's own numbering once the
    // seeds are made again.
    const std::vector<Seed> seeds = {
        {"client_holdem",
         0,
         {users.packet(), HoldemTableState{}.packet(),
          HoldemDealCard{.gameNumber = 1, .pockets = {HoldemPocketCards{.card1 = 12, .card2 = 25}}}
              .packet(),
          HoldemTurn{}.packet()}},
        {"client_holdem",
         dialogIndex(kSceneHoldem, popup::kChatBox),
         {HoldemBet{}.packet(), HoldemResult{}.packet(), ChatLine{.text = "gg"}.packet()}},
        // Two amounts whose sum with the balance passes the end of int64.
        {"client_holdem",
         0,
         {RoomMoneyAdd{.userId = 4711, .amount = std::numeric_limits<int64_t>::max()}.packet(),
          RoomMoneyAdd{.userId = 4711, .amount = std::numeric_limits<int64_t>::max()}.packet()}},
        {"client_bigtwo",
         0,
         {users.packet(), BigTwoTableState{}.packet(),
          BigTwoDealCard{.gameNumber = 1, .hands = {BigTwoDealtHand{}}}.packet(),
          BigTwoResult{}.packet()}},
        {"client_bigtwo",
         dialogIndex(kSceneBigTwo, popup::kChatBox),
         {BigTwoTurnSlot{}.packet(), BigTwoDownCard{}.packet(), RoomUserLeave{}.packet()}},
        {"client_baccarat",
         0,
         {users.packet(), BaccaratStartRound{}.packet(), BaccaratDealCard{}.packet(),
          BaccaratRoundResult{}.packet()}},
        {"client_baccarat",
         dialogIndex(kSceneBaccarat, popup::kChatBox),
         {BaccaratDownCard{}.packet(), BaccaratChangeBoss{}.packet(), RoomUserLeave{}.packet()}},
        {"client_channel",
         dialogIndex(kSceneChannel, popup::kSafe),
         {SafeInOutReply{.money = 100, .safeBalance = 900}.packet()}},
        {"client_channel",
         dialogIndex(kSceneChannel, popup::kMailBox),
         {MailList{.mails = {MailRecord{}, MailRecord{}}}.packet(), AcceptPresentReply{}.packet()}},
        {"client_channel",
         dialogIndex(kSceneChannel, popup::kShop),
         {UserMoney{.result = 0, .money = 5000}.packet()}},
        {"client_lobby", dialogIndex(kSceneLobby, popup::kMakeRoom), {MakeRoomReply{}.packet()}},
        {"client_lobby",
         dialogIndex(kSceneLobby, popup::kEnterSecretRoom),
         {JoinRoomReply{}.packet()}},
        {"client_lobby",
         dialogIndex(kSceneLobby, popup::kChatBox),
         {ChatLine{.kind = 0, .text = "hello", .sender = "tester"}.packet()}},
    };
    // One counter runs across all targets, so the numbers in a single directory have gaps:
    // client_lobby holds screen-10 to screen-12. The separate prefix keeps these files clear of
    // the lobby- ones that messageSeeds puts in the same directories.
    int n = 0;
    for (const Seed& seed : seeds) {
        writeSeed(seed.target, "screen-" + std::to_string(n++),
                  dispatchSeed(seed.dialog, seed.packets));
    }
}

// What a client sends, for the server's target: a connection kind, then messages.
void serverSeeds() {
    // Each inner list is one connection's messages in sending order, so a request that builds on
    // an earlier one, like the logon proof after the logon request, follows it in the same seed.
    const std::vector<std::vector<CPacket>> conversations = {
        {VersionCheckRequest{}.packet(), LogonRequest{.loginId = "fuzzer01"}.packet()},
        {LogonRequest{.loginId = "nobody01"}.packet(), LogonProofRequest{}.packet()},
        {MemberJoinRequest{}.packet()},
        {CashQuery{}.packet(), SilverQuery{}.packet(), MailListQuery{}.packet(),
         ExtraInfoQuery{}.packet()},
        {InAppKeyQuery{}.packet(), EnterGameRequest{}.packet()},
        {EnterChannelRequest{}.packet(), UserInfoQuery{}.packet(),
         RoomDetailRequest{.roomId = 1}.packet(), QuickJoinRequest{.stakeIndex = 0}.packet()},
        {JoinRoomRequest{.roomId = 1, .hasPassword = true, .password = "pw"}.packet(),
         ChatRequest{.kind = 1, .text = "hi"}.packet(), RefillRequest{}.packet()},
    };
    int n = 0;
    for (const auto& messages : conversations) {
        // Every conversation is written once for each connection kind, so the file number is twice
        // the conversation's position plus the kind. The third conversation, MemberJoinRequest,
        // becomes real-4 and real-5.
        for (uint8_t kind : {0, 1}) {
            Bytes seed{kind};
            for (const CPacket& packet : messages) {
                const Bytes payload = payloadOf(packet);
                putU16(seed, packet.opcode());
                putU16(seed, static_cast<uint16_t>(payload.size()));
                seed.insert(seed.end(), payload.begin(), payload.end());
            }
            writeSeed("server_session", "real-" + std::to_string(n++), seed);
        }
    }
}

// Builds three inputs that share one header: the key's three numbers, a count and a list of chunk
// sizes. What follows is the whole stream, its first half, or a bare announcement of a too large
// frame.
void frameSeeds() {
    const ScramblerKey key{0x1234, 0x0101, 0x4321};
    Bytes stream;
    for (const CPacket& packet : realMessages()) {
        // The key is const, so each frame is built from the same starting values and not from
        // where the previous frame left off.
        const Bytes frame = buildFrame(packet, key);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    Bytes seed;
    putU16(seed, key.initial);
    putU16(seed, key.multiplier);
    putU16(seed, key.addend);
    const Bytes chunks{3, 1, 7, 200};
    // The count is stored less one, so the four chunk sizes are announced as 3. The list must not
    // be empty: the subtraction would wrap and the byte become 255.
    seed.push_back(static_cast<uint8_t>(chunks.size() - 1));
    seed.insert(seed.end(), chunks.begin(), chunks.end());
    Bytes whole = seed;
    whole.insert(whole.end(), stream.begin(), stream.end());
    writeSeed("frame_decoder", "real-stream", whole);
    // A fresh copy of the header, since whole already has the stream behind it. The cut is made at
    // half the byte count, without regard to where frames begin.
    Bytes cut = seed;
    cut.insert(cut.end(), stream.begin(),
               stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    writeSeed("frame_decoder", "cut-stream", cut);
    Bytes tooLarge = seed;
    tooLarge.insert(tooLarge.end(), {0x21, 0x4E, 0x01, 0x00});  // 20001 bytes announced
    writeSeed("frame_decoder", "too-large", tooLarge);
}

// These scripts are written by hand in the targets' operation codes, so renumbering a target's
// switch changes their meaning. In append-read, opcode 1 is followed by an append of "abcd" (0,
// 4), a read of two bytes (4, 2), a text read that takes "cd" up to the end (5), a seek to 0 (6,
// 0, 0) and a read of all four bytes (4, 4).
void scriptSeeds() {
    // packet: opcode, then operations (see packet_fuzz.cpp).
    writeSeed("packet", "append-read",
              {0x01, 0x00, 0, 4, 'a', 'b', 'c', 'd', 4, 2, 5, 6, 0, 0, 4, 4});
    // Appends "hello" and an empty string, 7 bytes with their terminators, then reads text three
    // times: "hello", the empty string, and nothing at the end. Operation 2 then appends 1, 2, 3,
    // 4, and operation 7 reads them back as 0x04030201.
    writeSeed("packet", "strings",
              {0x09, 0x00, 3, 5, 'h', 'e', 'l', 'l', 'o', 3, 0, 5, 5, 5, 2, 1, 2, 3, 4, 7});
    // Operation 1 appends a run of 0xFFFF = 65535 bytes of 0xAA, operation 0 tries one byte more,
    // then the read position moves to 0x1000 = 4096 and a 32-bit read is made there.
    writeSeed("packet", "limit", {0x02, 0x00, 1, 0xFF, 0xFF, 0xAA, 0, 1, 'x', 6, 0, 0x10, 7});
    // receive_ring: capacity, then (operation, length, bytes).
    writeSeed("receive_ring", "wrap",
              {16, 0,  10, 1,  2,  3,  4,  5,  6,  7,  8, 9,  10, 1,  6, 0, 10,
               11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 2, 12, 1,  14, 4, 0});
    // With a capacity of 4, the first run of 5 bytes is one too long and the second, of 4, is
    // exactly the capacity. The two closing operations carry only a length, 5 and then 4.
    writeSeed("receive_ring", "overflow", {4, 0, 5, 1, 2, 3, 4, 5, 0, 4, 1, 2, 3, 4, 3, 5, 3, 4});
}

void fileSeeds(const fs::path& resources) {
    for (const char* layout : {"Loading/Layer_Loading.csb", "UI/MessageBox/Node_MessageBox.csb"}) {
        // The seed is named by the file name without directory or extension, so two layouts with
        // the same stem would overwrite each other.
        writeSeed("layout_loader", fs::path(layout).stem().string(), readFile(resources / layout));
    }
    Bytes edition{4};
    const Bytes editions = readFile(resources / "editions.json");
    edition.insert(edition.end(), editions.begin(), editions.end());
    writeSeed("edition_settings", "editions-4", edition);
    // Only the leading byte changes; the same file contents follow it in both seeds.
    edition[0] = 2;
    writeSeed("edition_settings", "editions-2", edition);
    // A hex escape takes in every hex digit that follows, and here the bracket ends it. Text
    // starting with a digit or a letter from a to f would have to be split into a separate
    // literal.
    const std::string endpoint = "\x05[::1]:9617";
    writeSeed("edition_settings", "host-port", Bytes(endpoint.begin(), endpoint.end()));

    // Key and value each have a length byte in front, and the JSON takes the rest: 0x0c = 12 for
    // PeloraUserID, 0x08 = 8 for player01. Changing either text means changing its length byte
    // too.
    const std::string settings =
        "\x0cPeloraUserID\x08player01{\"PeloraUserID\":\"player01\",\"sound\":true}";
    writeSeed("user_settings", "saved-id", Bytes(settings.begin(), settings.end()));
    const std::string password = "\x0dPeloraUserPWD\x06secret{\"PeloraUserPWD\":\"x\"}";
    writeSeed("user_settings", "password-key", Bytes(password.begin(), password.end()));

    engine::Image image;
    image.width = 3;
    image.height = 2;
    // Six pixels of four bytes give the 24 bytes that a 3 by 2 image needs. The first channel runs
    // 0, 40, up to 200, so no two pixels are alike and a mixed-up order would show. From an eighth
    // pixel on, 40 * i would no longer fit a byte.
    for (int i = 0; i < 6; ++i) {
        image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(40 * i), 10, 200, 255});
    }
    writeSeed("picture_decode", "rgba-3x2.png", engine::encodePng(image));
}

// A short session: a received message, a tap, typing into a field, the end.
void sessionSeeds() {
    namespace sf = session_file;
    // The leading numbers never go down from one record to the next. Both touches share the same
    // 9001 and the same position, which makes them one tap, and the field is cleared before the
    // insert so that it ends up holding just player01.
    const sf::Record records[] = {
        {4, sf::Received{OP_SC_VERSION_CHECK, {36, 0, 0, 0}}},
        {7, sf::Touch{sf::TouchPhase::Began, 9001, 470, 425}},
        {7, sf::Touch{sf::TouchPhase::Ended, 9001, 470, 425}},
        {8, sf::Text{sf::TextAction::Clear, "Layer_Login/edit_ID", ""}},
        {8, sf::Text{sf::TextAction::Insert, "Layer_Login/edit_ID", "player01"}},
        {8, sf::Text{sf::TextAction::CloseKeyboard, "Layer_Login/edit_ID", ""}},
        {9, sf::End{}},
    };
    // The header comes first and the encoded records follow it directly, with nothing in between.
    Bytes bytes = sf::encodeHeader("player01");
    for (const sf::Record& record : records) {
        const Bytes more = sf::encodeRecord(record);
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    writeSeed("session_file", "short-session", bytes);
    // Shortens the buffer in place, so the whole session has to be written before this. The file
    // then stops 5 bytes early.
    bytes.resize(bytes.size() - 5);
    writeSeed("session_file", "cut-session", bytes);
}

// A session as `pelora --record` keeps it: the real client, launched against the scripted peer
// with the recorder on, passes the version check, has its login form typed into and pressed,
// logs on and reaches the next screen. The recording whole, and cut before its end record.
void recordedSessionSeeds() {
    // Declared outside the block below, so the directory outlives the client and the recorder and
    // the recording can still be read after both are gone.
    const engine::TestTempDir dir;
    const std::string file = dir / "session.rec";
    {
        harness::ClientHarness client;
        harness::ScriptedAccount account;
        account.id = "player07";
        account.password = "pw9zq4";
        harness::serveLogon(client, account);
        std::string error;
        // Started before the client is first advanced, so the recording covers the version check
        // as well. On failure the pointer is null and the reason is in error.
        auto recorder = session::SessionRecorder::start(file, error);
        // The login scene can be current before its form exists or shows, so all three conditions
        // are tested; the null check must come before isVisible.
        const auto formShown = [&] {
            const auto form = client.popup(popup::kLogIn);
            return client.main().m_CurSceneId == kSceneLogin && form && form->isVisible();
        };
        // Each step runs only if the one before it succeeded. The version reply is sent only after
        // the client's own check has been seen, and typing waits until the form is visible.
        bool ok = recorder != nullptr && client.advanceUntilSent(OP_CS_VERSION_CHECK);
        if (ok) {
            client.send(entry_messages::versionCheck(0));
            ok = client.advanceUntil(formShown) &&
                 client.typeInPopup(popup::kLogIn, "edit_ID", account.id) &&
                 client.typeInPopup(popup::kLogIn, "edit_PWD", account.password) &&
                 client.tapInPopup(popup::kLogIn, "login") &&
                 client.advanceUntil([&] { return client.main().m_LoggedIn == 1; });
        }
        // Ends the whole program, because a recording that stopped partway would be a misleading
        // seed. The seeds of the earlier functions are already on disk by then.
        if (!ok) {
            std::fprintf(stderr, "pelora_fuzz_seeds: the recorded session failed: %s\n%s\n",
                         error.c_str(), client.describe().c_str());
            std::exit(1);
        }
        client.advance(30);  // the screen after the logon
        // Must succeed before the file is read back below. The recorder cannot be null here, since
        // that case has already ended the program.
        if (!recorder->finish()) {
            std::fprintf(stderr, "pelora_fuzz_seeds: cannot write %s\n", file.c_str());
            std::exit(1);
        }
    }
    Bytes bytes = readFile(file);
    writeSeed("session_file", "recorded-login", bytes);
    // Takes one record header's length off the end. This removes exactly the end record as long as
    // that record is a header with no body.
    bytes.resize(bytes.size() - session_file::kRecordHeaderSize);
    writeSeed("session_file", "recorded-cut", bytes);
}

}  // namespace

// Returns 2 for a wrong argument count and 0 when all seeds are written; a failed recorded session
// exits with 1. The resource directory is fixed when the program is built, so only the output
// directory is passed in. The recorded session runs last, so its failure leaves the other corpora
// complete.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    g_out = argv[1];
    messageSeeds();
    screenSeeds();
    serverSeeds();
    frameSeeds();
    scriptSeeds();
    fileSeeds(PELORA_RESOURCE_DIR);
    sessionSeeds();
    recordedSessionSeeds();
    return 0;
}
