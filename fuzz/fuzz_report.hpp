#pragma once
// What a fuzz target does when two results differ: print both, readably, and
// abort, so that libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ccomments::fuzzing {

// Control bytes and bytes above 0x7e as \xNN, so that CR, NUL and Ctrl-Z show.
inline void print_escaped(const char* label, const std::string& bytes) {
    std::fprintf(stderr, "%s (%zu bytes): \"", label, bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code > 0x7e || byte == '"' || byte == '\\') {
            std::fprintf(stderr, "\\x%02x", code);
        } else {
            std::fputc(byte, stderr);
        }
    }
    std::fputs("\"\n", stderr);
}

inline void expect_same(const std::string& what, const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return;
    }
    std::fprintf(stderr, "mismatch: %s\n", what.c_str());
    print_escaped("expected", expected);
    print_escaped("actual  ", actual);
    std::abort();
}

inline void expect_true(const std::string& what, bool condition) {
    if (!condition) {
        std::fprintf(stderr, "failed: %s\n", what.c_str());
        std::abort();
    }
}

}  // namespace ccomments::fuzzing
