#pragma once
// --diff: what --apply would change in a file, as a unified diff that patch
// -p1 and git apply take. The changes are known (the bytes of each edited
// comment), so the hunks are the whole lines around them, with three lines
// of context, and no search for a shortest diff is needed.

#include <ccomments/apply_edits.hpp>
#include <span>
#include <string>
#include <string_view>

namespace ccomments {

// The diff from `old_text` to `new_text`, which is `old_text` with `edits`
// made (apply_edits accepted them), under "--- a/NAME" and "+++ b/NAME";
// empty when nothing changes.
std::string unified_diff(std::string_view name, std::string_view old_text, std::string_view new_text,
                         std::span<const comment_edit> edits);

}  // namespace ccomments
