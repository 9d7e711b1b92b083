// The program's comment extractors: the input read a block at a time and fed
// to a scanner, whose pieces a comment_writer writes to the output.

#include "byte_buffer.hpp"
#include "scanner.hpp"

namespace ccomments {

namespace {

constexpr std::size_t block_size = std::size_t{128} * 1024;

}  // namespace

void comment_writer::on_piece(const comment_piece& piece) {
    output_.write(piece.text.data(), piece.text.size());
    if (piece.last && piece.kind == comment_kind::block) {
        output_.put('\n');
    }
}

void extract_comments(text_input& input, text_output& output) {
    const auto block = make_byte_buffer(block_size);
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
