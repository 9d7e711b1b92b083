// Comment bytes blanked for --strip (see blanking.hpp).

#include "blanking.hpp"

#include <algorithm>
#include <cstring>

namespace ccomments {

// Replaces comment text with spaces while copying its line feeds and the carriage returns right
// before them, so the byte count stays the same. A comment may come in several pieces: blank holds
// back a carriage return that ends one piece and decides on it when the next call shows what
// follows. The final call must therefore set last, even with an empty text, or a held byte is
// never written.
comment_blanker::comment_blanker(text_output& output) : output_(output) { spaces_.fill(' '); }

void comment_blanker::write_spaces(std::size_t count) {
    while (count != 0) {
        const std::size_t run = std::min(count, spaces_.size());
        output_.write(spaces_.data(), run);
        count -= run;
    }
}

void comment_blanker::blank(std::string_view text, bool last) {
    if (carriage_return_waits_) {
        carriage_return_waits_ = false;
        output_.put(!text.empty() && text.front() == line_feed ? carriage_return : ' ');
    }
    if (!last && !text.empty() && text.back() == carriage_return) {
        text.remove_suffix(1);
        carriage_return_waits_ = true;
    }
    // performance-critical: each line feed is found once, and the spaces
    // before it go out a row at a time.
    while (!text.empty()) {
        const void* found = std::memchr(text.data(), line_feed, text.size());
        if (found == nullptr) {
            bytes_searched_ += text.size();
            write_spaces(text.size());
            return;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        bytes_searched_ += at + 1;
        // For "a", CR, LF, at is 2 and text[1] is the CR: one space goes out, then CR and LF.
        const bool after_carriage_return = at != 0 && text[at - 1] == carriage_return;
        write_spaces(after_carriage_return ? at - 1 : at);
        if (after_carriage_return) {
            output_.put(carriage_return);
        }
        output_.put(line_feed);
        text.remove_prefix(at + 1);
    }
}

}  // namespace ccomments
