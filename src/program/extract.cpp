// The program's comment extractor: the input read a block at a time and fed
// to the library's scanners, whose pieces a comment_writer writes to the
// output. The program compiles the library's scanners once more, with the
// writer itself as their handler: writing a piece is then inlined into the
// scan, where a call through the API's handler costs a measurable share of
// the whole run. It runs the form of the scanner the library would choose.

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "byte_buffer.hpp"
#include "extract.hpp"
#include "library/byte_search.hpp"
#include "library/lexing_rules.hpp"
#include "library/scan_kernel.hpp"
#include "library/standard_lexing.hpp"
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
void extract_with(text_input& input, text_output& output, language_standard standard) {
    const auto block = make_byte_buffer(read_block_size);
    comment_writer writer(output);
    Scanner scan(writer, {.standard = standard});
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
    extract_standard_comments(input, output, language_standard::classic);
}

void extract_standard_comments(text_input& input, text_output& output, language_standard standard) {
    with_scanner_form(current_scan_kernel(), [&](auto form) {
        using scanners = typename decltype(form)::type;
        if (standard == language_standard::classic) {
            extract_with<typename scanners::template block<comment_writer>>(input, output, standard);
        } else {
            extract_with<typename scanners::template standard<comment_writer>>(input, output, standard);
        }
    });
}

}  // namespace ccomments
