#pragma once
// --apply's EDITS: JSON Lines of comment records as --json writes them, those
// with a new text gathered by file, every line checked before any file is
// touched.

#include <ccomments/apply_edits.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ccomments {

// The edits to make to one file.
struct file_edits {
    std::string name;
    std::vector<comment_edit> edits;
};

// The first line of EDITS that is no record the program can take, 1-based.
struct edit_list_fault {
    std::uint64_t line = 0;
    std::string reason;
};

// The edits of `text`, the whole of EDITS, by file in the order each file
// first appears; records without "new_text" or "new_text_base64" are left
// out, and members other than those an edit needs are ignored.
std::variant<std::vector<file_edits>, edit_list_fault> read_edit_list(std::string_view text);

}  // namespace ccomments
