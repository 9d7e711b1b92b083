// The program's comment extractor: the input read a block at a time and fed
// to the library's block scanner, whose pieces a comment_writer writes to the output.
// The program compiles the library's block scanner once more, with the writer
// itself as its handler: writing a piece is then inlined into the scan, where
// a call through the API's handler costs a measurable share of the whole run.
// It runs the form of the scanner the library would choose.

#include <cstring>
#include <type_traits>

#include "byte_buffer.hpp"
#include "extract.hpp"
#include "library/byte_search.hpp"
#include "library/scan_kernel.hpp"
#include "library/trigraph.hpp"

namespace ccomments {

// Defined before the scanner forms below, which inline it.
void comment_writer::on_piece(const comment_piece& piece) {
    output_.write(piece.text.data(), piece.text.size());
    if (piece.last && piece.kind == comment_kind::block) {
        output_.put('\n');
    }
}

#include "library/block_scanner_forms.inc"

namespace {

template <typename Scanner>
void extract_with(text_input& input, text_output& output) {
    const auto block = make_byte_buffer(read_block_size);
    comment_writer writer(output);
    Scanner scan(writer, {});
    for (;;) {
        const std::size_t count = input.read({block.get(), read_block_size});
        if (count == 0) {
            scan.finish();
            return;
        }
        scan.feed(block.get(), count);
    }
}

}  // namespace

void extract_comments(text_input& input, text_output& output) {
    with_block_scanner<comment_writer>(current_scan_kernel(), [&](auto form) {
        extract_with<typename decltype(form)::type>(input, output);
    });
}

void extract_standard_comments(text_input& input, text_output& output, language_standard standard) {
    if (standard == language_standard::classic) {
        extract_comments(input, output);
        return;
    }
    const auto block = make_byte_buffer(read_block_size);
    comment_writer writer(output);
    scanner scan(writer, {.standard = standard});
    feed_all(input, scan, {block.get(), read_block_size});
}

void feed_all(text_input& input, scanner& scan, std::span<char> block) {
    for (;;) {
        const std::size_t count = input.read(block);
        if (count == 0) {
            scan.finish();
            return;
        }
        scan.feed({block.data(), count});
    }
}

}  // namespace ccomments
