// Counting the lines of an input by kind: code, comment, blank (see
// line_counter in ccomments.hpp). The scanner reports the comments; the
// bytes between them, read from an input_window, are code or blanks.

#include <ccomments/ccomments.hpp>

#include <cstring>

#include "input_window.hpp"

namespace ccomments {

namespace {

bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\v' || byte == '\f'; }

// The kind of the line under way, and the counts of the lines before it.
class line_tally {
public:
    // Bytes outside comments.
    void code(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto* line_feed = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
            const std::size_t length = line_feed != nullptr ? static_cast<std::size_t>(line_feed - bytes.data()) : bytes.size();
            for (std::size_t at = 0; at < length && !has_code_; ++at) {
                has_code_ = !is_blank(bytes[at]);
            }
            started_ = started_ || length != 0;
            if (line_feed == nullptr) {
                return;
            }
            end_line();
            bytes.remove_prefix(length + 1);
        }
    }

    // Bytes of a comment.
    void comment(std::string_view bytes) {
        while (!bytes.empty()) {
            has_comment_ = true;
            started_ = true;
            const auto* line_feed = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
            if (line_feed == nullptr) {
                return;
            }
            end_line();
            bytes.remove_prefix(static_cast<std::size_t>(line_feed - bytes.data()) + 1);
        }
    }

    // The counts, the last line counted when it has a byte.
    line_counts finish() {
        if (started_) {
            end_line();
        }
        const line_counts counted = counts_;
        *this = line_tally();
        return counted;
    }

private:
    void end_line() {
        ++counts_.lines;
        ++(has_code_ ? counts_.code : has_comment_ ? counts_.comment : counts_.blank);
        has_code_ = false;
        has_comment_ = false;
        started_ = false;
    }

    line_counts counts_;
    bool has_code_ = false;
    bool has_comment_ = false;
    bool started_ = false;  // the line under way has a byte
};

}  // namespace

class line_counter::impl final : public comment_handler {
public:
    explicit impl(language_standard standard) : scanner_(*this, {.standard = standard}) {}

    void feed(std::string_view chunk) {
        window_.take_block(chunk, scanner_.offset());
        scanner_.feed(chunk);
        code_through(scanner_.settled());
        window_.keep_from(counted_);
    }

    line_counts finish() {
        scanner_.finish();
        code_through(window_.end());
        window_.clear();
        counted_ = 0;
        return tally_.finish();
    }

    void on_piece(const comment_piece& piece) override {
        if (piece.first) {
            code_through(piece.start.offset);
        }
        tally_.comment(piece.text);
        counted_ += piece.text.size();
    }

private:
    void code_through(std::uint64_t offset) {
        window_.visit(counted_, offset, [this](std::string_view bytes) { tally_.code(bytes); });
        counted_ = std::max(counted_, offset);
    }

    scanner scanner_;
    input_window window_;
    line_tally tally_;
    std::uint64_t counted_ = 0;  // every byte before this offset is tallied
};

line_counter::line_counter(language_standard standard) : impl_(std::make_unique<impl>(standard)) {}
line_counter::line_counter(line_counter&& other) noexcept = default;
line_counter& line_counter::operator=(line_counter&& other) noexcept = default;
line_counter::~line_counter() = default;

void line_counter::feed(std::string_view chunk) { impl_->feed(chunk); }

line_counts line_counter::finish() { return impl_->finish(); }

line_counts count_lines(std::string_view input, language_standard standard) {
    line_counter counter(standard);
    counter.feed(input);
    return counter.finish();
}

}  // namespace ccomments
