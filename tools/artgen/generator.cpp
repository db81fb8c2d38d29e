/*
 * Turns a parsed manifest into files below an output folder. generateFromFile parses the whole
 * manifest before generate writes anything, so a bad entry leaves the folder untouched. generate
 * then handles the loose files in manifest order and the sheets after them, sending pictures
 * through paint and writePng and sounds through writeSound. Errors leave as exceptions, and files
 * written before one stay on disk.
 */
#include "tools/artgen/generator.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/artgen/painter.h"
#include "tools/artgen/png_writer.h"
#include "tools/artgen/sheet_packer.h"
#include "tools/artgen/sound_synth.h"
#include "tools/artgen/wav_writer.h"

namespace artgen {
namespace {

std::filesystem::path prepare(const std::filesystem::path& outDir, const std::string& name) {
    // operator/ would drop outDir if name began with a slash; checkRelativePath in the parser
    // refuses such names.
    std::filesystem::path path = outDir / name;
    std::filesystem::create_directories(path.parent_path());
    return path;
}

void writeSheet(const Sheet& sheet, const std::filesystem::path& outDir) {
    std::vector<Canvas> pictures;
    std::vector<Size> sizes;
    for (const Item& frame : sheet.frames) {
        pictures.push_back(paint(frame));
        sizes.push_back({pictures.back().width(), pictures.back().height()});
    }
    // packing.frames is read by the same index as pictures and sheet.frames below, so sizes must
    // be filled in frame order.
    const Packing packing = packFrames(sizes);

    Canvas packed(packing.width, packing.height);
    // ordered_json keeps insertion order, so the frames are listed in manifest order rather than
    // sorted by name.
    nlohmann::ordered_json frames = nlohmann::ordered_json::object();
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Placement& p = packing.frames[i];
        packed.blit(pictures[i], p.x, p.y);
        frames[sheet.frames[i].name] = {{"x", p.x}, {"y", p.y}, {"w", p.w}, {"h", p.h}};
    }
    writePng(packed, prepare(outDir, sheet.picturePath()));

    // One frame a line: short enough to read, and a diff shows which frame moved.
    std::string text =
        "{\n \"picture\": " + nlohmann::json(sheet.picture).dump() + ",\n \"frames\": {\n";
    // dump() does the quoting and escaping; the last entry gets no comma, as JSON allows none
    // there.
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        text += "  " + nlohmann::json(it.key()).dump() + ": " + it.value().dump();
        text += std::next(it) == frames.end() ? "\n" : ",\n";
    }
    text += " }\n}\n";
    std::ofstream out(prepare(outDir, sheet.name), std::ios::binary | std::ios::trunc);
    out << text;
    // A file that could not be opened shows up here too, because writing to it leaves the stream
    // failed.
    if (!out)
        throw std::runtime_error("cannot write " + (outDir / sheet.name).string());
}

void writeSound(const Item& item, const std::filesystem::path& path, const SpeechOptions& speech) {
    switch (item.kind) {
        case Kind::Effect:
            writeWav(path, pcmWav(synthesizeEffect(item.label), kEffectSampleRate));
            return;
        case Kind::MaleVoice:
            speak(item.label, Speaker::Male, path, speech);
            return;
        case Kind::FemaleVoice:
            speak(item.label, Speaker::Female, path, speech);
            return;
        default:
            // Kind::Sound ends here: it has no label to synthesise, so the writer gets just the
            // path.
            writeWav(path);
            return;
    }
}

}  // namespace

GenerateCounts generate(const Manifest& manifest, const std::filesystem::path& outDir,
                        const SpeechOptions& speech) {
    GenerateCounts counts;
    for (const Item& item : manifest.files) {
        if (isSoundKind(item.kind)) {
            writeSound(item, prepare(outDir, item.name), speech);
            ++counts.sounds;
        } else {
            writePng(paint(item), prepare(outDir, item.name));
            ++counts.pictures;
        }
    }
    for (const Sheet& sheet : manifest.sheets) {
        writeSheet(sheet, outDir);
        ++counts.sheets;
        counts.frames += static_cast<int>(sheet.frames.size());
    }
    return counts;
}

GenerateCounts generateFromFile(const std::filesystem::path& manifestPath,
                                const std::filesystem::path& outDir, const SpeechOptions& speech) {
    std::ifstream in(manifestPath);
    if (!in)
        throw std::runtime_error("cannot read " + manifestPath.string());
    return generate(parseManifest(in), outDir, speech);
}

}  // namespace artgen
