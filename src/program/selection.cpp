// The comments --doc and --leading keep (see selection.hpp).

#include "selection.hpp"

#include <algorithm>

namespace ccomments {

namespace {

bool is_blank(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

}  // namespace

void comment_selection::on_piece(const comment_piece& piece) {
    if (piece.first) {
        if (leading_only_) {
            check_for_code(piece.start.offset);
        }
        selected_ = !(leading_only_ && code_seen_);
        deciding_ = selected_ && doc_only_;
        opening_text_.clear();
    }
    checked_ += piece.text.size();
    if (deciding_) {
        decide_documentation(piece);
    } else if (selected_) {
        next_.on_piece(piece);
    }
}

// Passes the comment on once its opening bytes are known to open a
// documentation comment, with the pieces that waited for them as one.
void comment_selection::decide_documentation(const comment_piece& piece) {
    if (opening_text_.empty() && (piece.text.size() >= documentation_opening_size || piece.last)) {
        deciding_ = false;
        selected_ = is_documentation_comment(piece.text.substr(0, documentation_opening_size));
        if (selected_) {
            next_.on_piece(piece);
        }
        return;
    }
    if (opening_text_.empty()) {
        opening_ = piece;
    }
    opening_text_.append(piece.text);
    if (opening_text_.size() < documentation_opening_size && !piece.last) {
        return;
    }
    deciding_ = false;
    selected_ = is_documentation_comment(std::string_view(opening_text_).substr(0, documentation_opening_size));
    if (selected_) {
        comment_piece joined = opening_;
        joined.text = opening_text_;
        joined.last = piece.last;
        joined.closed = piece.closed;
        next_.on_piece(joined);
    }
}

void comment_selection::take_block(std::string_view block, std::uint64_t offset) {
    if (leading_only_) {
        window_.take_block(block, offset);
    }
}

void comment_selection::settle(std::uint64_t settled) {
    if (leading_only_) {
        check_for_code(settled);
        window_.keep_from(checked_);
    }
}

void comment_selection::start_over() {
    selected_ = false;
    deciding_ = false;
    code_seen_ = false;
    checked_ = 0;
    window_.clear();
}

// Reads the bytes outside comments up to `offset` for a code byte, until
// one is found.
void comment_selection::check_for_code(std::uint64_t offset) {
    if (!code_seen_) {
        window_.visit(checked_, offset, [this](std::string_view bytes) {
            code_seen_ = code_seen_ || !std::all_of(bytes.begin(), bytes.end(), is_blank);
        });
    }
    checked_ = std::max(checked_, offset);
}

}  // namespace ccomments
