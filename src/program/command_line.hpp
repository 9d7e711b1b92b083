#pragma once
// The program's command line: GNU options (anywhere, abbreviated long ones,
// "--" ends them) and FILE operands, read with getopt_long; --help and
// --version answered here, and usage errors reported here with status 2.

#include <ccomments/ccomments.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "columns.hpp"

namespace ccomments {

enum class output_format : std::uint8_t {
    comments,  // the comments' bytes, as the filter writes them
    strip,     // the input with every comment byte blanked
    json,      // one JSON object per comment
};

// -l and -L: the names of the inputs, not their comments.
enum class file_listing : std::uint8_t {
    none,
    with_comments,     // -l
    without_comments,  // -L
};

// An --include (include) or --exclude glob.
struct name_pattern {
    const char* glob;
    bool include;
};

struct settings {
    output_format format = output_format::comments;
    bool count = false;  // --count: each input's lines by kind, as text or (with --json) JSON
    file_listing listing = file_listing::none;
    bool doc_only = false;      // --doc: documentation comments only
    bool leading_only = false;  // --leading: the comments before the first code only
    bool line_numbers = false;  // -n: LINE:COLUMN: before each line of comment text
    bool file_names = false;    // -H: FILE: before each line of comment text
    bool recursive = false;
    bool no_ignore = false;  // --no-ignore: -r takes what git ignores too
    const char* files0_from = nullptr;
    unsigned jobs = 0;  // -j: threads that scan inputs; 0 (the default) for one per processor
    std::vector<name_pattern> name_patterns;     // --include and --exclude, in their order
    std::vector<std::string> folder_patterns;   // --exclude-dir, without trailing slashes
    language_standard standard = language_standard::classic;  // --std
    column_unit columns = column_unit::byte;                   // --column-unit, for -n and --json
    std::span<char*> operands;
    const char* apply_from = nullptr;  // --apply: the EDITS to make, "-" for standard input
    bool diff = false;                 // --diff: with --apply, the changes as a diff, nothing written

    // Only some comments are wanted.
    [[nodiscard]] bool selects() const { return doc_only || leading_only; }

    // Nothing asked but the classic filter from standard input.
    [[nodiscard]] bool is_classic_filter() const {
        return format == output_format::comments && !count && listing == file_listing::none && !doc_only &&
               !leading_only && !line_numbers && !file_names && !recursive && files0_from == nullptr &&
               standard == language_standard::classic && operands.empty() && apply_from == nullptr;
    }
};

// What the command line asks: settings to run with, or, when the command
// line is answered already (help, version, a usage error), the exit status.
struct command_line {
    std::optional<settings> run;
    int status = 0;
};

// Reads the arguments (argv's own, which getopt_long reorders).
command_line read_command_line(int argc, char** argv);

}  // namespace ccomments
