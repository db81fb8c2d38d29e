// pelora-artgen [--speech PROGRAM] MANIFEST OUTDIR: writes the placeholder pictures, sheets and
// sounds that the manifest lists below OUTDIR; the spoken voices come from PROGRAM (espeak-ng
// by default, looked up in PATH). Exits 1, naming the manifest line, when the manifest is
// unusable or a sound cannot be made.

#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/artgen/generator.h"

int main(int argc, char** argv) {
    artgen::SpeechOptions speech;
    int first = 1;
    if (argc >= 3 && std::strcmp(argv[1], "--speech") == 0) {
        speech.program = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: %s [--speech PROGRAM] MANIFEST OUTDIR\n", argv[0]);
        return 2;
    }
    try {
        const artgen::GenerateCounts n =
            artgen::generateFromFile(argv[first], argv[first + 1], speech);
        std::printf("pelora-artgen: %d pictures, %d sheets (%d frames), %d sounds\n", n.pictures,
                    n.sheets, n.frames, n.sounds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelora-artgen: %s: %s\n", argv[first], e.what());
        return 1;
    }
}
