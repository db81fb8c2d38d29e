/*
 * Maps an opcode to functions that trace a packet as text or check that its layout survives being
 * written back. Each table row is built at compile time from a message struct, so the struct's own
 * field list drives both functions. Tracing and checking find the row by the packet's opcode and
 * call through it, so the caller never names the message type. Both work on copies, so the
 * caller's read position stays where it was. An opcode without a row falls back to a hex dump when
 * traced and counts as stable when checked.
 */
#include "net/messages/message_catalog.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "net/messages/account_messages.h"
#include "net/messages/baccarat_messages.h"
#include "net/messages/bigtwo_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/hex_dump.h"
#include "net/messages/holdem_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/room_messages.h"
#include "net/messages/tournament_messages.h"
#include "net/opcodes.h"

namespace {

using Describe = std::string (*)(const CPacket&);
using Rewrite = bool (*)(const CPacket&);

// Plain function pointers hide the message type, so rows for unrelated structs share one array and
// can be built as constants.
struct Entry {
    uint16_t opcode;
    Describe describe;
    Rewrite rewritesStably;
};

bool sameBytes(const CPacket& a, const CPacket& b) {
    // The lengths are compared first because std::equal takes its length from a alone and would
    // run past the end of a shorter b.
    return a.writePos() == b.writePos() &&
           std::equal(a.payload(), a.payload() + a.writePos(), b.payload());
}

// Instantiated once per message type; the table stores its address.
template <class M>
bool rewritesStably(const CPacket& packet) {
    // Reading moves the read position, so it happens on a copy, rewound so that a packet the
    // caller has partly read is still checked from its first byte.
    CPacket copy = packet;
    copy.seekRead(0);
    const std::optional<M> first = M::read(copy);
    if (!first) {
        return true;
    }
    try {
        // The two written forms are compared with each other, not with the received bytes, because
        // a read may drop something: a mail list cut inside its second record reads as one record,
        // and writing that gives a shorter payload that is still stable.
        CPacket once = first->packet();
        const std::optional<M> second = M::read(once);
        return second && sameBytes(once, second->packet());
    } catch (const CPacketException&) {
        return false;  // what was read must fit when written back
    }
}

template <class M>
constexpr Entry entry() {
    // The opcode comes from the same struct as the two functions, so a row cannot pair one
    // message's opcode with another's layout.
    return {M::kOpcode, &traceMessage<M>, &rewritesStably<M>};
}

// A message missing from this table still reads and writes through its struct, but its trace shows
// raw bytes instead of fields. Lookup takes the first match, so opcodes must be unique here.
constexpr auto kEntries = std::to_array<Entry>({
    entry<PingRequest>(),
    entry<VersionCheckRequest>(),
    entry<VersionCheckReply>(),
    entry<MainUrlNotice>(),
    entry<InputEnableNotice>(),
    entry<LogonRequest>(),
    entry<LogonChallengeReply>(),
    entry<LogonProofRequest>(),
    entry<LogonReply>(),
    entry<KickNotice>(),
    entry<EnterGameRequest>(),
    entry<EnterGameReply>(),
    entry<ChangeGameRequest>(),
    entry<ChangeGameReply>(),
    entry<ExtraInfoQuery>(),
    entry<ExtraInfo>(),
    entry<ChatLine>(),
    entry<Unnamed60>(),
    entry<CashQuery>(),
    entry<CashReply>(),
    entry<SilverQuery>(),
    entry<SilverReply>(),
    entry<PremiumQuery>(),
    entry<PremiumReply>(),
    entry<InAppKeyQuery>(),
    entry<InAppKeyReply>(),
    entry<MemberIdCheckRequest>(),
    entry<NicknameCheckRequest>(),
    entry<SponsorCheckRequest>(),
    entry<MemberCheckReply>(),
    entry<NicknameCheckReply>(),
    entry<MemberJoinRequest>(),
    entry<MemberJoinReply>(),
    entry<MailListQuery>(),
    entry<MailList>(),
    entry<AcceptPresentRequest>(),
    entry<AcceptPresentReply>(),
    entry<SendPresentReply>(),
    entry<SendPresentRequest>(),
    entry<InAppBuyNotice>(),
    entry<InAppPayloadCheckRequest>(),
    entry<InAppPayloadCheckReply>(),
    entry<InAppFinishRequest>(),
    entry<BuyResultReply>(),
    entry<BuyItemRequest>(),
    entry<ExchangeResultReply>(),
    entry<ExchangeResult2Reply>(),
    entry<DepositRequestReply>(),
    entry<DepositRequest>(),
    entry<JackpotTable>(),
    entry<ProfilePhotoRequest>(),
    entry<ProfilePhotoUpload>(),
    entry<AvatarPickerDone>(),
    entry<MakeRoomRequest>(),
    entry<MakeRoomReply>(),
    entry<JoinRoomReply>(),
    entry<MoveRoomNotice>(),
    entry<EnterChannelRequest>(),
    entry<EnterChannelReply>(),
    entry<UserInfoQuery>(),
    entry<UserInfo>(),
    entry<LobbyUserList>(),
    entry<LobbyStatus>(),
    entry<LobbyAddRoom>(),
    entry<LobbyDelRoom>(),
    entry<JoinRoomRequest>(),
    entry<QuickJoinAnyRequest>(),
    entry<QuickJoinRequest>(),
    entry<QuickJoinNoRoom>(),
    entry<RoomDetailRequest>(),
    entry<RoomDetail>(),
    entry<RefillRequest>(),
    entry<UserMoney>(),
    entry<LobbyMoneyList>(),
    entry<SafeInOutReply>(),
    entry<SafeInOutRequest>(),
    entry<ChatRequest>(),
    entry<RoomStartRound>(),
    entry<RoomEndRound>(),
    entry<RoomWaitRound>(),
    entry<HoldemTurn>(),
    entry<HoldemBetRequest>(),
    entry<HoldemBet>(),
    entry<HoldemBetRoundEnd>(),
    entry<HoldemResult>(),
    entry<HoldemDealCard>(),
    entry<HoldemDownCard>(),
    entry<HoldemShowdown>(),
    entry<HoldemOpenHands>(),
    entry<HoldemTableState>(),
    entry<RoomTurnReady>(),
    entry<HoldemShowCardRequest>(),
    entry<HoldemShowCard>(),
    entry<RoomJackpotWin>(),
    entry<HoldemReelEvent>(),
    entry<HoldemRoomStake>(),
    entry<BigTwoStartRound>(),
    entry<BigTwoDealCard>(),
    entry<BigTwoTurnSlot>(),
    entry<BigTwoDownCard>(),
    entry<BigTwoDownCardRequest>(),
    entry<BigTwoChangeBoss>(),
    entry<BigTwoOpenHands>(),
    entry<BigTwoResult>(),
    entry<BigTwoTableState>(),
    entry<BaccaratStartRound>(),
    entry<BaccaratDealCard>(),
    entry<BaccaratRoundResult>(),
    entry<BaccaratDownCard>(),
    entry<BaccaratChangeBoss>(),
    entry<TournamentListRequest>(),
    entry<TournamentList>(),
    entry<TournamentUpdate>(),
    entry<TournamentAction>(),
    entry<TournamentRegister>(),
    entry<TournamentStateQuery>(),
    entry<TournamentStateReply>(),
});

const Entry* find(uint16_t opcode) {
    const auto found = std::find_if(kEntries.begin(), kEntries.end(),
                                    [opcode](const Entry& e) { return e.opcode == opcode; });
    // The pointer refers to the static table and so stays valid for the whole run; null means the
    // opcode has no row.
    return found != kEntries.end() ? &*found : nullptr;
}

std::string opcodeLabel(uint16_t opcode) {
    const char* name = opcodeName(opcode);
    // An unnamed opcode is still identifiable in the trace: 999 without a name gives "opcode 999".
    return name != nullptr ? std::string(name) : "opcode " + std::to_string(opcode);
}

}  // namespace

std::vector<uint16_t> messageLayoutOpcodes() {
    std::vector<uint16_t> opcodes;
    for (const Entry& e : kEntries) {
        opcodes.push_back(e.opcode);
    }
    return opcodes;
}

bool messageRewritesStably(const CPacket& packet) {
    const Entry* known = find(packet.opcode());
    // The null test must come first, since the call goes through the pointer.
    return known == nullptr || known->rewritesStably(packet);
}

bool hasMessageLayout(uint16_t opcode) {
    return find(opcode) != nullptr;
}

std::string describeMessage(const CPacket& packet) {
    std::string text = opcodeLabel(packet.opcode());
    if (const Entry* known = find(packet.opcode())) {
        // The description brings its own leading space, as in " reason=5", so it is joined without
        // a separator; a message without fields adds nothing.
        return text + known->describe(packet);
    }
    // An empty payload leaves the label alone and keeps hexDump from being handed a packet that
    // may have no storage.
    if (packet.writePos() > 0) {
        // Bytes appear in wire order, low byte first for integers: a uint16 of 0x0102 shows as 02
        // 01.
        text += " bytes=" + hexDump(packet.payload(), packet.writePos(), 64);
    }
    return text;
}
