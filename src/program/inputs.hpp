#pragma once
// The program over named inputs: each FILE operand, each name of a
// --files0-from list and, with -r, each C or C++ file under a directory,
// read and scanned on its own, in order, into one output. An input that
// cannot be read gets one line on standard error and the others go on; the
// exit status says so at the end.

#include "command_line.hpp"

namespace ccomments {

// Returns the exit status: 0 when every input was read and all output
// written, otherwise 1.
int run_inputs(const settings& chosen);

}  // namespace ccomments
