/*
 * Maps an action code to its sign, sound and voice column through one stateless switch.
 */
#include "tables/holdem/action_look.h"

#include "net/messages/holdem_messages.h"
#include "rules/poker_voice.h"

ActionLook actionLook(int action) {
    switch (action) {
        case kHoldemCheck:
            return {"check", "Sound/GameCheck.wav", kVoiceCheck};
        case kHoldemRaise:
            return {"raise", "Sound/GameRaise.wav", kVoiceRaise};
        case kHoldemCall:
            return {"call", "Sound/Bet.wav", kVoiceCall};
        case kHoldemFold:
            return {"fold", "Sound/GameFold.wav", kVoiceFold};
        case kHoldemAllIn:
            return {"all_in", nullptr, kVoiceAllIn};
        case kHoldemSmallBlind:
            return {"small_blind", nullptr, kVoiceCheck};
        case kHoldemBigBlind:
            return {"big_blind", nullptr, kVoiceCheck};
        case kHoldemPostBlind:
            return {"post_blind", nullptr, kVoiceCheck};
        // An unlisted code still gets a usable column, kVoiceCheck, so only the null sign tells it
        // from a listed one; a null sound does not, since all-in and the blinds have none either.
        default:
            return {nullptr, nullptr, kVoiceCheck};
    }
}
