// The Big Two table's own messages. Each handler reads the whole message, checks it against the
// table (seats in the hand, cards a seat holds, one record per seat, a hand list that fits the
// players), and only then acts: a message that does not fit is dropped whole with a log line and
// the table stays as it was.

#include <algorithm>
#include <array>
#include <cmath>

#include "app/game_main.h"
#include "engine/base/log.h"
#include "net/dropped_message_log.h"
#include "net/messages/bigtwo_messages.h"
#include "net/messages/holdem_messages.h"
#include "net/packet.h"
#include "rules/card.h"
#include "tables/bigtwo/room_bigtwo.h"

namespace {

void dropped(const char* message, const char* why) {
    if (dropped_message_log::admit()) {
        engine::log("CRoom_BigTwo: %s dropped: %s", message, why);
    }
}

// True when no seat appears twice.
template <class Records>
bool oneRecordPerSeat(const Records& records) {
    std::array<bool, CRoom_BigTwo::kSeats> seen{};
    for (const auto& record : records) {
        const auto seat = static_cast<size_t>(record.seat);
        if (seat >= seen.size() || seen[seat]) {
            return false;
        }
        seen[seat] = true;
    }
    return true;
}

// Real card codes (no hidden card), none twice.
bool distinctCards(const std::vector<int>& codes) {
    std::array<bool, kCardCount> seen{};
    for (int code : codes) {
        if (!isCardCode(code) || seen[static_cast<size_t>(code)]) {
            return false;
        }
        seen[static_cast<size_t>(code)] = true;
    }
    return true;
}

// Every code of `played` is in `hand` (each held card used once), a hidden card standing for
// any card.
bool holdsCards(const std::vector<int>& hand, const std::vector<int>& played) {
    std::vector<int> left = hand;
    for (int code : played) {
        auto at = std::find(left.begin(), left.end(), code);
        if (at == left.end()) {
            at = std::find(left.begin(), left.end(), kNoCard);
        }
        if (at == left.end()) {
            return false;
        }
        left.erase(at);
    }
    return true;
}

std::vector<int> toInts(const std::vector<int32_t>& codes) {
    return {codes.begin(), codes.end()};
}

}  // namespace

void CRoom_BigTwo::onTableMessage(CPacket& packet) {
    static constexpr struct {
        uint16_t opcode;
        void (CRoom_BigTwo::*handler)(CPacket&);
    } kRoutes[] = {
        {OP_SC_ROOM_START_ROUND, &CRoom_BigTwo::On_StartRoundMessage},
        {OP_SC_ROOM_DEAL_CARD, &CRoom_BigTwo::On_DealCardMessage},
        {OP_SC_ROOM_TURN_SLOT, &CRoom_BigTwo::On_TurnSlotMessage},
        {OP_SC_ROOM_DOWN_CARD, &CRoom_BigTwo::On_DownCardMessage},
        {OP_SC_ROOM_CHANGE_BOSS, &CRoom_BigTwo::On_ChangeBossMessage},
        {OP_SC_ROOM_OPEN_HANDS, &CRoom_BigTwo::On_OpenHandsMessage},
        {OP_SC_ROOM_RESULT, &CRoom_BigTwo::On_ResultMessage},
        {OP_SC_ROOM_TABLE_STATE, &CRoom_BigTwo::On_TableState},
        {OP_SC_ROOM_JACKPOT_WIN, &CRoom_BigTwo::On_JackpotWin},
    };
    if (packet.opcode() == OP_SC_ROOM_END_ROUND) {
        if (BigTwoEndRound::read(packet)) {
            On_EndRound();
        }
        return;
    }
    if (packet.opcode() == OP_SC_ROOM_WAIT_ROUND) {
        On_WaitRound();
        return;
    }
    for (const auto& route : kRoutes) {
        if (route.opcode == packet.opcode()) {
            (this->*route.handler)(packet);
            return;
        }
    }
}

// uint8 status (not 0: ignored), int32 game number, int32 boss seat, int64 (not used), int32
// event count, int32 event target, int64 (not used), then (int32 seat, int64 money) to the end
void CRoom_BigTwo::On_StartRoundMessage(CPacket& packet) {
    const std::optional<BigTwoStartRound> start = BigTwoStartRound::read(packet);
    if (!start || start->status != 0) {
        return;
    }
    if (!oneRecordPerSeat(start->seats)) {
        dropped("round start", "a seat twice");
        return;
    }
    gameNumber_ = start->gameNumber;
    for (const BigTwoRoundSeat& entry : start->seats) {
        SetPlayerMoney(entry.seat, entry.money);
        setInRound(entry.seat, true);
    }
    SetBoss(start->bossSeat);
    On_StartRound();
    eventRound_ = start->eventCount >= start->eventTarget;
}

// int32 game number, then (int32 seat, 13 x int32 card codes) to the end
void CRoom_BigTwo::On_DealCardMessage(CPacket& packet) {
    const std::optional<BigTwoDealCard> deal = BigTwoDealCard::read(packet);
    if (!deal) {
        return;
    }
    // One hand for every seat in the hand, no more, no less; the player's own cards face up.
    int playing = 0;
    for (int seat = 0; seat < kSeats; ++seat) {
        playing += isInRound(seat) ? 1 : 0;
    }
    if (!oneRecordPerSeat(deal->hands) || static_cast<int>(deal->hands.size()) != playing) {
        dropped("deal", "the hands do not match the seats in the hand");
        return;
    }
    std::vector<int> faceUp;
    for (const BigTwoDealtHand& hand : deal->hands) {
        if (!isInRound(hand.seat)) {
            dropped("deal", "a hand for a seat not in the hand");
            return;
        }
        for (int32_t code : hand.cards) {
            if (code != kNoCard) {
                faceUp.push_back(code);
            } else if (isLocalSeat(hand.seat)) {
                dropped("deal", "the player's own card hidden");
                return;
            }
        }
    }
    if (!distinctCards(faceUp)) {
        dropped("deal", "a card dealt twice");
        return;
    }
    gameNumber_ = deal->gameNumber;
    for (const BigTwoDealtHand& hand : deal->hands) {
        handCards_[hand.seat].assign(hand.cards.begin(), hand.cards.end());
    }
    On_DealCard();
}

// int32 game number, int32 (not used), int32 seat
void CRoom_BigTwo::On_TurnSlotMessage(CPacket& packet) {
    const std::optional<BigTwoTurnSlot> turn = BigTwoTurnSlot::read(packet);
    if (!turn) {
        return;
    }
    gameNumber_ = turn->gameNumber;
    SetTurnSlot(turn->seat, kTurnSeconds);
}

// int32 game number, int32 seat, int32 count (0: a pass), count x int32 card codes
void CRoom_BigTwo::On_DownCardMessage(CPacket& packet) {
    const std::optional<BigTwoDownCard> down = BigTwoDownCard::read(packet);
    if (!down) {
        return;
    }
    const int seat = down->seat;
    const std::vector<int> played = toInts(down->cards);
    if (!isInRound(seat)) {
        dropped("play", "the seat is not in the hand");
        return;
    }
    if (!distinctCards(played) || !holdsCards(handCards_[seat], played)) {
        dropped("play", "a card the seat does not hold");
        return;
    }
    if (!played.empty() && evaluateBigTwoPlay(played).jokbo < 0) {
        dropped("play", "no combination");
        return;
    }
    gameNumber_ = down->gameNumber;
    downCards_[seat] = played;
    On_DownCard(seat);
}

// int32 game number, int32 new boss seat
void CRoom_BigTwo::On_ChangeBossMessage(CPacket& packet) {
    const std::optional<BigTwoChangeBoss> change = BigTwoChangeBoss::read(packet);
    if (!change) {
        return;
    }
    gameNumber_ = change->gameNumber;
    SetBoss(change->bossSeat);
    On_ChangeBoss();
}

// int32 game number, then (int32 seat, int32 count, count x int32 card codes) to the end
void CRoom_BigTwo::On_OpenHandsMessage(CPacket& packet) {
    const std::optional<BigTwoOpenHands> open = BigTwoOpenHands::read(packet);
    if (!open) {
        return;
    }
    if (!oneRecordPerSeat(open->hands)) {
        dropped("open hands", "a seat twice");
        return;
    }
    for (const BigTwoSeatCards& hand : open->hands) {
        const std::vector<int> codes = toInts(hand.cards);
        if (!isInRound(hand.seat) || codes.size() != handCards_[hand.seat].size() ||
            !distinctCards(codes) || !holdsCards(handCards_[hand.seat], codes)) {
            dropped("open hands", "a hand that is not the seat's cards");
            return;
        }
    }
    gameNumber_ = open->gameNumber;
    for (const BigTwoSeatCards& hand : open->hands) {
        handCards_[hand.seat].assign(hand.cards.begin(), hand.cards.end());
    }
    On_ShowDown();
}

// int32 game number, int32 next boss; the winner: int32 seat, string nickname, int64 money,
// int64 amount won, int64 (not used); then (int32 seat, string nickname, int64 money, int64
// amount lost) to the end
void CRoom_BigTwo::On_ResultMessage(CPacket& packet) {
    const std::optional<BigTwoResult> result = BigTwoResult::read(packet);
    if (!result) {
        return;
    }
    std::vector<_T_GAME_RESULT_INFO> lines;
    lines.push_back({result->winnerSeat, true, result->winnerNickname, result->winnerMoney,
                     result->winnerAmount});
    for (const BigTwoResultLoser& loser : result->losers) {
        lines.push_back({loser.seat, false, loser.nickname, loser.money, loser.amount});
    }
    struct SeatOf {
        int seat;
    };
    std::vector<SeatOf> seats;
    seats.reserve(lines.size());
    for (const auto& line : lines) {
        seats.push_back({line.slot});
    }
    if (!oneRecordPerSeat(seats)) {
        dropped("result", "a seat twice");
        return;
    }
    gameNumber_ = result->gameNumber;
    results_ = std::move(lines);
    for (const _T_GAME_RESULT_INFO& line : results_) {
        if (isInRound(line.slot)) {
            editableSeatRecord(line.slot)->money = line.money;
        }
    }
    SetBoss(result->nextBossSeat);
    On_Result();
}

// uint32 user id, string nickname, int64 prize, int64 money
void CRoom_BigTwo::On_JackpotWin(CPacket& packet) {
    const std::optional<RoomJackpotWin> win = RoomJackpotWin::read(packet);
    if (!win) {
        return;
    }
    if (g_GameMain != nullptr && win->userId == g_GameMain->My_Infomation.userId) {
        if (g_GameMain->m_Channel == 0) {
            g_GameMain->My_Infomation.silver = win->money;
        } else if (g_GameMain->m_Channel == 1) {
            g_GameMain->My_Infomation.money = win->money;
        }
    }
    const int seat = getUserSlotIndex(win->userId);
    if (seat >= 0) {
        SetPlayerMoney(seat, win->money);
    }
}

// int32 N, int32 turn seat, int32 event count, int32 event target, int64 (not used), N x (int32
// seat, int32 H, H x int32 hand cards, int32 D, D x int32 played cards), float32 time value,
// int32 state (77 dealing, 79 turns, 84 hands open); 79: int32 seat, int32 (not used); 84:
// (int32 seat, int32 count, count x int32 codes) to the end
void CRoom_BigTwo::On_TableState(CPacket& packet) {
    const std::optional<BigTwoTableState> state = BigTwoTableState::read(packet);
    if (!state) {
        return;
    }
    if (!oneRecordPerSeat(state->players)) {
        dropped("table state", "a seat twice");
        return;
    }
    std::vector<const BigTwoStatePlayer*> players;
    std::vector<int> faceUp;
    for (const BigTwoStatePlayer& player : state->players) {
        // A seat has thirteen card images: a record that needs more is skipped.
        if (player.hand.size() + player.played.size() > static_cast<size_t>(kHandSize)) {
            dropped("table state record", "more cards than a seat holds");
            continue;
        }
        if (state->state == OP_SC_ROOM_DEAL_CARD &&
            (player.hand.size() != static_cast<size_t>(kHandSize) || !player.played.empty())) {
            dropped("table state", "a deal under way with a hand that is not thirteen cards");
            return;
        }
        for (const auto* list : {&player.hand, &player.played}) {
            for (int32_t code : *list) {
                if (code != kNoCard) {
                    faceUp.push_back(code);
                }
            }
        }
        players.push_back(&player);
    }
    if (!distinctCards(faceUp)) {
        dropped("table state", "a card twice");
        return;
    }
    if (state->state == OP_SC_ROOM_OPEN_HANDS) {
        if (!oneRecordPerSeat(state->openHands)) {
            dropped("table state", "an open hand twice");
            return;
        }
        for (const BigTwoSeatCards& open : state->openHands) {
            const auto holder =
                std::find_if(players.begin(), players.end(),
                             [&](const BigTwoStatePlayer* p) { return p->seat == open.seat; });
            if (holder == players.end() || open.cards.size() != (*holder)->hand.size() ||
                !distinctCards(toInts(open.cards))) {
                dropped("table state", "an open hand that is not the seat's cards");
                return;
            }
        }
    }

    Reset_Board();
    turnSlot_ = state->turnSeat;
    eventRound_ = state->eventCount >= state->eventTarget;
    for (const BigTwoStatePlayer* player : players) {
        const int seat = player->seat;
        setInRound(seat, true);
        handCards_[seat].assign(player->hand.begin(), player->hand.end());
        downCards_[seat].assign(player->played.begin(), player->played.end());
        const BigTwoSeatWidgets& w = seatWidgets_[seat];
        w.m_Cover->setVisible(false);
        w.m_Count->setString(std::to_string(handCards_[seat].size()));
        w.m_Count->setVisible(true);
    }
    // Raw float bytes from the wire: only a time a deal or a turn can have counts.
    const float raw = state->timeValue;
    turnTime_ = std::isfinite(raw) ? raw : 0.0f;

    if (state->state == OP_SC_ROOM_DEAL_CARD) {
        if (localPlaying()) {
            m_SortSlider->setVisible(true);
        }
        Set_DealCard();
        return;
    }
    for (const BigTwoStatePlayer* player : players) {
        const int seat = player->seat;
        const size_t held = handCards_[seat].size();
        for (size_t i = 0; i < held; ++i) {
            auto& image = cardPool_[seat][i];
            handViews_[seat].push_back(image);
            placeCard(*image, seat, getCardHandPos(seat, static_cast<int>(i)), handCards_[seat][i]);
            image->setEnabled(isLocalSeat(seat));
        }
        for (size_t j = 0; j < downCards_[seat].size(); ++j) {
            auto& image = cardPool_[seat][held + j];
            downViews_[seat].push_back(image);
            placeCard(*image, seat, getCardDownPos(seat, static_cast<int>(j)), downCards_[seat][j]);
        }
    }
    if (localPlaying()) {
        m_SortSlider->setVisible(true);
    }
    if (state->state == OP_SC_ROOM_TURN_SLOT) {
        SetTurnSlot(state->stateSeat, std::clamp(turnTime_, 0.0f, kTurnSeconds));
    } else if (state->state == OP_SC_ROOM_OPEN_HANDS) {
        for (const BigTwoSeatCards& open : state->openHands) {
            handCards_[open.seat].assign(open.cards.begin(), open.cards.end());
        }
        On_ShowDown();
    }
}
