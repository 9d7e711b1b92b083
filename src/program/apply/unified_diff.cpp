// Writing a unified diff from the known changes of --apply (see
// unified_diff.hpp).

#include "unified_diff.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ccomments {

namespace {

constexpr std::size_t context_lines = 3;

// Appends `line` after `mark`, and the note a last line without a line end
// needs.
void append_line(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (!line.ends_with('\n')) {
        out += "\n\\ No newline at end of file\n";
    }
}

// "-START,COUNT": a count of 0 starts after the line before.
std::string range_of(std::uint64_t first, std::uint64_t end) {
    const std::uint64_t count = end - first;
    return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

}  // namespace

diff_writer::diff_writer(std::string_view name, std::span<const comment_edit> edits) : name_(name) {
    for (const comment_edit& edit : edits) {
        if (edit.new_text != edit.old_text) {
            changes_.push_back(&edit);
        }
    }
    std::sort(changes_.begin(), changes_.end(),
              [](const comment_edit* left, const comment_edit* right) { return left->offset < right->offset; });
}

void diff_writer::feed(std::string_view chunk) {
    if (changes_.empty()) {
        return;
    }
    while (!chunk.empty()) {
        const std::size_t line_feed = chunk.find('\n');
        const std::size_t taken = line_feed == std::string_view::npos ? chunk.size() : line_feed + 1;
        line_.append(chunk.substr(0, taken));
        chunk.remove_prefix(taken);
        if (line_feed != std::string_view::npos) {
            end_line();
        }
    }
}

std::string diff_writer::finish() {
    if (!line_.empty()) {
        end_line();
    }
    if (in_change_) {
        end_change();
    }
    if (in_hunk_) {
        end_hunk(context_lines);
    }
    return std::move(diff_);
}

// A line is changed when it holds a byte of an edited comment, or the byte
// just after one (the next line, after a line comment's line end, is taken
// too: it is the same on both sides); the end of the file ends the last.
bool diff_writer::line_changes() const {
    const std::uint64_t end = line_start_ + line_.size();
    return next_change_ < changes_.size() && changes_[next_change_]->offset < end;
}

void diff_writer::end_line() {
    while (next_change_ < changes_.size() &&
           changes_[next_change_]->offset + changes_[next_change_]->length < line_start_) {
        ++next_change_;
    }
    const std::uint64_t end = line_start_ + line_.size();
    if (line_changes()) {
        add_changed_line();
    } else {
        if (in_change_) {
            end_change();
        }
        add_unchanged_line();
    }
    line_start_ = end;
    ++line_number_;
    line_.clear();
}

void diff_writer::add_changed_line() {
    if (!in_hunk_) {
        in_hunk_ = true;
        hunk_old_first_ = line_number_ - unchanged_.size();
        hunk_new_first_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(hunk_old_first_) + line_shift_);
        hunk_old_count_ = 0;
        hunk_new_count_ = 0;
        hunk_.clear();
    }
    for (const std::string& context : unchanged_) {
        append_line(hunk_, ' ', context);
    }
    hunk_old_count_ += unchanged_.size();
    hunk_new_count_ += unchanged_.size();
    unchanged_.clear();
    in_change_ = true;
    ++change_old_lines_;
    append_line(hunk_, '-', line_);
    ++hunk_old_count_;
    // The line's new bytes: its own, with each edited comment that begins in
    // it replaced, and the bytes of one begun on an earlier line left out.
    const std::uint64_t end = line_start_ + line_.size();
    std::uint64_t at = line_start_;
    for (std::size_t index = next_change_; index < changes_.size() && changes_[index]->offset < end; ++index) {
        const comment_edit& change = *changes_[index];
        if (change.offset >= at) {
            change_new_.append(line_, static_cast<std::size_t>(at - line_start_),
                               static_cast<std::size_t>(change.offset - at));
            change_new_.append(change.new_text);
        }
        at = std::max(at, change.offset + change.length);
    }
    if (at < end) {
        change_new_.append(line_, static_cast<std::size_t>(at - line_start_), std::string::npos);
    }
}

void diff_writer::end_change() {
    std::string_view rest = change_new_;
    std::size_t new_lines = 0;
    while (!rest.empty()) {
        const std::size_t line_feed = rest.find('\n');
        const std::size_t length = line_feed == std::string_view::npos ? rest.size() : line_feed + 1;
        append_line(hunk_, '+', rest.substr(0, length));
        rest.remove_prefix(length);
        ++new_lines;
    }
    hunk_new_count_ += new_lines;
    line_shift_ += static_cast<std::int64_t>(new_lines) - static_cast<std::int64_t>(change_old_lines_);
    change_new_.clear();
    change_old_lines_ = 0;
    in_change_ = false;
}

void diff_writer::add_unchanged_line() {
    unchanged_.push_back(std::move(line_));
    if (in_hunk_ && unchanged_.size() > 2 * context_lines) {
        end_hunk(context_lines);
    }
    if (!in_hunk_) {
        while (unchanged_.size() > context_lines) {
            unchanged_.pop_front();
        }
    }
}

// Ends the hunk with up to `trailing` of the unchanged lines after its last
// change; the lines after those stay, as the next hunk's context.
void diff_writer::end_hunk(std::size_t trailing) {
    for (std::size_t taken = 0; taken < trailing && !unchanged_.empty(); ++taken) {
        append_line(hunk_, ' ', unchanged_.front());
        unchanged_.pop_front();
        ++hunk_old_count_;
        ++hunk_new_count_;
    }
    if (diff_.empty()) {
        diff_ = "--- a/" + name_ + "\n+++ b/" + name_ + "\n";
    }
    diff_ += "@@ -" + range_of(hunk_old_first_, hunk_old_first_ + hunk_old_count_) + " +" +
             range_of(hunk_new_first_, hunk_new_first_ + hunk_new_count_) + " @@\n";
    diff_ += hunk_;
    hunk_.clear();
    in_hunk_ = false;
}

}  // namespace ccomments
