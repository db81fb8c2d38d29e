#include "app/text/str_conv.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// One converter per thread, opened on first use and kept: iconv handles keep conversion state
// and must not be shared between threads, and opening and closing one for every name of a
// table's user list cost more than the rest of the list's handling.
class EucKrToUtf8 {
public:
    EucKrToUtf8() : handle_(iconv_open("utf-8", "euc-kr")) {}
    ~EucKrToUtf8() {
        if (isOpen()) {
            iconv_close(handle_);
        }
    }
    EucKrToUtf8(const EucKrToUtf8&) = delete;
    EucKrToUtf8& operator=(const EucKrToUtf8&) = delete;

    bool isOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; false on any invalid or incomplete sequence.
    bool convert(const char* input, size_t length, std::string& output) {
        // Back to the initial state: the last conversion may have stopped inside a character.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // EUC-KR spends at least one byte per character and UTF-8 at most three for the same
        // character, so 2 x (n + 1) holds every result; E2BIG still grows the buffer rather
        // than trusting that.
        output.resize(2 * (length + 1));
        char* in = const_cast<char*>(input);
        size_t inLeft = length;
        size_t written = 0;
        // A last call with no input flushes any pending state; EUC-KR keeps none, but a
        // stateful decoder would drop its tail without it.
        bool flushed = false;
        while (!flushed) {
            char* out = output.data() + written;
            size_t outLeft = output.size() - written;
            const bool flushing = inLeft == 0;
            const size_t rc = iconv(handle_, flushing ? nullptr : &in, &inLeft, &out, &outLeft);
            written = output.size() - outLeft;
            if (rc == static_cast<size_t>(-1)) {
                if (errno != E2BIG) {
                    return false;  // EILSEQ, or EINVAL: the text ends inside a character
                }
                output.resize(output.size() * 2);
                continue;
            }
            flushed = flushing;
        }
        output.resize(written);
        return true;
    }

private:
    iconv_t handle_;
};

// EUC-KR keeps ASCII as it is, and most names and texts on the wire are plain ASCII.
bool isAscii(const char* text, size_t length) {
    return std::all_of(text, text + length,
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string StrConv::a2u(const char* text) {
    if (text == nullptr || *text == '\0') {
        return {};
    }
    const size_t length = std::strlen(text);
    if (isAscii(text, length)) {
        return std::string(text, length);
    }
    thread_local EucKrToUtf8 converter;
    if (!converter.isOpen()) {
        return {};
    }
    std::string result;
    if (!converter.convert(text, length, result)) {
        return {};
    }
    return result;
}
