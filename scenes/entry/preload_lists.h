/*
 * Holds the preload names as compile-time arrays of string literals, which live for the whole run,
 * so a view of one stays valid however long an asynchronous load takes. Each sheet has a picture
 * with the same path and base name, such as "Room/Cards/cards.plist" and "Room/Cards/cards.png",
 * so a new sheet needs its picture listed too. The array sizes are written out: one name too many
 * does not compile, but one too few compiles and leaves an empty name at the end. Change the size
 * together with the list, above all for the pictures, whose last entry has a special role.
 */
#pragma once
// What the loading screen preloads, in the order it asks for it: the tables' pictures (the last
// one's arrival opens the connection), their sprite sheets and their sound effects. The tables
// play the sounds by the same names.

#include <array>
#include <string_view>

namespace preload {

// Loaded asynchronously into the texture cache, in this order; the last one completes last.
inline constexpr std::array<std::string_view, 62> kPictures = {
    "Common/Jackpot/Plist_Jackpot.png",
    "Lobby/Holdem/room_bg.png",
    "Lobby/Holdem/tableroom_01.png",
    "Lobby/Holdem/tableroom_02.png",
    "Lobby/Holdem/tableroom_03.png",
    "Lobby/Holdem/tableroom_a.png",
    "Room/Cards/cards.png",
    "Room/Card_BigTwo/Card_BigTwo.png",
    "Room/Holdem/allin_0.png",
    "Room/Holdem/allin_btn_00.png",
    "Room/Holdem/allin_btn_01.png",
    "Room/Holdem/batting.png",
    "Room/Holdem/batting_chip_01.png",
    "Room/Holdem/batting_chip_02.png",
    "Room/Holdem/batting_chip_03.png",
    "Room/Holdem/batting_chip_04.png",
    "Room/Holdem/batting_chip_05.png",
    "Room/Holdem/betting_btn_00.png",
    "Room/Holdem/betting_btn_01.png",
    "Room/Holdem/call_0.png",
    "Room/Holdem/call_btn_00.png",
    "Room/Holdem/call_btn_01.png",
    "Room/Holdem/call_btn_02.png",
    "Room/Holdem/callany_btn_00.png",
    "Room/Holdem/callany_btn_02.png",
    "Room/Holdem/check_0.png",
    "Room/Holdem/check_btn_00.png",
    "Room/Holdem/check_btn_01.png",
    "Room/Holdem/check_btn_02.png",
    "Room/Holdem/checkfold_btn_00.png",
    "Room/Holdem/checkfold_btn_02.png",
    "Room/Holdem/dealer.png",
    "Room/Holdem/fold_0.png",
    "Room/Holdem/fold_btn_01.png",
    "Room/Holdem/g_room_bg.png",
    "Room/Holdem/goout_btn_00.png",
    "Room/Holdem/goout_btn_01.png",
    "Room/Holdem/m_btn_00.png",
    "Room/Holdem/m_btn_01.png",
    "Room/Holdem/p_btn_00.png",
    "Room/Holdem/p_btn_01.png",
    "Room/Holdem/raise.png",
    "Room/Holdem/raise_0.png",
    "Room/Holdem/raise_betting_btn_00.png",
    "Room/Holdem/raise_betting_btn_01.png",
    "Room/Holdem/raise_btn_01.png",
    "Room/Holdem/raise_ui.png",
    "Room/Holdem/raise_ui_00_ex.png",
    "Room/Holdem/raise_ui_01_ex.png",
    "Room/Holdem/raise_ui_02_ex.png",
    "Room/Holdem/table_batting.png",
    "Room/Holdem/timer.png",
    "Room/Holdem/win_00.png",
    "Room/Holdem/win_01.png",
    "Room/Holdem/Ani_AllIn/Plist_AllInAni.png",
    "Room/Holdem/Ani_Event/Plist_AniEvent.png",
    "Room/Holdem/Ani_Jackpot/Plist_AniJackpot.png",
    "Room/Holdem/Ani_Showdown/Plist_Showdown.png",
    "Room/Holdem/Ani_Win/Plist_AniWin.png",
    "Room/Holdem/PrizeMoney/Plist_PrizeNum.png",
    "Room/BigTwo/Ani_Win/Plist_ResultEffect.png",
    "Common/Avatar2/Plist_Avatar2.png",
};

// Added to the sprite-frame cache once the last picture has arrived, in this order.
inline constexpr std::array<std::string_view, 11> kSheets = {
    "Room/Holdem/Ani_Event/Plist_AniEvent.plist",
    "Room/Holdem/Ani_AllIn/Plist_AllInAni.plist",
    "Room/Holdem/Ani_Jackpot/Plist_AniJackpot.plist",
    "Room/Holdem/Ani_Showdown/Plist_Showdown.plist",
    "Room/Holdem/Ani_Win/Plist_AniWin.plist",
    "Room/Holdem/PrizeMoney/Plist_PrizeNum.plist",
    "Room/BigTwo/Ani_Win/Plist_ResultEffect.plist",
    "Common/Jackpot/Plist_Jackpot.plist",
    "Common/Avatar2/Plist_Avatar2.plist",
    "Room/Card_BigTwo/Card_BigTwo.plist",
    "Room/Cards/cards.plist",
};

// Sound effects of the tables.
inline constexpr std::array<std::string_view, 21> kGeneralSounds = {
    "Sound/DealHoleCard.wav",
    "Sound/DealCommunityCard.wav",
    "Sound/Bet.wav",
    "Sound/FinalTableStart.wav",
    "Sound/FinalTableEnd.wav",
    "Sound/GameCheck.wav",
    "Sound/GameFold.wav",
    "Sound/GameRaise.wav",
    "Sound/MegaSpin_First_Win.wav",
    "Sound/MegaSpin_Second_HighWin.wav",
    "Sound/Sweep.wav",
    "Sound/win_high.wav",
    "Sound/cancel_sel.wav",
    "Sound/gamelose.wav",
    "Sound/myturn.wav",
    "Sound/sel_card.wav",
    "Sound/down_card.wav",
    "Sound/coin_drop_c.wav",
    "Sound/slotsound.wav",
    "Sound/slotwin.wav",
    "Sound/slotlose.wav",
};

// Spoken table actions in the man's voice. Each name here has a counterpart in the woman's list,
// with the folder and the prefix changed: "Sound/man/m_call.wav" goes with
// "Sound/woman/w_call.wav". An action added to one list needs its partner in the other to keep the
// two voices matched.
inline constexpr std::array<std::string_view, 7> kManVoiceSounds = {
    "Sound/man/m_allin.wav", "Sound/man/m_call.wav",  "Sound/man/m_check.wav",
    "Sound/man/m_fold.wav",  "Sound/man/m_raise.wav", "Sound/man/m_pass.wav",
    "Sound/man/m_play.wav",
};

// The same seven actions as the man's list, plus four announcements: blind increase, break time,
// final table and straddle. Those four have no "w_" prefix and no counterpart in the man's voice,
// so the two lists differ in length and order and cannot be paired by index.
inline constexpr std::array<std::string_view, 11> kWomanVoiceSounds = {
    "Sound/woman/Blindup.wav", "Sound/woman/BreakTime.wav", "Sound/woman/FinalTable.wav",
    "Sound/woman/w_allin.wav", "Sound/woman/w_call.wav",    "Sound/woman/w_check.wav",
    "Sound/woman/w_fold.wav",  "Sound/woman/w_raise.wav",   "Sound/woman/VoiceStraddle.wav",
    "Sound/woman/w_pass.wav",  "Sound/woman/w_play.wav",
};

}  // namespace preload
