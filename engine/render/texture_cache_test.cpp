/*
 * Exercises the texture cache with picture files written to a temporary directory and with
 * pictures handed in directly. The cache, the main queue and the file lookup are process-wide
 * singletons, so the fixture resets them around each test to keep textures and queued callbacks
 * from crossing over. Asynchronous loads finish in two steps: waitForPendingLoads() lets the
 * loading end, then draining the main queue runs the completions on the test's own thread. Tests
 * that check or change something between the two steps call them separately, and the others use
 * finishLoads().
 */
#include "engine/render/texture_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/base/main_queue.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/render/test_images.h"

namespace engine {
namespace {

using testing::encodeFlatJpeg;
using testing::makePicture;

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::instance().clear();
        cache().resetForTesting();
        FileUtils::instance().resetForTesting();
        // Names such as "Room/big.png" resolve against the temporary directory, where
        // writePicture() puts its files.
        FileUtils::instance().setResourceRoots({resources.path()});
    }
    // The fixture's members outlive this call, so the lookup lets go of the directory before the
    // directory object is destroyed.
    void TearDown() override {
        cache().resetForTesting();
        MainQueue::instance().clear();
        FileUtils::instance().resetForTesting();
    }
    static TextureCache& cache() { return TextureCache::instance(); }

    void writePicture(const std::string& name, const Image& image) {
        const auto bytes = encodePng(image);
        // Built from an iterator range, the string keeps the zero bytes that a PNG contains.
        resources.write(name, std::string(bytes.begin(), bytes.end()));
    }
    // Stands in for the frames that run until every load has reported.
    static void finishLoads() {
        // Waiting comes first: a drain that ran before a load had queued its completion would
        // leave that callback unrun.
        cache().waitForPendingLoads();
        MainQueue::instance().drain();
    }

    TestTempDir resources;
};

TEST_F(TextureCacheTest, CompletionsRunOnTheMainThreadInRequestOrder) {
    writePicture("Room/big.png", makePicture(256, 256, 1, /*noisy=*/true));  // slow to decode
    writePicture("Room/small.png", makePicture(2, 2));
    writePicture("Room/cached.png", makePicture(3, 3));
    // Already in the cache, this picture could be answered at once, which makes it the request
    // most likely to jump ahead of the slow one.
    ASSERT_TRUE(cache().addImage("Room/cached.png"));

    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    auto record = [&](const char* name) {
        // The name is captured by value because the parameter is gone by the time the completion
        // runs, while both vectors outlive the drain below.
        return [&, name](const TexturePtr& texture) {
            order.push_back(std::string(name) + (texture ? "" : " (none)"));
            threads.push_back(std::this_thread::get_id());
        };
    };
    cache().addImageAsync("Room/big.png", record("big"));
    cache().addImageAsync("Room/missing.png", record("missing"));
    cache().addImageAsync("Room/small.png", record("small"));
    cache().addImageAsync("Room/cached.png", record("cached"));  // needs no decode at all

    cache().waitForPendingLoads();
    EXPECT_TRUE(order.empty()) << "nothing completes before the main thread's frame";
    MainQueue::instance().drain();
    EXPECT_EQ(order, (std::vector<std::string>{"big", "missing (none)", "small", "cached"}));
    // Each completion adds to both vectors, so when the order above matches there are four thread
    // ids to compare here.
    for (const auto& id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(TextureCacheTest, LoadedPicturesAreCachedUnderTheirName) {
    writePicture("Common/a.png", makePicture(5, 4, 9));
    const auto jpeg = encodeFlatJpeg(8, 6, 50, 60, 70);
    resources.write("Common/b.jpg", std::string(jpeg.begin(), jpeg.end()));

    TexturePtr fromCallback;
    cache().addImageAsync("Common/a.png", [&](TexturePtr t) { fromCallback = std::move(t); });
    cache().addImageAsync("Common/b.jpg", nullptr);  // a load nobody waits for
    finishLoads();

    ASSERT_TRUE(fromCallback);
    // Textures are compared by pointer here, so this asks for the very same object and not merely
    // for equal pixels.
    EXPECT_EQ(fromCallback, cache().getTextureForKey("Common/a.png"));
    EXPECT_EQ(fromCallback->key, "Common/a.png");
    EXPECT_EQ(fromCallback->width, 5);
    EXPECT_EQ(fromCallback->height, 4);
    EXPECT_EQ(fromCallback->pixels, makePicture(5, 4, 9).pixels);
    const auto b = cache().getTextureForKey("Common/b.jpg");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 8);
    // A second synchronous request gives the same texture, not a new decode.
    EXPECT_EQ(cache().addImage("Common/a.png"), fromCallback);
}

TEST_F(TextureCacheTest, TheSameNameAskedTwiceEndsAsOneTexture) {
    writePicture("x.png", makePicture(4, 4));
    TexturePtr first;
    TexturePtr second;
    // Both requests go in before the queue is drained, so neither completion has run when the
    // second one is made.
    cache().addImageAsync("x.png", [&](TexturePtr t) { first = std::move(t); });
    cache().addImageAsync("x.png", [&](TexturePtr t) { second = std::move(t); });
    finishLoads();
    // Two null pointers would compare equal, so the first must be known to hold a texture before
    // the comparison says anything.
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache().textureCount(), 1u);
}

TEST_F(TextureCacheTest, UnreadablePicturesCompleteWithNothingAndAreNotCached) {
    resources.write("bad/not_a_picture.png", "plain text");
    const auto png = encodePng(makePicture(16, 16));
    // Forty bytes cover the 8-byte signature and the 25-byte header chunk, then stop 7 bytes into
    // the next chunk: the file starts as a valid PNG but has no picture data.
    resources.write("bad/truncated.png", std::string(png.begin(), png.begin() + 40));
    for (const char* name :
         {"bad/not_a_picture.png", "bad/truncated.png", "bad/missing.png", "../escape.png"}) {
        bool called = false;
        // Starting from a real texture shows that the completion itself delivered null; a pointer
        // that began empty would pass without that.
        TexturePtr texture = std::make_shared<Texture>();
        cache().addImageAsync(name, [&](TexturePtr t) {
            called = true;
            texture = std::move(t);
        });
        finishLoads();
        EXPECT_TRUE(called) << name;
        EXPECT_FALSE(texture) << name;
        // The synchronous path has to fail in the same way, even after the asynchronous attempt
        // for that name.
        EXPECT_FALSE(cache().addImage(name)) << name;
        EXPECT_FALSE(cache().getTextureForKey(name)) << name;
    }
    EXPECT_EQ(cache().textureCount(), 0u);
}

TEST_F(TextureCacheTest, TexturesByKeyAddReplaceAndRemove) {
    const auto photo = cache().addImage("12345", makePicture(3, 2));
    ASSERT_TRUE(photo);
    EXPECT_EQ(cache().getTextureForKey("12345"), photo);
    EXPECT_EQ(photo->key, "12345");

    // The texture's own key differs from the key it is stored under, so the lookup below shows
    // that the cache goes by the key passed to addTexture().
    const auto replacement = Texture::fromImage("UserProfileImage", makePicture(1, 1));
    cache().addTexture("12345", replacement);
    EXPECT_EQ(cache().getTextureForKey("12345"), replacement);
    cache().addTexture("ignored", nullptr);
    EXPECT_FALSE(cache().getTextureForKey("ignored"));

    // A second entry shows that removal by key leaves its neighbours alone.
    cache().addImage("other", makePicture(1, 1));
    cache().removeTextureForKey("12345");
    EXPECT_FALSE(cache().getTextureForKey("12345"));
    EXPECT_TRUE(cache().getTextureForKey("other"));
    // Whoever still holds the texture keeps it alive.
    EXPECT_EQ(replacement->width, 1);
    cache().removeAllTextures();
    EXPECT_EQ(cache().textureCount(), 0u);
}

TEST_F(TextureCacheTest, ATextureAddedWhileALoadIsPendingIsKept) {
    writePicture("avatar.png", makePicture(4, 4));
    TexturePtr completed;
    cache().addImageAsync("avatar.png", [&](TexturePtr t) { completed = std::move(t); });
    cache().waitForPendingLoads();
    // The load is over but its completion has not run, so this 2x2 picture takes the name first.
    // The completion must then hand out the newer texture and not put the 4x4 one from the file in
    // its place.
    const auto newer = cache().addImage("avatar.png", makePicture(2, 2));
    MainQueue::instance().drain();
    EXPECT_EQ(cache().getTextureForKey("avatar.png"), newer);
    EXPECT_EQ(completed, newer);
}

// One picture shipped under two names is decoded once and held once; a different picture, or
// the same bytes after every holder let go, is a load of its own.
TEST_F(TextureCacheTest, FilesWithTheSameBytesShareOneTexture) {
    // Equal arguments give equal pixels and so equal files; the third argument alone sets the last
    // picture apart.
    writePicture("Room/Cards/cards.png", makePicture(16, 8, 3));
    writePicture("Room/Card_BigTwo/Card_BigTwo.png", makePicture(16, 8, 3));
    writePicture("Room/Other/cards.png", makePicture(16, 8, 4));  // same size, other pixels

    TexturePtr holdem;
    TexturePtr bigTwo;
    cache().addImageAsync("Room/Cards/cards.png", [&](TexturePtr t) { holdem = t; });
    cache().addImageAsync("Room/Card_BigTwo/Card_BigTwo.png", [&](TexturePtr t) { bigTwo = t; });
    finishLoads();
    ASSERT_TRUE(holdem);
    EXPECT_EQ(bigTwo, holdem);
    EXPECT_EQ(cache().getTextureForKey("Room/Card_BigTwo/Card_BigTwo.png"), holdem);
    // The shared texture keeps the key of the name that was requested first, although it is found
    // under both.
    EXPECT_EQ(holdem->key, "Room/Cards/cards.png");

    const TexturePtr other = cache().addImage("Room/Other/cards.png");
    ASSERT_TRUE(other);
    EXPECT_NE(other, holdem);
    EXPECT_EQ(other->pixels, makePicture(16, 8, 4).pixels);

    // Removing one name keeps the other's picture; once nobody holds it, it is decoded anew.
    cache().removeTextureForKey("Room/Cards/cards.png");
    EXPECT_EQ(cache().getTextureForKey("Room/Card_BigTwo/Card_BigTwo.png"), holdem);
    // Both local pointers have to go as well as the cache's entries, since any one of them would
    // keep the shared texture alive.
    holdem.reset();
    bigTwo.reset();
    cache().removeAllTextures();
    const TexturePtr again = cache().addImage("Room/Card_BigTwo/Card_BigTwo.png");
    ASSERT_TRUE(again);
    // The earlier shared texture carried the other name as its key, so this key shows that a new
    // one was made.
    EXPECT_EQ(again->key, "Room/Card_BigTwo/Card_BigTwo.png");
    EXPECT_EQ(again->pixels, makePicture(16, 8, 3).pixels);
}

}  // namespace
}  // namespace engine
