#pragma once

#include <filesystem>
#include <istream>

#include "tools/artgen/manifest.h"
#include "tools/artgen/speech.h"

namespace artgen {

struct GenerateCounts {
    int pictures = 0;  // loose pictures
    int sheets = 0;
    int frames = 0;  // frames inside the sheets
    int sounds = 0;
};

// Writes every file of the manifest below outDir (folders are created as needed; files already
// there are overwritten, nothing else is touched). Throws ManifestError or std::runtime_error.
GenerateCounts generate(const Manifest& manifest, const std::filesystem::path& outDir,
                        const SpeechOptions& speech = {});

// Reads the manifest file and generates it.
GenerateCounts generateFromFile(const std::filesystem::path& manifestPath,
                                const std::filesystem::path& outDir,
                                const SpeechOptions& speech = {});

}  // namespace artgen
