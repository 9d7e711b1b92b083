#pragma once
// --apply=EDITS: the comment edits of EDITS made to their files, each file
// checked and written whole, or refused and left as it was. POSIX only.

namespace ccomments {

struct settings;

// Reads and checks the whole of EDITS ("-" for standard input), then edits
// each file it names; the exit status: 0 when every file was edited, 1 after
// a message for a fault in EDITS (and nothing is written) or for each file
// refused or not written (and the others are).
int run_apply(const settings& chosen);

}  // namespace ccomments
