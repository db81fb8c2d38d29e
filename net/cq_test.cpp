/*
 * Exercises the ring at its edges: exactly full, one byte too many, wrapped past the end, and
 * emptied by Reset. A refused call must leave the held bytes, the count and the caller's buffer as
 * they were.
 */
#include "net/cq.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes counting(size_t len, uint8_t from) {
    Bytes bytes(len);
    std::iota(bytes.begin(), bytes.end(), from);
    return bytes;
}

TEST(CCQTest, RefusesWhatDoesNotFitAndChangesNothing) {
    CCQ ring;
    ring.Reserve(80000);
    const uint8_t one = 42;
    ASSERT_TRUE(ring.Enqueue(1, &one));
    const Bytes read(80000, 7);
    // One byte is held, so 79999 are free and 80000 must be refused whole.
    EXPECT_FALSE(ring.Enqueue(80000, read.data()));
    EXPECT_EQ(ring.count(), 1u);
    uint8_t back = 0;
    ASSERT_TRUE(ring.Dequeue(1, &back));
    EXPECT_EQ(back, 42);

    EXPECT_TRUE(ring.Enqueue(80000, read.data())) << "exactly full is allowed";
    EXPECT_EQ(ring.freeSpace(), 0u);
    EXPECT_FALSE(ring.Enqueue(1, &one));
}

TEST(CCQTest, BytesStraddlingTheEndComeOutInOrder) {
    CCQ ring;
    ring.Reserve(10);
    const Bytes first = counting(7, 0);
    ASSERT_TRUE(ring.Enqueue(7, first.data()));
    ASSERT_TRUE(ring.Dequeue(6));  // head at 6, one byte held

    const Bytes second = counting(8, 100);  // runs past the end of the storage
    // The tail is at 7, so 3 bytes go to positions 7 to 9 and the other 5 to positions 0 to 4.
    // Reading 9 from head 6 then takes 4 bytes and wraps for 5.
    ASSERT_TRUE(ring.Enqueue(8, second.data()));
    EXPECT_EQ(ring.count(), 9u);

    Bytes peeked(9);
    ASSERT_TRUE(ring.Peek(9, peeked.data()));
    Bytes expected = {6};
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(peeked, expected);
    EXPECT_EQ(ring.count(), 9u) << "Peek removes nothing";

    Bytes out(9);
    ASSERT_TRUE(ring.Dequeue(9, out.data()));
    EXPECT_EQ(out, expected);
    EXPECT_EQ(ring.count(), 0u);
}

TEST(CCQTest, AskingForMoreThanHeldDoesNothing) {
    CCQ ring;
    ring.Reserve(8);
    const Bytes bytes = counting(3, 1);
    ring.Enqueue(3, bytes.data());
    // The 0xEE fill shows whether a refused read wrote anything to the buffer.
    Bytes out(4, 0xEE);
    EXPECT_FALSE(ring.Peek(4, out.data()));
    EXPECT_FALSE(ring.Dequeue(4, out.data()));
    EXPECT_FALSE(ring.Dequeue(4));
    EXPECT_EQ(out, Bytes(4, 0xEE));
    EXPECT_EQ(ring.count(), 3u);
}

TEST(CCQTest, ResetEmptiesAndKeepsTheStorage) {
    CCQ ring;
    ring.Reserve(4);
    const Bytes bytes = counting(3, 1);
    ring.Enqueue(3, bytes.data());
    ring.Reset();
    EXPECT_EQ(ring.count(), 0u);
    EXPECT_EQ(ring.capacity(), 4u);
    // Fits only if Reset gave back the 3 bytes, as the capacity is 4.
    EXPECT_TRUE(ring.Enqueue(4, counting(4, 9).data()));
}

}  // namespace
