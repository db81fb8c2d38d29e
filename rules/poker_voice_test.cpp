#include "rules/poker_voice.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Every table scene builds the table in its constructor; repeated builds add nothing.
TEST(PokerVoice, FilledOnceWithSevenEntriesPerRow) {
    Make_PokerID_List();
    Make_PokerID_List();
    Make_PokerID_List();
    ASSERT_EQ(g_PokerVoice[0].size(), 7u);
    ASSERT_EQ(g_PokerVoice[1].size(), 7u);
    const char* male[] = {"check", "raise", "call", "fold", "allin", "pass", "play"};
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(std::string(GetPokerVoiceID(0, column)),
                  std::string("Sound/man/m_") + male[column] + ".wav");
        EXPECT_EQ(std::string(GetPokerVoiceID(1, column)),
                  std::string("Sound/woman/w_") + male[column] + ".wav");
        // The entries are the stored texts themselves.
        EXPECT_EQ(GetPokerVoiceID(1, column), g_PokerVoice[1][column]);
    }
    EXPECT_STREQ(GetPokerVoiceID(1, kVoiceAllIn), "Sound/woman/w_allin.wav");
    EXPECT_STREQ(GetPokerVoiceID(0, kVoicePass), "Sound/man/m_pass.wav");
}

// The voice set comes from the server's seat record: an unknown set speaks with the male voice,
// an unknown column says nothing.
TEST(PokerVoice, OutOfRangeRowsUseTheMaleVoiceAndColumnsGiveNothing) {
    Make_PokerID_List();
    for (int row : {INT_MIN, -1, 2, 255, INT_MAX}) {
        EXPECT_STREQ(GetPokerVoiceID(row, kVoicePlay), "Sound/man/m_play.wav") << row;
    }
    for (int column : {INT_MIN, -1, 7, 255, INT_MAX}) {
        EXPECT_STREQ(GetPokerVoiceID(0, column), "") << column;
        EXPECT_STREQ(GetPokerVoiceID(1, column), "") << column;
    }
}

}  // namespace
