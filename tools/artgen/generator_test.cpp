/*
 * Runs the generator on the real manifest and checks the files it leaves: presence, picture sizes,
 * sheet layout, the look of cards and digits, WAV headers, loudness, pitch, and equality of two
 * runs. GeneratedArt does the costly generation once in SetUpTestSuite, and its tests then read
 * the shared folders without changing them. Pictures go through decodePng, with frameCrop cutting
 * out the sheet frames that allFrames found, while sounds are read as raw WAV bytes. ArtgenProgram
 * instead starts the built executable in a fresh folder for each test and judges it by exit status
 * and by the files left behind.
 */
#include "tools/artgen/generator.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tools/artgen/painter.h"

namespace artgen {
namespace {

namespace fs = std::filesystem;

// Pixels lie row by row from the top, four bytes each in the order red, green, blue, alpha, with
// no padding between rows.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // With width 10, the pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. There is no bounds
    // check, so the caller must keep x and y inside the picture.
    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Decodes the whole file with libpng, so a bad chunk or a truncated stream fails here.
bool decodePng(const fs::path& path, Decoded& out) {
    png_image image{};
    // libpng refuses an image struct whose version is not set, and expects the other fields to
    // start as zero.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The header read above filled in the file's own format. Replacing it here asks for 8-bit
    // RGBA, and it must happen before PNG_IMAGE_SIZE, which works out the buffer size from the
    // format.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without gaps, which is the layout Decoded::at counts on.
    const bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

std::string readFile(const fs::path& path) {
    // A file that cannot be opened gives an empty string instead of an error, so the callers
    // notice it through a failed JSON parse or a size check.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Manifest loadManifest() {
    // The path is a macro set at compile time. If it cannot be opened, the result is an empty
    // manifest, and EveryNameTheClientLoadsIsThere then fails on the files it names itself.
    std::ifstream in(PELORA_ART_MANIFEST);
    return parseManifest(in);
}

// Every frame of every sheet, by frame name: the sheet's picture path and the frame's place.
struct FrameRef {
    // Holds the name of the sheet's .plist as allFrames fills it, so a test that needs the pixels
    // must look up the Sheet by this name and ask it for picturePath().
    std::string picture;
    int x, y, w, h;
};

// The real manifest generated twice into fresh folders, once for the whole suite.
class GeneratedArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pelora-artgen-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // The manifest must be loaded before the two runs. The tests look at "a"; "b" exists to be
        // compared with it byte for byte.
        manifest_ = loadManifest();
        generate(manifest_, root_ / "a", speech());
        generate(manifest_, root_ / "b", speech());
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    static fs::path out(const std::string& name) { return root_ / "a" / name; }

    // Reads the places back from the written sheets, not from the packer, so the tests see what a
    // client would. Frame names are unique within one sheet, but the parser allows the same name
    // in two; the later sheet would then win here. A missing key makes at() throw, which fails the
    // test.
    static std::map<std::string, FrameRef> allFrames() {
        std::map<std::string, FrameRef> frames;
        for (const Sheet& sheet : manifest_.sheets) {
            const auto doc = nlohmann::json::parse(readFile(out(sheet.name)));
            for (const auto& [name, f] : doc.at("frames").items())
                frames[name] = {sheet.name, f.at("x"), f.at("y"), f.at("w"), f.at("h")};
        }
        return frames;
    }

    static Decoded frameCrop(const std::string& sheetPicture, const FrameRef& f) {
        static std::map<std::string, Decoded> decoded;  // each sheet picture decoded once
        // try_emplace inserts a blank picture and reports it as fresh, so the decode happens on
        // the first request for a sheet and later frames reuse it. References into a std::map stay
        // valid as more sheets are added.
        auto [it, fresh] = decoded.try_emplace(sheetPicture);
        if (fresh) {
            EXPECT_TRUE(decodePng(out(sheetPicture), it->second)) << sheetPicture;
        }
        const Decoded& whole = it->second;
        Decoded crop;
        crop.width = f.w;
        crop.height = f.h;
        // Rows on the outside keep the crop in the same row-major order as Decoded, so two crops
        // can be compared as plain vectors. The frame must lie inside the sheet picture, as at()
        // does not check.
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                const Rgba c = whole.at(f.x + x, f.y + y);
                crop.rgba.insert(crop.rgba.end(), {c.r, c.g, c.b, c.a});
            }
        return crop;
    }

    static SpeechOptions speech() { return SpeechOptions{PELORA_SPEECH_PROGRAM}; }

    // Static because SetUpTestSuite runs once without a test object, while gtest builds a new
    // fixture object for each test.
    static inline fs::path root_;
    static inline Manifest manifest_;
};

TEST_F(GeneratedArt, EveryManifestEntryProducedAFile) {
    // outputs() covers loose files, sheets and sheet pictures, so a sheet whose picture was not
    // written fails here as well.
    for (const std::string& name : manifest_.outputs()) {
        EXPECT_TRUE(fs::is_regular_file(out(name))) << name;
        EXPECT_GT(fs::file_size(out(name)), 0u) << name;
    }
}

// The names the client loads: the loading scene's pictures, sheets and sounds, the pictures the
// screens load as files, and the sprite frames they ask the cache for.
TEST_F(GeneratedArt, EveryNameTheClientLoadsIsThere) {
    // These names are spelled out rather than taken from the manifest, so an entry dropped or
    // renamed there fails here, which the test above could not notice.
    const std::vector<std::string> files = {
        "Common/Jackpot/Plist_Jackpot.png", "Lobby/Holdem/room_bg.png",
        "Lobby/Holdem/tableroom_01.png", "Lobby/Holdem/tableroom_02.png",
        "Lobby/Holdem/tableroom_03.png", "Lobby/Holdem/tableroom_a.png", "Room/Cards/cards.png",
        "Room/Card_BigTwo/Card_BigTwo.png", "Room/Holdem/allin_0.png",
        "Room/Holdem/allin_btn_00.png", "Room/Holdem/allin_btn_01.png", "Room/Holdem/batting.png",
        "Room/Holdem/batting_chip_01.png", "Room/Holdem/batting_chip_02.png",
        "Room/Holdem/batting_chip_03.png", "Room/Holdem/batting_chip_04.png",
        "Room/Holdem/batting_chip_05.png", "Room/Holdem/betting_btn_00.png",
        "Room/Holdem/betting_btn_01.png", "Room/Holdem/call_0.png", "Room/Holdem/call_btn_00.png",
        "Room/Holdem/call_btn_01.png", "Room/Holdem/call_btn_02.png",
        "Room/Holdem/callany_btn_00.png", "Room/Holdem/callany_btn_02.png",
        "Room/Holdem/check_0.png", "Room/Holdem/check_btn_00.png", "Room/Holdem/check_btn_01.png",
        "Room/Holdem/check_btn_02.png", "Room/Holdem/checkfold_btn_00.png",
        "Room/Holdem/checkfold_btn_02.png", "Room/Holdem/dealer.png", "Room/Holdem/fold_0.png",
        "Room/Holdem/fold_btn_01.png", "Room/Holdem/g_room_bg.png", "Room/Holdem/goout_btn_00.png",
        "Room/Holdem/goout_btn_01.png", "Room/Holdem/m_btn_00.png", "Room/Holdem/m_btn_01.png",
        "Room/Holdem/p_btn_00.png", "Room/Holdem/p_btn_01.png", "Room/Holdem/raise.png",
        "Room/Holdem/raise_0.png", "Room/Holdem/raise_betting_btn_00.png",
        "Room/Holdem/raise_betting_btn_01.png", "Room/Holdem/raise_btn_01.png",
        "Room/Holdem/raise_ui.png", "Room/Holdem/raise_ui_00_ex.png",
        "Room/Holdem/raise_ui_01_ex.png", "Room/Holdem/raise_ui_02_ex.png",
        "Room/Holdem/table_batting.png", "Room/Holdem/timer.png", "Room/Holdem/win_00.png",
        "Room/Holdem/win_01.png", "Room/Holdem/Ani_AllIn/Plist_AllInAni.png",
        "Room/Holdem/Ani_Event/Plist_AniEvent.png", "Room/Holdem/Ani_Jackpot/Plist_AniJackpot.png",
        "Room/Holdem/Ani_Showdown/Plist_Showdown.png", "Room/Holdem/Ani_Win/Plist_AniWin.png",
        "Room/Holdem/PrizeMoney/Plist_PrizeNum.png", "Room/BigTwo/Ani_Win/Plist_ResultEffect.png",
        "Common/Avatar2/Plist_Avatar2.png",
        // sheets
        "Room/Holdem/Ani_Event/Plist_AniEvent.plist", "Room/Holdem/Ani_AllIn/Plist_AllInAni.plist",
        "Room/Holdem/Ani_Jackpot/Plist_AniJackpot.plist",
        "Room/Holdem/Ani_Showdown/Plist_Showdown.plist", "Room/Holdem/Ani_Win/Plist_AniWin.plist",
        "Room/Holdem/PrizeMoney/Plist_PrizeNum.plist",
        "Room/BigTwo/Ani_Win/Plist_ResultEffect.plist", "Common/Jackpot/Plist_Jackpot.plist",
        "Common/Avatar2/Plist_Avatar2.plist", "Room/Card_BigTwo/Card_BigTwo.plist",
        "Room/Cards/cards.plist",
        // pictures loaded as files by the screens
        "Lobby/Holdem/avatar_00.png", "Lobby/Holdem/pw_play_btn_00.png",
        "Lobby/Holdem/pw_play_btn_01.png", "Room/BigTwo/card_01.png", "Room/BigTwo/card_02.png",
        "Room/BigTwo/my_timer_01.png", "Room/BigTwo/you_timer_01.png",
        "Room/Holdem/SlotMachine/slot_5000.png", "Room/Holdem/SlotMachine/slot_10000.png",
        "Room/Holdem/SlotMachine/slot_20000.png", "Room/Holdem/SlotMachine/slot_40000.png",
        "Room/Holdem/SlotMachine/slot_80000.png",
        // sounds
        "Sound/DealHoleCard.wav", "Sound/DealCommunityCard.wav", "Sound/Bet.wav",
        "Sound/FinalTableStart.wav", "Sound/FinalTableEnd.wav", "Sound/GameCheck.wav",
        "Sound/GameFold.wav", "Sound/GameRaise.wav", "Sound/MegaSpin_First_Win.wav",
        "Sound/MegaSpin_Second_HighWin.wav", "Sound/Sweep.wav", "Sound/win_high.wav",
        "Sound/cancel_sel.wav", "Sound/gamelose.wav", "Sound/myturn.wav", "Sound/sel_card.wav",
        "Sound/down_card.wav", "Sound/coin_drop_c.wav", "Sound/slotsound.wav", "Sound/slotwin.wav",
        "Sound/slotlose.wav", "Sound/man/m_allin.wav", "Sound/man/m_call.wav",
        "Sound/man/m_check.wav", "Sound/man/m_fold.wav", "Sound/man/m_raise.wav",
        "Sound/man/m_pass.wav", "Sound/man/m_play.wav", "Sound/woman/Blindup.wav",
        "Sound/woman/BreakTime.wav", "Sound/woman/FinalTable.wav", "Sound/woman/w_allin.wav",
        "Sound/woman/w_call.wav", "Sound/woman/w_check.wav", "Sound/woman/w_fold.wav",
        "Sound/woman/w_raise.wav", "Sound/woman/VoiceStraddle.wav", "Sound/woman/w_pass.wav",
        "Sound/woman/w_play.wav"};
    for (const std::string& name : files) EXPECT_TRUE(fs::is_regular_file(out(name))) << name;

    // Frames, each in the sheet the client has loaded it from.
    std::vector<std::pair<std::string, std::string>> frames;  // frame, sheet
    // Adds one pair for each number, with both ends included: "Room/Cards/s_%02d.png" from 1 to 53
    // gives s_01.png up to s_53.png. The format must hold exactly one int conversion.
    auto range = [&](const char* format, int first, int last, const char* sheet) {
        for (int n = first; n <= last; ++n) {
            char name[96];
            std::snprintf(name, sizeof name, format, n);
            frames.emplace_back(name, sheet);
        }
    };
    range("Room/Cards/s_%02d.png", 1, 53, "Room/Cards/cards.plist");
    range("Room/Card_BigTwo/s_%02d.png", 1, 53, "Room/Card_BigTwo/Card_BigTwo.plist");
    range("Common/Avatar2/Vedad_avatar_%02d.png", 1, 16, "Common/Avatar2/Plist_Avatar2.plist");
    range("Common/Jackpot/jackpot_%d.png", 0, 9, "Common/Jackpot/Plist_Jackpot.plist");
    range("Room/Holdem/PrizeMoney/event_ani_%d.png", 0, 9,
          "Room/Holdem/PrizeMoney/Plist_PrizeNum.plist");
    frames.emplace_back("Room/Holdem/Ani_Event/event_ani_14.png",
                        "Room/Holdem/Ani_Event/Plist_AniEvent.plist");

    const std::map<std::string, FrameRef> all = allFrames();
    for (const auto& [frame, sheet] : frames) {
        const auto it = all.find(frame);
        // ASSERT, not EXPECT, because the next line dereferences the iterator.
        ASSERT_NE(it, all.end()) << frame;
        EXPECT_EQ(it->second.picture, sheet) << frame;
    }
}

TEST_F(GeneratedArt, PicturesDecodeAtTheirSize) {
    for (const Item& item : manifest_.files) {
        if (isSoundKind(item.kind))
            continue;
        Decoded png;
        ASSERT_TRUE(decodePng(out(item.name), png)) << item.name;
        // The expected size comes from pictureSize, so this checks that painting and encoding kept
        // to the size the painter announces for the item.
        const Size want = pictureSize(item);
        EXPECT_EQ(png.width, want.w) << item.name;
        EXPECT_EQ(png.height, want.h) << item.name;
    }
}

TEST_F(GeneratedArt, SheetFramesLieInsideTheirPictureAndDoNotOverlap) {
    for (const Sheet& sheet : manifest_.sheets) {
        const auto doc = nlohmann::json::parse(readFile(out(sheet.name)));
        // Ties the JSON to the manifest first: the picture decoded below is then also the one a
        // client finds through the sheet.
        ASSERT_EQ(doc.at("picture"), sheet.picture) << sheet.name;
        Decoded picture;
        ASSERT_TRUE(decodePng(out(sheet.picturePath()), picture)) << sheet.name;

        const auto& frames = doc.at("frames");
        // Equal counts, together with the contains() check for each manifest frame, mean that the
        // sheet lists exactly the manifest's frames and no extra ones.
        ASSERT_EQ(frames.size(), sheet.frames.size()) << sheet.name;
        std::vector<FrameRef> placed;
        for (const Item& item : sheet.frames) {
            ASSERT_TRUE(frames.contains(item.name)) << item.name;
            const auto& f = frames.at(item.name);
            const FrameRef r{sheet.name, f.at("x"), f.at("y"), f.at("w"), f.at("h")};
            const Size want = pictureSize(item);
            EXPECT_EQ(r.w, want.w) << item.name;
            EXPECT_EQ(r.h, want.h) << item.name;
            // The right and bottom edges are exclusive, so a 10 wide frame at x = 90 still fits a
            // 100 wide picture.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= picture.width &&
                        r.y + r.h <= picture.height)
                << item.name << " outside " << sheet.picturePath();
            // Comparing with the frames placed so far covers each pair once. The strict
            // comparisons let neighbours touch: a frame at x = 0 with w = 10 and one at x = 10 do
            // not overlap, as 10 < 10 is false.
            for (const FrameRef& o : placed)
                EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h &&
                             o.y < r.y + r.h)
                    << item.name << " overlaps another frame";
            placed.push_back(r);
        }
    }
}

TEST_F(GeneratedArt, TwoRunsAreByteIdentical) {
    // The sets hold paths relative to each run's folder, so they can be compared directly; a file
    // that one run alone wrote fails before the contents are read.
    std::set<std::string> a, b;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "a"))
        if (e.is_regular_file())
            a.insert(fs::relative(e.path(), root_ / "a").string());
    for (const auto& e : fs::recursive_directory_iterator(root_ / "b"))
        if (e.is_regular_file())
            b.insert(fs::relative(e.path(), root_ / "b").string());
    ASSERT_EQ(a, b);
    // Comparing inside EXPECT_TRUE makes a mismatch print the file name and not the binary
    // contents of both files.
    for (const std::string& name : a)
        EXPECT_TRUE(readFile(root_ / "a" / name) == readFile(root_ / "b" / name)) << name;
}

TEST_F(GeneratedArt, SoundsAreValidPcmWaves) {
    for (const Item& item : manifest_.files) {
        if (!isSoundKind(item.kind))
            continue;
        const std::string wav = readFile(out(item.name));
        // The header with its data chunk head takes 12 + 24 + 8 = 44 bytes. The fixed offsets read
        // below all lie within it, so a shorter file must stop the test here.
        ASSERT_GE(wav.size(), 44u) << item.name;
        auto u32 = [&](size_t at) {
            uint32_t v = 0;
            // WAV numbers are little-endian, so the bytes are taken from the highest down: 0x22
            // 0x56 0 0 gives 0x5622 = 22050. The cast to uint8_t matters where char is signed,
            // since a negative byte would otherwise set the upper bits.
            for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(wav[at + i]);
            return v;
        };
        auto u16 = [&](size_t at) {
            return static_cast<uint16_t>(static_cast<uint8_t>(wav[at]) |
                                         static_cast<uint8_t>(wav[at + 1]) << 8);
        };
        EXPECT_EQ(wav.substr(0, 4), "RIFF") << item.name;
        // The RIFF size leaves out the first 8 bytes, its own tag and length. A file of 1044 bytes
        // must say 1036 here and 1000 in its data chunk.
        EXPECT_EQ(u32(4), wav.size() - 8) << item.name;
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ") << item.name;
        EXPECT_EQ(u16(20), 1) << item.name << ": not PCM";
        const uint16_t channels = u16(22), bits = u16(34);
        // Bytes per second: 22050 Hz with one channel of 16 bits gives 22050 * 1 * 16 / 8 = 44100.
        EXPECT_EQ(u32(28), u32(24) * channels * bits / 8) << item.name << ": byte rate";
        // Finding the data chunk at 36 means a 16-byte format chunk with nothing after it.
        // samplesOf relies on this fixed place, and the size check below leaves no room for a
        // chunk at the end.
        EXPECT_EQ(wav.substr(36, 4), "data") << item.name;
        EXPECT_EQ(u32(40), wav.size() - 44) << item.name;
        EXPECT_GT(u32(40), 0u) << item.name;
    }
}

// The samples of a 16-bit mono WAV as the generator and the synthesiser write it (the header's
// "data" chunk at 36).
std::vector<int16_t> samplesOf(const std::string& wav) {
    // The subtraction is unsigned, so wav must hold at least the 44 header bytes. An odd last byte
    // is dropped by the division.
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    // memcpy avoids reading int16_t through a char pointer that may not be aligned; it takes the
    // bytes as they are, so the host must be little-endian like the file.
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    return samples;
}

struct Loudness {
    double seconds = 0;             // from the first loud sample to the last
    int peak = 0;                   // the loudest sample
    double crossingsPerSecond = 0;  // a rough brightness: zero crossings over the stretch
};

Loudness loudness(const std::vector<int16_t>& s, int rate) {
    // first starts past the end, which marks that no sample above 1000 was found. Quiet sound at
    // either end is left out of the stretch, so padding does not count as length.
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > 1000) {
            first = std::min(first, i);
            last = i;
        }
    Loudness l;
    // Without a loud sample the result stays all zero, which fails the tests' peak limit. It also
    // keeps the division by l.seconds below away from zero.
    if (first >= s.size())
        return l;
    int crossings = 0;
    for (size_t i = first; i <= last; ++i) {
        l.peak = std::max(l.peak, std::abs(static_cast<int>(s[i])));
        // Zero counts as positive, so -1 to 0 is a crossing and 0 to 5 is not. The test i > first
        // keeps s[i - 1] inside the stretch. A pure 440 Hz tone crosses twice a period, about 880
        // times a second.
        crossings += i > first && (s[i - 1] < 0) != (s[i] < 0);
    }
    // Both ends count: loud samples from 100 to 2304 are 2205 samples, which is 0.1 s at 22050 Hz.
    l.seconds = static_cast<double>(last - first + 1) / rate;
    l.crossingsPerSecond = crossings / l.seconds;
    return l;
}

// The voice's pitch in Hz: autocorrelation over the loudest 1024 samples (a vowel), taking the
// first lag that comes near the best one, so a lower octave does not win.
double pitchOf(const std::vector<int16_t>& s, int rate) {
    constexpr size_t kWindow = 1024;
    // Too short to search gives 0, which lies outside both voice ranges, so the caller's check
    // fails instead of accepting a guess.
    if (s.size() < 2 * kWindow)
        return 0;
    size_t loudest = 0;
    double best = -1;
    // Windows start 128 samples apart, which is close enough to land in a vowel and cheaper than
    // trying each start. The energy is summed as double because 1024 squared 16-bit samples can
    // overflow an int.
    for (size_t i = 0; i + kWindow < s.size(); i += 128) {
        double energy = 0;
        for (size_t j = i; j < i + kWindow; ++j) energy += static_cast<double>(s[j]) * s[j];
        if (energy > best)
            best = energy, loudest = i;
    }
    // A lag is a period in samples, so high pitch means a small lag. At 22050 Hz the search runs
    // from lag 55 (about 400 Hz) up to, but not including, 367 (about 60 Hz).
    const size_t lo = static_cast<size_t>(rate / 400), hi = static_cast<size_t>(rate / 60);
    std::vector<double> score(hi - lo);
    for (size_t lag = lo; lag < hi; ++lag) {
        double sum = 0;
        for (size_t j = 0; j + lag < kWindow; ++j)
            sum += static_cast<double>(s[loudest + j]) * s[loudest + j + lag];
        // A longer lag leaves fewer products in the window, so the sum is divided by their number;
        // without this, short lags would score higher just for having more terms.
        score[lag - lo] = sum / static_cast<double>(kWindow - lag);
    }
    const double top = *std::max_element(score.begin(), score.end());
    // Both end lags are skipped because a peak needs two neighbours. A 200 Hz voice at 22050 Hz
    // peaks near lag 110 and again near 220; the first within 85 percent of the top is taken,
    // giving 22050 / 110 = about 200 Hz and not 100.
    for (size_t k = 1; k + 1 < score.size(); ++k)
        if (score[k] >= 0.85 * top && score[k] >= score[k - 1] && score[k] >= score[k + 1])
            return static_cast<double>(rate) / static_cast<double>(lo + k);
    return 0;
}

// Reads the little-endian sample rate at byte 24 of the header, so wav must hold at least 28
// bytes.
uint32_t rateOf(const std::string& wav) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(wav[24 + i]);
    return v;
}

// Every effect and voice is heard: loud enough, short enough for a table, and the effects of
// different styles differ in length or colour, so a player tells a deal from a chip or a win.
TEST_F(GeneratedArt, EffectsAndVoicesAreHeardAndTellApart) {
    std::map<std::string, Loudness> byStyle;
    for (const Item& item : manifest_.files) {
        // A plain Kind::Sound is written without a label to synthesise, so it is not expected to
        // be heard.
        if (!isSoundKind(item.kind) || item.kind == Kind::Sound)
            continue;
        const std::string wav = readFile(out(item.name));
        const Loudness l = loudness(samplesOf(wav), static_cast<int>(rateOf(wav)));
        EXPECT_GT(l.peak, 8000) << item.name << " is too quiet";
        const double longest = item.kind == Kind::Effect ? 1.5 : 2.0;
        EXPECT_TRUE(l.seconds > 0.03 && l.seconds < longest) << item.name << ": " << l.seconds;
        if (item.kind == Kind::Effect)
            byStyle.emplace(item.label, l);
    }
    for (auto a = byStyle.begin(); a != byStyle.end(); ++a)
        for (auto b = std::next(a); b != byStyle.end(); ++b) {
            // Either difference is enough. For colour the gap must exceed 15 percent of the larger
            // value: 2000 against 2400 crossings differ by 400, more than 360, but 2000 against
            // 2300 differ by 300, less than 345.
            const bool lengthDiffers = std::abs(a->second.seconds - b->second.seconds) > 0.04;
            const bool colourDiffers =
                std::abs(a->second.crossingsPerSecond - b->second.crossingsPerSecond) >
                0.15 * std::max(a->second.crossingsPerSecond, b->second.crossingsPerSecond);
            EXPECT_TRUE(lengthDiffers || colourDiffers) << a->first << " sounds like " << b->first;
        }
}

// The two voices speak the same words in their own register: a man's voice around 100 Hz, a
// woman's around 200 Hz (a player hears who acted).
TEST_F(GeneratedArt, TheMaleVoiceIsLowAndTheFemaleVoiceHigh) {
    for (const char* word : {"call", "check", "fold", "raise", "allin", "pass", "play"}) {
        const std::string male = readFile(out(std::string("Sound/man/m_") + word + ".wav"));
        const std::string female = readFile(out(std::string("Sound/woman/w_") + word + ".wav"));
        const double m = pitchOf(samplesOf(male), static_cast<int>(rateOf(male)));
        const double f = pitchOf(samplesOf(female), static_cast<int>(rateOf(female)));
        // The two ranges do not touch, so one voice used for both files fails one of the checks,
        // and so does the 0 that pitchOf returns when it finds no peak.
        EXPECT_TRUE(m > 70 && m < 150) << word << ": male voice at " << m << " Hz";
        EXPECT_TRUE(f > 160 && f < 300) << word << ": female voice at " << f << " Hz";
    }
}

bool hasInk(const Decoded& d, bool (*ink)(const Rgba&)) {
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const Rgba c = d.at(x, y);
            // Pixels of half opacity or less are passed over, so a faint edge does not count as
            // ink.
            if (c.a > 128 && ink(c))
                return true;
        }
    return false;
}

// The three ink tests exclude one another: red needs r above 150 where the others need it below
// 60, and blue needs b above 180 where green needs it below 80. Dark or white pixels match none of
// them.
bool isRedInk(const Rgba& c) {
    return c.r > 150 && c.g < 80 && c.b < 80;
}
bool isBlueInk(const Rgba& c) {
    return c.b > 180 && c.r < 60 && c.g < 120;
}
bool isGreenInk(const Rgba& c) {
    return c.g > 100 && c.r < 60 && c.b < 80;
}

// Each card frame shows its own card, and no two frames alike, in both card sheets. The
// Hold'em deck has red ink exactly on the red suits (diamonds and hearts are suit indexes 0 and
// 2); the Big Two deck gives every suit its own colour: diamonds blue, clubs green, hearts red,
// spades black.
TEST_F(GeneratedArt, CardFramesShowDistinctCardsInTheirSuitColour) {
    const std::map<std::string, FrameRef> all = allFrames();
    for (const char* format : {"Room/Cards/s_%02d.png", "Room/Card_BigTwo/s_%02d.png"}) {
        const bool fourColour = std::string(format).find("BigTwo") != std::string::npos;
        // Kept per deck: two cards of the same deck may not look alike, while the two decks may
        // share a picture.
        std::set<std::vector<uint8_t>> seen;
        for (int frame = 1; frame <= 53; ++frame) {
            char name[64];
            std::snprintf(name, sizeof name, format, frame);
            const FrameRef& ref = all.at(name);
            const Sheet* sheet = nullptr;
            for (const Sheet& s : manifest_.sheets)
                if (s.name == ref.picture)
                    sheet = &s;
            ASSERT_NE(sheet, nullptr);
            const Decoded crop = frameCrop(sheet->picturePath(), ref);
            const int code = cardCodeOfFrame(frame);
            // Suits repeat every four codes: frame 7 is code 2, so suit 2, hearts. Code 52 is the
            // back, and -1 matches no suit, so the checks below demand that the back has no red
            // and, in the Big Two deck, no blue or green either.
            const int suit = code == 52 ? -1 : code % 4;
            const bool red = fourColour ? suit == 2 : suit == 0 || suit == 2;
            // EXPECT_EQ checks both ways: red must be there on a red suit and absent from the
            // others. Spades have no check of their own; they pass by showing none of the colours
            // tested.
            EXPECT_EQ(hasInk(crop, isRedInk), red) << name << " (card code " << code << ")";
            if (fourColour) {
                EXPECT_EQ(hasInk(crop, isBlueInk), suit == 0) << name;
                EXPECT_EQ(hasInk(crop, isGreenInk), suit == 1) << name;
            }
            EXPECT_TRUE(seen.insert(crop.rgba).second) << name << " looks like another card";
        }
    }
}

// A code is rank * 4 + suit with the deuce as rank 0, so the ace of suit 0 is 12 * 4 = 48 and the
// king of suit 3 is 11 * 4 + 3 = 47. Frames put the four aces first, which shifts the other ranks
// back by four.
TEST(CardNumbering, FramesStartWithTheAcesAndEndWithTheBack) {
    EXPECT_EQ(cardCodeOfFrame(1), 48);  // ace, suit 0
    EXPECT_EQ(cardCodeOfFrame(4), 51);
    EXPECT_EQ(cardCodeOfFrame(5), 0);    // deuce, suit 0
    EXPECT_EQ(cardCodeOfFrame(52), 47);  // king, suit 3
    EXPECT_EQ(cardCodeOfFrame(53), 52);
    // The client's mapping, code -> (code + 4) % 52 + 1, round-trips for every card.
    for (int code = 0; code < 52; ++code) EXPECT_EQ(cardCodeOfFrame((code + 4) % 52 + 1), code);
}

TEST_F(GeneratedArt, DigitFramesDiffer) {
    const std::map<std::string, FrameRef> all = allFrames();
    for (const char* format :
         {"Common/Jackpot/jackpot_%d.png", "Room/Holdem/PrizeMoney/event_ani_%d.png"}) {
        // A fresh set for each format: the ten digits must differ within their own sheet, not
        // across the two.
        std::set<std::vector<uint8_t>> seen;
        for (int d = 0; d <= 9; ++d) {
            char name[64];
            std::snprintf(name, sizeof name, format, d);
            const FrameRef& ref = all.at(name);
            std::string picture;
            for (const Sheet& s : manifest_.sheets)
                if (s.name == ref.picture)
                    picture = s.picturePath();
            EXPECT_TRUE(seen.insert(frameCrop(picture, ref).rgba).second) << name;
        }
    }
}

TEST_F(GeneratedArt, OutputStaysSmall) {
    // Adds up the file sizes of one run, pictures, sheets and sounds together; the limit is 4 MiB.
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "a"))
        if (e.is_regular_file())
            total += e.file_size();
    EXPECT_LT(total, 4u * 1024 * 1024);
}

// The build runs the program, not the library: its exit status is what stops a broken build.
class ArtgenProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelora-artgen-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Gives the program's exit status, or -1 if it did not exit normally, so a crash cannot pass
    // for the status 1 of a refused manifest. Its output is thrown away.
    int run(const std::string& manifestText) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the program starts.
        std::ofstream(dir_ / "manifest.txt") << manifestText;
        const std::string command = std::string("'") + PELORA_ARTGEN_EXE + "' '" +
                                    (dir_ / "manifest.txt").string() + "' '" +
                                    (dir_ / "out").string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(ArtgenProgram, ASpeechProgramThatFailsFailsTheRun) {
    const std::string manifest = "male-voice Sound/man/m_call.wav call\n";
    std::ofstream(dir_ / "manifest.txt") << manifest;
    // One program starts and reports failure, the other cannot be started at all. Both must end in
    // status 1, the one main returns for an exception, and not 2, which means wrong usage.
    for (const char* program : {"/bin/false", "/nonexistent/espeak-ng"}) {
        const std::string command = std::string("'") + PELORA_ARTGEN_EXE + "' --speech " + program +
                                    " '" + (dir_ / "manifest.txt").string() + "' '" +
                                    (dir_ / "out").string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << program;
    }
}

TEST_F(ArtgenProgram, WritesAGoodManifestAndRefusesABadOne) {
    EXPECT_EQ(run("button Ui/ok_btn.png OK\nsound Sound/ok.wav\n"), 0);
    EXPECT_TRUE(fs::is_regular_file(dir_ / "out/Ui/ok_btn.png"));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "out/Sound/ok.wav"));

    // Clears the first run's files, so that the folder's absence below speaks for the second run
    // alone.
    fs::remove_all(dir_ / "out");
    // A bad last line fails the run before anything is written.
    EXPECT_EQ(run("button Ui/ok_btn.png OK\nsprite Ui/x.png\n"), 1);
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

}  // namespace
}  // namespace artgen
