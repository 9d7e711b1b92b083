#pragma once
// The source character reader: the scanner's only way to the input.
//
// It keeps a window of three characters, the one delivered last and two of
// lookahead, and on request delivers a trigraph as its replacement character.
// This is the plain one-character-at-a-time form; the block scanner in
// fast_scanner.cpp gives the same results in bulk and is tested against it.

#include "text_stream.hpp"

namespace ccomments {

class source_reader {
public:
    explicit source_reader(char_input& input) : input_(input) {}

    // Shifts the window by one and returns its front: a byte 0 to 255, -1 at
    // end of input, or, when `translate` is set and a trigraph starts at the
    // front, its replacement. The first two calls only fill the lookahead and
    // return 0.
    int next_char(bool translate);

private:
    char_input& input_;
    int current = 0;
    int lookahead1 = 0;
    int lookahead2 = 0;
};

}  // namespace ccomments
