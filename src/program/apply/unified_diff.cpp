// Writing a unified diff from the known changes of --apply (see
// unified_diff.hpp).

#include "unified_diff.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ccomments {

namespace {

constexpr std::size_t context_lines = 3;

// Where each line of a text starts, and the text's end after them.
class line_table {
public:
    explicit line_table(std::string_view text) : text_(text) {
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            starts_.push_back(at);
            if (text.find('\n', at) == std::string_view::npos) {
                break;
            }
        }
    }

    [[nodiscard]] std::size_t count() const { return starts_.size(); }

    // The index of the line that holds byte `offset`; at the end of the
    // text, the last line when it has no line end, else count(), the empty
    // line after the last.
    [[nodiscard]] std::size_t line_of(std::size_t offset) const {
        if (offset >= text_.size()) {
            return text_.empty() || text_.ends_with('\n') ? count() : count() - 1;
        }
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) -
               1;
    }

    [[nodiscard]] std::string_view line(std::size_t index) const {
        const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
        return text_.substr(starts_[index], end - starts_[index]);
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

// A run of whole lines that changed: old lines [old_first, old_end) became
// new lines [new_first, new_end).
struct changed_lines {
    std::size_t old_first = 0;
    std::size_t old_end = 0;
    std::size_t new_first = 0;
    std::size_t new_end = 0;
};

// The lines from the one holding `start` through the one holding `end`
// (the byte after the change, which may begin a line: it is taken too, and
// is the same on both sides), or to the end of the text.
std::pair<std::size_t, std::size_t> lines_around(const line_table& lines, std::size_t start, std::size_t end,
                                                 std::size_t size) {
    const std::size_t first = lines.line_of(start);
    return {first, end >= size ? lines.count() : lines.line_of(end) + 1};
}

// The changed lines of each edit that changes a byte, in order, those that
// share or touch lines joined.
std::vector<changed_lines> changes_of(const line_table& old_lines, std::size_t old_size, const line_table& new_lines,
                                      std::size_t new_size, std::span<const comment_edit> edits) {
    std::vector<const comment_edit*> in_order;
    for (const comment_edit& edit : edits) {
        in_order.push_back(&edit);
    }
    std::sort(in_order.begin(), in_order.end(),
              [](const comment_edit* left, const comment_edit* right) { return left->offset < right->offset; });
    std::vector<changed_lines> changes;
    std::ptrdiff_t shift = 0;  // where the new text stands from the old, at this point
    for (const comment_edit* edit : in_order) {
        const auto old_start = static_cast<std::size_t>(edit->offset);
        const std::size_t new_start = old_start + static_cast<std::size_t>(shift);
        shift += static_cast<std::ptrdiff_t>(edit->new_text.size()) - static_cast<std::ptrdiff_t>(edit->length);
        if (edit->new_text == edit->old_text) {
            continue;
        }
        const auto [old_first, old_end] =
            lines_around(old_lines, old_start, old_start + static_cast<std::size_t>(edit->length), old_size);
        const auto [new_first, new_end] =
            lines_around(new_lines, new_start, new_start + edit->new_text.size(), new_size);
        if (!changes.empty() && changes.back().old_end >= old_first) {
            changes.back().old_end = std::max(changes.back().old_end, old_end);
            changes.back().new_end = std::max(changes.back().new_end, new_end);
        } else {
            changes.push_back({old_first, old_end, new_first, new_end});
        }
    }
    return changes;
}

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
std::string range_of(std::size_t first, std::size_t end) {
    const std::size_t count = end - first;
    return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

// One hunk: the changes [begin, end), which lie within twice the context of
// each other, with the context around them and between.
void append_hunk(std::string& out, const line_table& old_lines, const line_table& new_lines,
                 std::span<const changed_lines> changes) {
    const changed_lines& first = changes.front();
    const changed_lines& last = changes.back();
    const std::size_t lead = std::min(context_lines, first.old_first);
    const std::size_t trail = std::min(context_lines, old_lines.count() - last.old_end);
    out += "@@ -" + range_of(first.old_first - lead, last.old_end + trail) + " +" +
           range_of(first.new_first - lead, last.new_end + trail) + " @@\n";
    std::size_t old_at = first.old_first - lead;
    for (const changed_lines& change : changes) {
        for (; old_at < change.old_first; ++old_at) {
            append_line(out, ' ', old_lines.line(old_at));
        }
        for (; old_at < change.old_end; ++old_at) {
            append_line(out, '-', old_lines.line(old_at));
        }
        for (std::size_t new_at = change.new_first; new_at < change.new_end; ++new_at) {
            append_line(out, '+', new_lines.line(new_at));
        }
    }
    for (; old_at < last.old_end + trail; ++old_at) {
        append_line(out, ' ', old_lines.line(old_at));
    }
}

}  // namespace

std::string unified_diff(std::string_view name, std::string_view old_text, std::string_view new_text,
                         std::span<const comment_edit> edits) {
    const line_table old_lines(old_text);
    const line_table new_lines(new_text);
    const std::vector<changed_lines> changes =
        changes_of(old_lines, old_text.size(), new_lines, new_text.size(), edits);
    if (changes.empty()) {
        return {};
    }
    std::string out = "--- a/" + std::string(name) + "\n+++ b/" + std::string(name) + "\n";
    std::size_t hunk_start = 0;
    for (std::size_t index = 1; index <= changes.size(); ++index) {
        if (index == changes.size() || changes[index].old_first > changes[index - 1].old_end + 2 * context_lines) {
            append_hunk(out, old_lines, new_lines,
                        std::span<const changed_lines>(changes).subspan(hunk_start, index - hunk_start));
            hunk_start = index;
        }
    }
    return out;
}

}  // namespace ccomments
