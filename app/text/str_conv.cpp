#include "app/text/str_conv.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// One converter per call: iconv handles keep conversion state and must not be shared between
// threads, and opening one is cheap next to drawing the text it produces.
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
        // EUC-KR spends at least one byte per character and UTF-8 at most three for the same
        // character, so 2 x (n + 1) holds every result; E2BIG still grows the buffer rather
        // than trusting that.
        std::vector<char> buffer(2 * (length + 1));
        char* in = const_cast<char*>(input);
        size_t inLeft = length;
        size_t written = 0;
        // A last call with no input flushes any pending state; EUC-KR keeps none, but a
        // stateful decoder would drop its tail without it.
        bool flushed = false;
        while (!flushed) {
            char* out = buffer.data() + written;
            size_t outLeft = buffer.size() - written;
            const bool flushing = inLeft == 0;
            const size_t rc = iconv(handle_, flushing ? nullptr : &in, &inLeft, &out, &outLeft);
            written = buffer.size() - outLeft;
            if (rc == static_cast<size_t>(-1)) {
                if (errno != E2BIG) {
                    return false;  // EILSEQ, or EINVAL: the text ends inside a character
                }
                buffer.resize(buffer.size() * 2);
                continue;
            }
            flushed = flushing;
        }
        output.assign(buffer.data(), written);
        return true;
    }

private:
    iconv_t handle_;
};

}  // namespace

std::string StrConv::a2u(const char* text) {
    if (text == nullptr || *text == '\0') {
        return {};
    }
    EucKrToUtf8 converter;
    if (!converter.isOpen()) {
        return {};
    }
    std::string result;
    if (!converter.convert(text, std::strlen(text), result)) {
        return {};
    }
    return result;
}
