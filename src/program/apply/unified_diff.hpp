#pragma once
// --diff: what --apply would change in a file, as a unified diff that patch
// -p1 and git apply take. The changes are known (the bytes of each edited
// comment), so the hunks are the whole lines around them, with three lines
// of context, and no search for a shortest diff is needed: the old file is
// read once, a chunk at a time, and only the lines of the hunks are held.

#include <ccomments/apply_edits.hpp>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ccomments {

// The diff from a file to the file with `edits` made (edit_writer accepts
// them), under "--- a/NAME" and "+++ b/NAME", from the old file's bytes fed
// in chunks. `edits` must outlive the writer.
class diff_writer {
public:
    diff_writer(std::string_view name, std::span<const comment_edit> edits);

    void feed(std::string_view chunk);

    // Ends the old file; the diff, empty when nothing changes.
    std::string finish();

private:
    void end_line();
    [[nodiscard]] bool line_changes() const;
    void add_changed_line();
    void end_change();
    void add_unchanged_line();
    void end_hunk(std::size_t trailing);

    std::string name_;
    std::vector<const comment_edit*> changes_;  // the edits that change a byte, by offset
    std::size_t next_change_ = 0;               // the first that may reach the current line

    std::string line_;  // the current line, so far
    std::uint64_t line_start_ = 0;
    std::uint64_t line_number_ = 0;  // 0-based, of the current line
    std::int64_t line_shift_ = 0;    // new lines less old lines, over the changes ended

    std::deque<std::string> unchanged_;  // the last lines, after the last change
    bool in_hunk_ = false;
    std::uint64_t hunk_old_first_ = 0;
    std::uint64_t hunk_new_first_ = 0;
    std::uint64_t hunk_old_count_ = 0;
    std::uint64_t hunk_new_count_ = 0;
    std::string hunk_;  // its lines, under the header still to come

    bool in_change_ = false;
    std::uint64_t change_old_lines_ = 0;
    std::string change_new_;  // the new bytes of the changed lines
    std::string diff_;
};

}  // namespace ccomments
