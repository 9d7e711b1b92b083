#pragma once
// The program's comment extractors: they read a C or C++ source text through
// the stream layer and write its comments, as the program does: each comment's
// bytes as in the input and, after a block comment (closed or cut off by the
// end of input), an LF.
//
// Both give the same bytes. They leave the last output in `output`'s buffer,
// and throw write_error when the output fails.

#include <ccomments/ccomments.hpp>

#include "text_stream.hpp"

namespace ccomments {

using comment_extractor = void (*)(text_input& input, text_output& output);

// The block scanner of the public API, in the form scanners use now
// (scan_kernel.hpp), compiled with the writer below as its handler and fed
// the input a block at a time.
void extract_comments(text_input& input, text_output& output);

// The byte-at-a-time reference below, with the same output.
void extract_comments_reference(text_input& input, text_output& output);

// One character at a time through the source reader's window: the plain form
// of the rules, kept as the reference the block scanner is tested against.
// Reports what `input` delivers to `handler` as the block scanner would with
// lines tracked, in pieces of its own size.
void find_comments_reference(text_input& input, comment_handler& handler);

// Writes each piece it receives to `output`, and an LF after each block
// comment.
class comment_writer final : public comment_handler {
public:
    explicit comment_writer(text_output& output) : output_(output) {}
    void on_piece(const comment_piece& piece) override;

private:
    text_output& output_;
};

}  // namespace ccomments
