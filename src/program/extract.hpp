#pragma once
// The program's comment extractor: it reads a C or C++ source text through
// the stream layer and writes its comments: each comment's bytes as in the
// input and, after a block comment (closed or cut off by the end of input),
// an LF. It leaves the last output in `output`'s buffer, and throws
// write_error when the output fails.

#include <ccomments/ccomments.hpp>
#include <cstddef>
#include <functional>

#include "text_stream.hpp"

namespace ccomments {

using comment_extractor = std::function<void(text_input& input, text_output& output)>;

// The block the program reads its input into, for every output.
constexpr std::size_t read_block_size = std::size_t{128} * 1024;

// The block scanner of the public API, in the form scanners use now
// (library/scan_kernel.hpp), compiled with the writer below as its handler
// and fed the input a block at a time.
void extract_comments(text_input& input, text_output& output);

// The same by the rules of a language standard, through the library's
// scanner; classic is extract_comments.
void extract_standard_comments(text_input& input, text_output& output, language_standard standard);

// Writes each piece it receives to `output`, and an LF after each block
// comment.
class comment_writer final : public comment_handler {
public:
    explicit comment_writer(text_output& output) : output_(output) {}
    void on_piece(const comment_piece& piece) override;
    // Only the bytes are written: the scanners need not find where a comment
    // starts (block_scanner.inc).
    static constexpr bool reads_start = false;

private:
    text_output& output_;
};

}  // namespace ccomments
