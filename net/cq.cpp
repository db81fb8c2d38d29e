/*
 * Stores bytes in a ring that starts at head_ and wraps at capacity_. count_ is kept apart because
 * head_ equals tail_ both when the ring is empty and when it is full. Writes and reads are split
 * into at most two runs, one up to the end of the storage and one from its start.
 */
#include "net/cq.h"

#include <algorithm>
#include <cstring>

void CCQ::Reserve(uint32_t size) {
    Reset();
    buffer_ = size > 0 ? std::make_unique<uint8_t[]>(size) : nullptr;
    capacity_ = size;
}

void CCQ::Reset() {
    head_ = 0;
    tail_ = 0;
    count_ = 0;
}

bool CCQ::Enqueue(uint32_t len, const uint8_t* src) {
    if (len > freeSpace()) {
        return false;
    }
    if (len == 0) {
        return true;
    }
    const uint32_t first = std::min(len, capacity_ - tail_);
    std::memcpy(buffer_.get() + tail_, src, first);
    std::memcpy(buffer_.get(), src + first, len - first);
    // The sum is taken in 64 bits because it can pass the uint32_t range. capacity_ is not zero
    // here: with no storage only a len of 0 fits, and that has already returned.
    tail_ = static_cast<uint32_t>((uint64_t{tail_} + len) % capacity_);
    count_ += len;
    return true;
}

void CCQ::copyOut(uint32_t len, uint8_t* dst) const {
    if (len == 0) {
        return;
    }
    const uint32_t first = std::min(len, capacity_ - head_);
    std::memcpy(dst, buffer_.get() + head_, first);
    std::memcpy(dst + first, buffer_.get(), len - first);
}

bool CCQ::Peek(uint32_t len, uint8_t* dst) const {
    if (len > count_) {
        return false;
    }
    copyOut(len, dst);
    return true;
}

bool CCQ::Dequeue(uint32_t len, uint8_t* dst) {
    if (!Peek(len, dst)) {
        return false;
    }
    return Dequeue(len);
}

bool CCQ::Dequeue(uint32_t len) {
    if (len > count_) {
        return false;
    }
    if (len > 0) {
        head_ = static_cast<uint32_t>((uint64_t{head_} + len) % capacity_);
        count_ -= len;
    }
    return true;
}
