#pragma once
// The comment scanner: reads a C or C++ source text and writes its comments.
//
// A block comment goes out from "/*" through "*/" and then LF, a line comment
// from "//" through the LF that ends its line. String and character literals
// are skipped, escapes included, so comment markers inside them open nothing.
// Trigraphs count in program text and literals and are copied raw in comments.
// A block comment cut off by the end of input still gets its LF; a line comment
// cut off gets none.
//
// Both functions give the same bytes. They leave the last output in `output`'s
// buffer, and throw write_error when the output fails.

#include "text_stream.hpp"

namespace ccomments {

using comment_extractor = void (*)(text_input& input, text_output& output);

// One character at a time through the source reader's window: the plain form
// of the rules, kept as the reference the block form is tested against.
void extract_comments_reference(text_input& input, text_output& output);

// A block at a time, with a vector search for the next byte that matters.
void extract_comments(text_input& input, text_output& output);

}  // namespace ccomments
