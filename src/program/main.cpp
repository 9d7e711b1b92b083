// ccomments: writes the comments of C and C++ source to standard output.
//
// With no arguments the program is the classic filter, standard input to
// standard output, byte for byte as it always was. Options and FILE operands
// (command_line.hpp) choose what to read and what to write: files, lists of
// them, trees, positions, JSON, the stripped source (inputs.hpp,
// formats.hpp); or, with --apply, the comments of files changed in place
// (apply/apply_run.hpp).
//
// Exit status 0 when all input was read and all output written; 1 after a
// line on standard error for each input that could not be read, or for a
// failed write; 2 on a usage error, before anything is read.

#ifndef _WIN32
#include "apply/apply_run.hpp"
#endif
#include "arguments.hpp"
#include "command_line.hpp"
#include "extract.hpp"
#include "filter.hpp"
#include "inputs.hpp"

int main(int argc, char** argv) {
    ccomments::program_arguments arguments(argc, argv);
    const ccomments::command_line line = ccomments::read_command_line(arguments.count(), arguments.values());
    if (!line.run) {
        return line.status;
    }
    if (line.run->is_classic_filter()) {
        return ccomments::run_filter(ccomments::extract_comments);
    }
#ifndef _WIN32
    if (line.run->apply_from != nullptr) {
        return ccomments::run_apply(*line.run);
    }
#endif
    return ccomments::run_inputs(*line.run);
}
