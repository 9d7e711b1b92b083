#pragma once
// The whole filter over the process's standard streams: wiring, error
// reporting and exit status, shared by the program and its byte-at-a-time
// twin used in benchmarks.

#include <functional>
#include <string_view>

#include "extract.hpp"

namespace ccomments {

// Runs `extract` from standard input to standard output. Returns the exit
// status: 0 when all input was read and all output written; otherwise 1, after
// one line on standard error. Standard input that is the file standard output
// writes to is refused, as it would grow without end.
int run_filter(const comment_extractor& extract);

// Runs `produce` with standard output as a text stream, then flushes and
// closes it. Returns 0, or 1 after reporting a failed write.
int write_to_standard_output(const std::function<void(text_output&)>& produce);

// Writes `text` to standard output with the platform's line ends. Returns the
// exit status, as run_filter does.
int print(std::string_view text);

}  // namespace ccomments
