#pragma once
// What a fuzz target does when two results differ: print both, readably, and
// abort, so that libFuzzer keeps the input.

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace ccomments::fuzzing {

// Control bytes and bytes above 0x7e as \xNN, so that CR, NUL and Ctrl-Z show.
inline void print_escaped(const char* label, const std::string& bytes) {
    constexpr std::string_view hex_digits = "0123456789abcdef";
    std::cerr << label << " (" << bytes.size() << " bytes): \"";
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code > 0x7e || byte == '"' || byte == '\\') {
            std::cerr << "\\x" << hex_digits[code >> 4U] << hex_digits[code & 0xfU];
        } else {
            std::cerr << byte;
        }
    }
    std::cerr << "\"\n";
}

inline void expect_same(const std::string& what, const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return;
    }
    std::cerr << "mismatch: " << what << '\n';
    print_escaped("expected", expected);
    print_escaped("actual  ", actual);
    std::abort();
}

inline void expect_true(const std::string& what, bool condition) {
    if (!condition) {
        std::cerr << "failed: " << what << '\n';
        std::abort();
    }
}

}  // namespace ccomments::fuzzing
