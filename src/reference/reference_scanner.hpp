#pragma once
// The reference scanner: the comment rules one character at a time, through
// the source reader's window. Slow and plain on purpose: the library's block
// scanner and the program are tested, fuzzed and benchmarked against it.

#include <ccomments/ccomments.hpp>
#include <string_view>

#include "program/extract.hpp"
#include "program/text_stream.hpp"

namespace ccomments {

// Reports what `input` delivers to `handler` as the block scanner would with
// lines tracked, in pieces of its own size.
void find_comments_reference(text_input& input, comment_handler& handler);

// The program's extractor (program/extract.hpp) with the reference in place
// of the block scanner: the same output.
void extract_comments_reference(text_input& input, text_output& output);

// The same by the rules of a language standard (classic: as above). For a
// standard, the reference reads the whole input first, and reports each
// comment as one piece.
void find_standard_comments_reference(text_input& input, comment_handler& handler, language_standard standard);
void extract_standard_comments_reference(text_input& input, text_output& output, language_standard standard);

// The comments of a whole input by the rules of a standard other than the
// classic rules (standard_reference.cpp).
void find_comments_in_standard(std::string_view input, language_standard standard, comment_handler& handler);

}  // namespace ccomments
