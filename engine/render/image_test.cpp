#include "engine/render/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "engine/render/test_images.h"

#if defined(__SANITIZE_ADDRESS__)
#define PELORA_TRACK_ALLOCATIONS 1
// From the sanitizer runtime (its header is not installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

// Under AddressSanitizer the test watches every allocation, so it can show that a picture
// refused for its size was refused before its pixels were allocated.
namespace {
std::atomic<size_t> g_largestAllocation{0};

#if PELORA_TRACK_ALLOCATIONS
void recordAllocation(const volatile void*, size_t size) {
    size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
void ignoreFree(const volatile void*) {}
#endif

bool trackAllocations() {
#if PELORA_TRACK_ALLOCATIONS
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(recordAllocation, ignoreFree) != 0;
    return installed;
#else
    return false;
#endif
}
}  // namespace

namespace engine {
namespace {

using testing::encodeFlatJpeg;
using testing::makePicture;

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void putBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

// A real PNG whose header is rewritten to claim another size (with a valid header CRC).
std::vector<uint8_t> pngClaimingSize(uint32_t width, uint32_t height) {
    auto bytes = encodePng(makePicture(4, 4));
    // Signature (8), IHDR length (4), "IHDR" (4), width at 16, height at 20, CRC at 29.
    putBigEndian32(bytes, 16, width);
    putBigEndian32(bytes, 20, height);
    putBigEndian32(bytes, 29, crc32(&bytes[12], 17));
    return bytes;
}

// A real JPEG whose frame header is rewritten to claim another size.
std::vector<uint8_t> jpegClaimingSize(uint16_t width, uint16_t height) {
    auto bytes = encodeFlatJpeg(8, 8, 10, 20, 30);
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0) {  // baseline frame header
            bytes[i + 5] = static_cast<uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<uint8_t>(width);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return bytes;
}

TEST(ImageTest, PngRoundTripKeepsEveryPixel) {
    const Image original = makePicture(37, 21, 5);
    const auto bytes = encodePng(original);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(detectImageFormat(bytes.data(), bytes.size()), ImageFormat::Png);
    const auto decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 21);
    EXPECT_EQ(decoded->pixels, original.pixels);
    EXPECT_EQ(decoded->rgbaAt(1, 0), original.rgbaAt(1, 0));
}

TEST(ImageTest, JpegDecodesToOpaqueRgba) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t expected;
    };
    const Case cases[] = {
        {"colour", encodeFlatJpeg(33, 17, 200, 40, 90), 0xc8285aff},
        {"greyscale", encodeFlatJpeg(16, 16, 128, 0, 0, /*grey=*/true), 0x808080ff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detectImageFormat(c.bytes.data(), c.bytes.size()), ImageFormat::Jpeg);
        const auto decoded = decodeImage(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(decoded->pixels.size(), size_t(decoded->width) * decoded->height * 4);
        const uint32_t pixel = decoded->rgbaAt(decoded->width / 2, decoded->height / 2);
        for (int shift : {24, 16, 8}) {  // lossy: each channel within a few steps
            const int got = (pixel >> shift) & 0xff;
            const int want = (c.expected >> shift) & 0xff;
            EXPECT_NEAR(got, want, 4) << "channel at bit " << shift;
        }
        EXPECT_EQ(pixel & 0xff, 0xffu) << "alpha";
    }
}

TEST(ImageTest, DamagedDataGivesNothing) {
    const auto png = encodePng(makePicture(64, 64, 3, /*noisy=*/true));
    const auto jpeg = encodeFlatJpeg(64, 64, 1, 2, 3);
    auto pngFlipped = png;
    pngFlipped[pngFlipped.size() / 2] ^= 0x55;  // inside the pixel data: CRC mismatch
    auto jpegGarbled = jpeg;
    std::fill(jpegGarbled.begin() + jpegGarbled.size() / 2, jpegGarbled.end() - 2, 0xff);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"PNG cut in the middle", {png.begin(), png.begin() + png.size() / 2}},
        {"PNG cut inside its last data chunk", {png.begin(), png.end() - 20}},
        {"PNG signature only", {png.begin(), png.begin() + 8}},
        {"PNG with a flipped byte", pngFlipped},
        {"JPEG cut in the middle", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}},
        {"JPEG header only", {jpeg.begin(), jpeg.begin() + 3}},
        {"JPEG with garbled data", jpegGarbled},
        {"neither format", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodeImage(c.bytes).has_value()) << c.what;
    }
    EXPECT_FALSE(decodeImage(nullptr, 100).has_value());
}

TEST(ImageTest, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    // Smallest first, and the test stops at the first miss: a broken size check fails on a
    // picture that is still cheap to allocate, before the huge ones are tried.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool huge;  // tried only where allocations are watched
    };
    const Case cases[] = {
        {"PNG 0 x 10", pngClaimingSize(0, 10), false},
        {"PNG 4097 x 1", pngClaimingSize(4097, 1), false},
        {"JPEG 1 x 5000", jpegClaimingSize(1, 5000), false},
        {"PNG 4096 x 4097", pngClaimingSize(4096, 4097), false},
        {"JPEG 60000 x 60000", jpegClaimingSize(60000, 60000), true},
        {"PNG 100000 x 100000", pngClaimingSize(100000, 100000), true},
    };
    const bool tracking = trackAllocations();
    for (const auto& c : cases) {
        if (c.huge && !tracking) {
            continue;
        }
        g_largestAllocation = 0;
        ASSERT_FALSE(decodeImage(c.bytes).has_value()) << c.what;
        if (tracking) {
            ASSERT_LT(g_largestAllocation.load(), size_t{1} << 20) << c.what;
        }
    }
    if (!tracking) {
        GTEST_SKIP() << "refusals checked; allocation sizes are only watched under ASan";
    }
}

TEST(ImageTest, LimitsAreInclusive) {
    const auto square = encodePng(makePicture(64, 64));
    struct Case {
        ImageLimits limits;
        bool accepted;
    };
    const Case cases[] = {
        {{64, 64 * 64}, true},
        {{63, 64 * 64}, false},
        {{64, 64 * 64 - 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeImage(square, c.limits).has_value(), c.accepted)
            << c.limits.maxSide << " / " << c.limits.maxPixels;
    }
    const auto jpeg = encodeFlatJpeg(64, 64, 1, 2, 3);
    EXPECT_TRUE(decodeImage(jpeg, {64, 64 * 64}).has_value());
    EXPECT_FALSE(decodeImage(jpeg, {64, 64 * 64 - 1}).has_value());
}

TEST(ImageTest, EncodeRefusesMalformedPictures) {
    Image wrongSize = makePicture(4, 4);
    wrongSize.pixels.pop_back();
    EXPECT_TRUE(encodePng(wrongSize).empty());
    EXPECT_TRUE(encodePng(Image{}).empty());
}

}  // namespace
}  // namespace engine
