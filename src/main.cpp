// ccomments: writes the comments of the C or C++ source on standard input to
// standard output. Arguments and environment are ignored.
//
// Exit status 0 when all input was read and all output written; otherwise one
// line on standard error ("ccomments: read error: ..." or "ccomments: write
// error: ...") and status 1. A failed read still leaves the comments found
// before it on standard output.

#include "filter.hpp"
#include "scanner.hpp"

int main() { return ccomments::run_filter(ccomments::extract_comments); }
