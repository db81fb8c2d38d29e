// pelora-artgen MANIFEST OUTDIR: writes the placeholder pictures, sheets and sounds that the
// manifest lists below OUTDIR. Exits 1, naming the manifest line, when the manifest is unusable.

#include <cstdio>
#include <exception>

#include "tools/artgen/generator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MANIFEST OUTDIR\n", argv[0]);
        return 2;
    }
    try {
        const artgen::GenerateCounts n = artgen::generateFromFile(argv[1], argv[2]);
        std::printf("pelora-artgen: %d pictures, %d sheets (%d frames), %d sounds\n", n.pictures,
                    n.sheets, n.frames, n.sounds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelora-artgen: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
