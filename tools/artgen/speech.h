#pragma once
// The spoken voices, from the speech synthesiser (espeak-ng): the words are passed as one
// argument (no shell), the program writes the WAV itself. Its output is deterministic for the
// same words, voice and speed.

#include <filesystem>
#include <string>

namespace artgen {

enum class Speaker { Male, Female };

struct SpeechOptions {
    std::string program = "espeak-ng";  // a path, or a name looked up in PATH
};

// Writes `words` spoken by the speaker to path. Throws std::runtime_error when the program
// cannot be started, fails, or writes no sound.
void speak(const std::string& words, Speaker speaker, const std::filesystem::path& path,
           const SpeechOptions& options);

}  // namespace artgen
