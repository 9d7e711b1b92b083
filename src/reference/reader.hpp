#pragma once
// The source character reader: the scanner's only way to the input.
//
// It keeps a window of three characters, the one delivered last and two of
// lookahead, and on request delivers a trigraph as its replacement character.
// It also knows where the character it delivered last stands: the offset of
// its first byte, its line and its column. This is the plain
// one-character-at-a-time form; the block scanner (block_scanner.inc) gives
// the same results in bulk and is tested against it.

#include <ccomments/ccomments.hpp>
#include <cstdint>

#include "program/text_stream.hpp"

namespace ccomments {

class source_reader {
public:
    explicit source_reader(char_input& input) : input_(input) {}

    // Shifts the window by one and returns its front: a byte 0 to 255, -1 at
    // end of input, or, when `translate` is set and a trigraph starts at the
    // front, its replacement. The first two calls only fill the lookahead and
    // return 0.
    int next_char(bool translate);

    // Where the character delivered last begins (a trigraph at its first "?").
    [[nodiscard]] source_position position() const {
        return {current_offset_, line_, current_offset_ - line_start_ + 1};
    }

private:
    int fetch();

    char_input& input_;
    int current = 0;
    int lookahead1 = 0;
    int lookahead2 = 0;
    // The input offsets of the window's characters, and the count of bytes
    // fetched so far.
    std::uint64_t current_offset_ = 0;
    std::uint64_t lookahead1_offset_ = 0;
    std::uint64_t lookahead2_offset_ = 0;
    std::uint64_t fetched_ = 0;
    // The line of `current`, and the offset where it begins.
    std::uint64_t line_ = 1;
    std::uint64_t line_start_ = 0;
};

}  // namespace ccomments
