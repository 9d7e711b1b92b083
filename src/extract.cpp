// The program's comment extractors: the input read a block at a time and fed
// to a scanner, whose pieces a comment_writer writes to the output.

#include <memory>

#include "scanner.hpp"

namespace ccomments {

namespace {

constexpr std::size_t block_size = std::size_t{128} * 1024;

}  // namespace

void comment_writer::on_piece(const comment_piece& piece) {
    const char* const bytes = piece.text.data();
    const std::size_t size = piece.text.size();
    if (piece.kind == comment_kind::block) {
        output_.write(bytes, size);
        if (piece.last) {
            output_.put('\n');
        }
        return;
    }
    // Only the LF that closes a line comment can be an LF.
    if (piece.closed) {
        output_.write_without_line_feeds(bytes, size - 1);
        output_.put('\n');
    } else {
        output_.write_without_line_feeds(bytes, size);
    }
}

void extract_comments(text_input& input, text_output& output) {
    const auto block = std::make_unique_for_overwrite<char[]>(block_size);
    comment_writer writer(output);
    scanner scan(writer);
    for (;;) {
        const std::size_t count = input.read({block.get(), block_size});
        if (count == 0) {
            scan.finish();
            return;
        }
        scan.feed({block.get(), count});
    }
}

void extract_comments_reference(text_input& input, text_output& output) {
    comment_writer writer(output);
    find_comments_reference(input, writer);
}

}  // namespace ccomments
