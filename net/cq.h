#pragma once
// CCQ: a fixed-capacity circular byte queue. The connection manager keeps the received bytes
// in one until the frame reader takes them out, whole frames at a time.

#include <cstdint>
#include <memory>

class CCQ {
public:
    CCQ() = default;
    virtual ~CCQ() = default;
    CCQ(const CCQ&) = delete;
    CCQ& operator=(const CCQ&) = delete;

    // Empties the queue and replaces its storage with `size` bytes.
    void Reserve(uint32_t size);
    // Empties the queue; the storage stays.
    void Reset();

    // Appends all `len` bytes, or nothing (returns false) when they do not fit.
    bool Enqueue(uint32_t len, const uint8_t* src);
    // Copy out (and remove) the oldest `len` bytes. Asking for more than count() copies and
    // removes nothing and returns false.
    bool Dequeue(uint32_t len, uint8_t* dst);
    bool Dequeue(uint32_t len);
    bool Peek(uint32_t len, uint8_t* dst) const;

    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    uint32_t freeSpace() const { return capacity_ - count_; }

private:
    void copyOut(uint32_t len, uint8_t* dst) const;

    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t capacity_ = 0;
    uint32_t head_ = 0;
    uint32_t tail_ = 0;
    uint32_t count_ = 0;
};
