#pragma once
// Conversion of text received from the server (EUC-KR) to UTF-8 for display.

#include <string>

class StrConv {
public:
    // Converts a 0-terminated EUC-KR text to UTF-8. Any conversion error (an invalid byte, a
    // text that ends inside a two-byte character) gives an empty text, never a partial one.
    // A null pointer counts as an empty text. Safe to call from any thread.
    static std::string a2u(const char* text);
    // The same for a held string, up to its first 0 byte (where a wire string ends).
    static std::string a2u(const std::string& text) { return a2u(text.c_str()); }
};
