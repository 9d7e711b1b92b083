#pragma once
// --apply's EDITS: JSON Lines of comment records as --json writes them, read
// a line at a time; only the records with a new text are kept, gathered by
// file, and every line is checked before any file is touched.

#include <ccomments/apply_edits.hpp>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ccomments {

class byte_source;

// The edits to make to one file.
struct file_edits {
    std::string name;
    std::vector<comment_edit> edits;
};

// The first line of EDITS that is no record the program can take, 1-based;
// line 0 when EDITS cannot be read, and `reason` says why.
struct edit_list_fault {
    std::uint64_t line = 0;
    std::string reason;
};

// The edits of EDITS, read from `source` to its end, by file in the order
// each file first appears; records without "new_text" or "new_text_base64"
// are left out, and members other than those an edit needs are ignored.
// `threads` threads parse the lines.
std::variant<std::vector<file_edits>, edit_list_fault> read_edit_list(byte_source& source, unsigned threads);

}  // namespace ccomments
