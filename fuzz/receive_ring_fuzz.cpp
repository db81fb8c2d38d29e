// The receive ring (CCQ) against a plain byte queue: enqueues, dequeues, peeks and resets in any
// order at a small capacity, so wrapping round the end of the storage happens often. The model
// is a vector compared with memcmp (at most 256 bytes move on a dequeue): a deque compared an
// element at a time cost more than the ring under test.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "net/cq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    CCQ ring;
    const uint32_t capacity = 1 + in.byte();
    ring.Reserve(capacity);
    std::vector<uint8_t> model;
    model.reserve(capacity);
    while (!in.empty()) {
        const uint8_t op = in.byte();
        const uint32_t len = in.byte() % (capacity + 8);
        switch (op % 5) {
            case 0: {
                const std::vector<uint8_t> bytes = in.bytes(len);
                const bool fits = model.size() + bytes.size() <= capacity;
                FUZZ_CHECK(ring.Enqueue(static_cast<uint32_t>(bytes.size()), bytes.data()) == fits);
                if (fits) {
                    model.insert(model.end(), bytes.begin(), bytes.end());
                }
                break;
            }
            case 1:
            case 2: {
                std::vector<uint8_t> out(len + 1, 0xEE);
                const bool enough = len <= model.size();
                const bool peek = op % 5 == 2;
                const bool ok = peek ? ring.Peek(len, out.data()) : ring.Dequeue(len, out.data());
                FUZZ_CHECK(ok == enough);
                if (enough) {
                    FUZZ_CHECK(len == 0 || std::memcmp(model.data(), out.data(), len) == 0);
                    if (!peek) {
                        model.erase(model.begin(), model.begin() + len);
                    }
                }
                FUZZ_CHECK(out[len] == 0xEE);  // nothing written past what was asked for
                break;
            }
            case 3: {
                const bool enough = len <= model.size();
                FUZZ_CHECK(ring.Dequeue(len) == enough);
                if (enough) {
                    model.erase(model.begin(), model.begin() + len);
                }
                break;
            }
            case 4:
                if (len == 0) {
                    ring.Reset();
                    model.clear();
                }
                break;
        }
        FUZZ_CHECK(ring.count() == model.size());
        FUZZ_CHECK(ring.capacity() == capacity);
        FUZZ_CHECK(ring.freeSpace() == capacity - model.size());
    }
    return 0;
}
