// Changing comments and nothing else (see include/ccomments/apply_edits.hpp).
// One scanner reads the input; the program text between its comments is
// copied to the result as it stands, and each comment is copied or replaced
// by its new text. A second scanner reads the result as it is written: it
// must find a comment of the same kind and length where each comment of the
// result was put, and no other, so that every byte outside them is the same
// byte as before, in the same order. The two lists of comments are matched
// as they come, so neither is held whole.

#include <ccomments/apply_edits.hpp>

#include <algorithm>
#include <deque>
#include <string_view>
#include <vector>

namespace ccomments {

namespace {

// The result is written, and read by the second scanner, this many bytes at
// a time.
constexpr std::size_t output_block = std::size_t{256} << 10U;

// A comment of the result: where the rewrite put it, or where the second
// scanner found it. `complete` once its length and end are known.
struct result_comment {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    comment_kind kind = comment_kind::block;
    bool closed = false;  // put: must be closed (the old one was); found: is
    bool complete = false;
};

// Where an edit lands in the result, to name the edit a later fault follows.
struct change_mark {
    std::uint64_t result_offset = 0;
    std::uint64_t edit_offset = 0;
};

bool is_blank(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

// A blank that stays on its line: what a line splice may hold between its
// backslash and its line end.
bool is_line_blank(char byte) { return is_blank(byte) && byte != '\n'; }

// The last (up to four) bytes of `earlier` followed by `text` that are not
// blanks within a line: enough to tell whether a line end ends a splice.
std::string significant_tail(std::string_view earlier, std::string_view text) {
    constexpr std::size_t kept = 4;
    std::string tail;
    for (std::size_t at = text.size(); at > 0 && tail.size() < kept; --at) {
        if (!is_line_blank(text[at - 1])) {
            tail.insert(tail.begin(), text[at - 1]);
        }
    }
    const std::size_t wanted = kept - tail.size();
    return std::string(earlier.substr(earlier.size() - std::min(wanted, earlier.size()))) + tail;
}

// True when the significant bytes `tail`, which end with a line end, show a
// line splice: a backslash (or the trigraph "??/") before it, with only
// blanks of the line between. A splice joins the lines rather than parting
// what is on either side.
bool ends_splice(std::string_view tail) {
    const std::string_view before = tail.substr(0, tail.size() - 1);
    return before.ends_with('\\') || before.ends_with("?\?/");
}

bool same_comment(const result_comment& found, const result_comment& put) {
    return found.length == put.length && found.kind == put.kind && (found.closed || !put.closed);
}

// Collects the comments the second scanner finds in the result.
class found_comments final : public comment_handler {
public:
    std::deque<result_comment> comments;

    void on_piece(const comment_piece& piece) override {
        if (piece.first) {
            comments.push_back({.offset = piece.start.offset, .kind = piece.kind});
        }
        result_comment& found = comments.back();
        found.length += piece.text.size();
        if (piece.last) {
            found.closed = piece.closed;
            found.complete = true;
        }
    }
};

}  // namespace

class edit_writer::impl final : public comment_handler {
public:
    impl(std::span<const comment_edit> edits, edit_output& output, language_standard standard)
        : output_(output),
          input_scanner_(*this, {.standard = standard}),
          result_scanner_(found_, {.standard = standard}) {
        edits_.reserve(edits.size());
        for (const comment_edit& edit : edits) {
            edits_.push_back(&edit);
        }
        std::stable_sort(edits_.begin(), edits_.end(), [](const comment_edit* left, const comment_edit* right) {
            return left->offset < right->offset;
        });
    }

    void feed(std::string_view chunk) {
        if (refusal_) {
            return;
        }
        chunk_ = chunk;
        input_scanner_.feed(chunk);
        if (!in_comment_ && !refusal_) {
            copy_input(input_scanner_.settled());
        }
        keep_unwritten_input();
        chunk_ = {};
    }

    std::optional<edit_refusal> finish() {
        if (!refusal_) {
            input_scanner_.finish();
        }
        if (!refusal_) {
            copy_input(input_offset_ + held_.size());
        }
        if (!refusal_ && next_edit_ < edits_.size()) {
            refuse(edits_[next_edit_]->offset, "no comment begins here");
        }
        if (!refusal_) {
            flush();
        }
        if (!refusal_) {
            result_scanner_.finish();
            match_comments(true);
        }
        return refusal_;
    }

    [[nodiscard]] bool refused() const { return refusal_.has_value(); }

    void on_piece(const comment_piece& piece) override {
        if (refusal_) {
            return;
        }
        if (piece.first) {
            begin_comment(piece);
            if (refusal_) {
                return;
            }
        }
        if (edit_ != nullptr) {
            compare_old_text(piece.text);
        } else {
            write(piece.text);
        }
        pass_input(piece.text.size());
        if (piece.last) {
            end_comment(piece);
        }
    }

private:
    void refuse(std::uint64_t offset, std::string reason) {
        if (!refusal_) {
            refusal_ = edit_refusal{.offset = offset, .reason = std::move(reason)};
        }
    }

    // The input's bytes from input_offset_ to `end`: those kept from earlier
    // chunks, then the chunk being fed.
    void copy_input(std::uint64_t end) {
        if (end <= input_offset_) {
            return;
        }
        auto count = static_cast<std::size_t>(end - input_offset_);
        const std::size_t from_held = std::min(count, held_.size());
        write(std::string_view(held_).substr(0, from_held));
        held_.erase(0, from_held);
        count -= from_held;
        write(chunk_.substr(chunk_used_, count));
        chunk_used_ += count;
        input_offset_ = end;
    }

    // After a feed: the bytes of the chunk not yet written or passed over,
    // which the scanner still has to settle, kept for the next chunk.
    void keep_unwritten_input() {
        if (chunk_used_ < chunk_.size()) {
            held_.append(chunk_.substr(chunk_used_));
        }
        chunk_used_ = 0;
    }

    // A piece of comment reported, which is written or replaced: its bytes
    // in the input are passed over.
    void pass_input(std::size_t count) {
        const std::size_t from_held = std::min(count, held_.size());
        held_.erase(0, from_held);
        chunk_used_ += count - from_held;
        input_offset_ += count;
    }

    void begin_comment(const comment_piece& piece) {
        copy_input(piece.start.offset);
        if (next_edit_ < edits_.size() && edits_[next_edit_]->offset < piece.start.offset) {
            refuse(edits_[next_edit_]->offset, "no comment begins here");
            return;
        }
        in_comment_ = true;
        edit_ = nullptr;
        if (next_edit_ < edits_.size() && edits_[next_edit_]->offset == piece.start.offset) {
            edit_ = edits_[next_edit_++];
            old_length_ = 0;
            old_matches_ = true;
        } else {
            put_.push_back({.offset = result_offset_, .kind = piece.kind});
        }
    }

    void compare_old_text(std::string_view text) {
        const std::string_view expected = edit_->old_text;
        old_matches_ = old_matches_ && old_length_ + text.size() <= expected.size() &&
                       expected.substr(static_cast<std::size_t>(old_length_), text.size()) == text;
        old_length_ += text.size();
    }

    void end_comment(const comment_piece& piece) {
        in_comment_ = false;
        if (edit_ == nullptr) {
            result_comment& kept = put_.back();
            kept.length = result_offset_ - kept.offset;
            kept.closed = piece.closed;
            kept.complete = true;
            return;
        }
        if (auto reason = mismatch(piece)) {
            refuse(edit_->offset, std::move(*reason));
            return;
        }
        if (next_edit_ < edits_.size() && edits_[next_edit_]->offset == edit_->offset) {
            refuse(edit_->offset, "another edit names the same comment");
            return;
        }
        changes_.push_back({.result_offset = result_offset_, .edit_offset = edit_->offset});
        if (edit_->new_text.empty()) {
            watch_for_joined_tokens();
            return;
        }
        put_.push_back({.offset = result_offset_,
                        .length = edit_->new_text.size(),
                        .kind = piece.kind,
                        .closed = piece.closed,
                        .complete = true});
        write(edit_->new_text);
    }

    // Why the edit does not name the comment just read, or nothing when it
    // does and may be made to it.
    [[nodiscard]] std::optional<std::string> mismatch(const comment_piece& last) const {
        if (edit_->old_text.size() != edit_->length) {
            return "the edit's text is not " + std::to_string(edit_->length) + " bytes long";
        }
        if (old_length_ != edit_->length) {
            return "the comment here is " + std::to_string(old_length_) + " bytes long, not " +
                   std::to_string(edit_->length);
        }
        if (!old_matches_) {
            return "the comment here holds other bytes than the edit says";
        }
        if (edit_->new_text.empty() && last.kind == comment_kind::line && last.closed) {
            return "removing a line comment would join its line to the next";
        }
        return std::nullopt;
    }

    // A comment removed here leaves the bytes on either side next to each
    // other: they could lex as one token unless one side is the edge of the
    // result or a blank. The byte after is known when it is written.
    void watch_for_joined_tokens() {
        if (result_offset_ == 0) {
            return;
        }
        const std::string tail = significant_tail(flushed_tail_, buffer_);
        const char before = buffer_.empty() ? last_flushed_ : buffer_.back();
        if (!join_watch_ && (!is_blank(before) || (before == '\n' && ends_splice(tail)))) {
            join_watch_ = edit_->offset;
        }
    }

    // Adds `bytes` to the result.
    void write(std::string_view bytes) {
        if (bytes.empty() || refusal_) {
            return;
        }
        if (join_watch_ && !is_blank(bytes.front())) {
            refuse(*join_watch_, "removing the comment would join the code on either side");
            return;
        }
        join_watch_.reset();
        result_offset_ += bytes.size();
        if (buffer_.size() + bytes.size() > output_block) {
            flush();
        }
        if (bytes.size() >= output_block) {
            send(bytes);
        } else {
            buffer_.append(bytes);
        }
    }

    void flush() {
        if (!buffer_.empty()) {
            send(buffer_);
            buffer_.clear();
        }
    }

    // Writes a block of the result out, and has the second scanner read it.
    void send(std::string_view block) {
        output_.write(block);
        result_scanner_.feed(block);
        flushed_tail_ = significant_tail(flushed_tail_, block);
        last_flushed_ = block.back();
        match_comments(false);
    }

    // Matches the comments the second scanner found against those the
    // rewrite put, as far as both are known; at the end, all of them.
    void match_comments(bool at_end) {
        std::deque<result_comment>& found = found_.comments;
        while (!found.empty() && !put_.empty()) {
            const result_comment& seen = found.front();
            const result_comment& wanted = put_.front();
            if (seen.offset != wanted.offset) {
                return differ(std::min(seen.offset, wanted.offset));
            }
            if (!seen.complete || !wanted.complete) {
                return;
            }
            if (!same_comment(seen, wanted)) {
                return differ(seen.offset);
            }
            found.pop_front();
            put_.pop_front();
        }
        if (at_end && !found.empty()) {
            differ(found.front().offset);
        } else if (at_end && !put_.empty()) {
            differ(put_.front().offset);
        }
    }

    // The result's scan differs from the rewrite at `offset`: the edit at
    // fault is the last one made at or before it (the scan agrees up to the
    // first edit).
    void differ(std::uint64_t offset) {
        const auto after =
            std::upper_bound(changes_.begin(), changes_.end(), offset,
                             [](std::uint64_t at, const change_mark& change) { return at < change.result_offset; });
        if (after == changes_.begin()) {
            refuse(changes_.empty() ? edits_.front()->offset : changes_.front().edit_offset,
                   "the replacement would change the code");
            return;
        }
        refuse((after - 1)->edit_offset, "the replacement would change the code");
    }

    edit_output& output_;
    scanner input_scanner_;
    found_comments found_;
    scanner result_scanner_;
    std::vector<const comment_edit*> edits_;  // by offset
    std::size_t next_edit_ = 0;

    std::string_view chunk_;    // being fed
    std::size_t chunk_used_ = 0;  // of its bytes, written or passed over
    std::string held_;          // input bytes from input_offset_ that came before chunk_
    std::uint64_t input_offset_ = 0;  // the input is written or passed over up to here

    bool in_comment_ = false;
    const comment_edit* edit_ = nullptr;  // of the comment being read
    std::uint64_t old_length_ = 0;
    bool old_matches_ = true;

    std::string buffer_;  // of the result, not yet sent
    std::uint64_t result_offset_ = 0;  // bytes of the result made
    std::string flushed_tail_;  // the significant tail of what was sent
    char last_flushed_ = 0;
    std::optional<std::uint64_t> join_watch_;  // the removal whose next byte must be a blank

    std::deque<result_comment> put_;
    std::vector<change_mark> changes_;  // in the order of the result
    std::optional<edit_refusal> refusal_;
};

edit_writer::edit_writer(std::span<const comment_edit> edits, edit_output& output, language_standard standard)
    : impl_(std::make_unique<impl>(edits, output, standard)) {}

edit_writer::~edit_writer() = default;

void edit_writer::feed(std::string_view chunk) { impl_->feed(chunk); }

std::optional<edit_refusal> edit_writer::finish() { return impl_->finish(); }

bool edit_writer::refused() const { return impl_->refused(); }

namespace {

class string_output final : public edit_output {
public:
    std::string text;
    void write(std::string_view bytes) override { text.append(bytes); }
};

}  // namespace

edit_result apply_edits(std::string_view input, std::span<const comment_edit> edits, language_standard standard) {
    if (edits.empty()) {
        return {.text = std::string(input), .refusal = std::nullopt};
    }
    string_output output;
    output.text.reserve(input.size());
    edit_writer writer(edits, output, standard);
    writer.feed(input);
    if (auto refusal = writer.finish()) {
        return {.text = {}, .refusal = std::move(refusal)};
    }
    return {.text = std::move(output.text), .refusal = std::nullopt};
}

}  // namespace ccomments
