// The one-call form of the library: a whole input scanned at once, its
// comments gathered whole. It has a file of its own: beside the scanner, the
// compiler would guess its handler at every piece the scanner reports, a
// guess that costs every other handler, the program's included.

#include <ccomments/ccomments.hpp>

namespace ccomments {

namespace {

// Joins the pieces of each comment of a single input into one comment whose
// text is a view into that input.
class comment_collector final : public comment_handler {
public:
    explicit comment_collector(std::string_view input) : input_(input) {}

    void on_piece(const comment_piece& piece) override {
        if (piece.first) {
            comments_.push_back({piece.kind, piece.start, {}, false, false});
            length_ = 0;
        }
        length_ += piece.text.size();
        if (piece.last) {
            comment& done = comments_.back();
            done.text = input_.substr(static_cast<std::size_t>(done.start.offset), length_);
            done.closed = piece.closed;
            done.doc = is_documentation_comment(done.text.substr(0, 4));
        }
    }

    std::vector<comment> take() { return std::move(comments_); }

private:
    std::string_view input_;
    std::vector<comment> comments_;
    std::size_t length_ = 0;
};

}  // namespace

bool is_documentation_comment(std::string_view text) {
    const auto after = [text](std::size_t position) { return position < text.size() ? text[position] : '\0'; };
    if (text.starts_with("///")) {
        return after(3) != '/';
    }
    if (text.starts_with("/**")) {
        return after(3) != '/' && after(3) != '*';
    }
    return text.starts_with("//!") || text.starts_with("/*!");
}

std::vector<comment> find_comments(std::string_view input, language_standard standard) {
    comment_collector collector(input);
    scanner scan(collector, {.track_lines = true, .standard = standard});
    scan.feed(input);
    scan.finish();
    return collector.take();
}

}  // namespace ccomments
