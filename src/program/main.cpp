// ccomments: writes the comments of C and C++ source to standard output.
//
// With no arguments the program is the classic filter, standard input to
// standard output, byte for byte as it always was. Options and FILE operands
// (command_line.hpp) choose what to read and what to write: files, lists of
// them, trees, positions, JSON, the stripped source (inputs.hpp,
// formats.hpp).
//
// Exit status 0 when all input was read and all output written; 1 after a
// line on standard error for each input that could not be read, or for a
// failed write; 2 on a usage error, before anything is read.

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
    return ccomments::run_inputs(*line.run);
}
