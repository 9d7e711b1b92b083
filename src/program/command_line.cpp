// Reading the command line with getopt_long into the settings the program
// runs with, and the --help and --version texts (see command_line.hpp).

#include "command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "filter.hpp"
#include "os_io.hpp"
#include "quote.hpp"

namespace ccomments {

namespace {

// The status refuse() returns for a command line it turns down; the help text promises users this
// 2, apart from the 1 of a failed read or write, so the two must change together.
constexpr int usage_error = 2;

// Shown by refuse() above its hint at --help. The help text opens with the same line as a literal
// of its own, so a change here has to be made there too.
constexpr std::string_view usage_line = "Usage: ccomments [OPTION]... [FILE]...\n";

// One literal made of many: the preprocessor drops the other platform's lines first, then the
// neighbours left are joined. A string put inside a conditional must therefore stand without a
// comma, and both branches of the last conditional must end with the semicolon.
constexpr std::string_view help_text =
    "Usage: ccomments [OPTION]... [FILE]...\n"
    "Write the comments of C or C++ source, and nothing else, to standard output:\n"
    "each block comment from /* through */ followed by a newline, each line\n"
    "comment from // through the newline that ends it. Comment markers inside\n"
    "string and character literals open nothing; trigraphs count outside comments.\n"
    "Each FILE is scanned on its own, in the order given. With no FILE, or when\n"
    "FILE is -, read standard input.\n"
#ifdef _WIN32
    "Input and output are text: CR LF is read as a newline, Ctrl-Z ends the\n"
    "input, and each newline is written as CR LF.\n"
#endif
    "\n"
    "  -n, --line-number     put LINE:COLUMN: before each line of comment text\n"
    "      --column-unit=UNIT  count -n's and --json's columns in UNIT: byte (the\n"
    "                          default), char (UTF-8 characters) or display\n"
    "                          (terminal cells: tabs to the next multiple of 8)\n"
    "  -H, --with-filename   put FILE: before each line of comment text\n"
    "      --json            write one JSON object per comment, one per line\n"
    "      --strip           write the input with each byte of its comments made a\n"
    "                          space, line ends kept\n"
    "      --count           count each input's lines; the columns: lines, code\n"
    "                          lines, comment lines, blank lines, then the name\n"
    "                          (a line with code and a comment is code)\n"
    "  -l, --files-with-comments     write only the names of inputs with a comment\n"
    "  -L, --files-without-comments  write only the names of inputs without one\n"
    "      --doc             only documentation comments: ///, //!, /** and /*!\n"
    "                          (not ////, /**/ or /***)\n"
    "      --leading         only the comments before the first code of each input\n"
    "                          (licence headers); --strip blanks only those chosen\n"
    "  -r, --recursive       read the C and C++ files under each directory (with no\n"
    "                          FILE, under the current one): *.c *.h *.cc *.cpp\n"
    "                          *.hpp *.inc *.cu *.m *.mm *.cppm ... (see the manual)\n"
    "                          and files with no extension whose first line is an\n"
    "                          Emacs or Vim mode line for C or C++ (-*- C++ -*-)\n"
    "      --include=GLOB    take only the files whose names match GLOB, in place\n"
    "                          of those -r takes; --include='*' takes every file\n"
    "      --exclude=GLOB    leave the files whose names match GLOB\n"
    "      --exclude-dir=GLOB  leave the directories whose names match GLOB\n"
    "                          (all three as GNU grep has them, repeatable)\n"
    "      --no-ignore       take the files git ignores too: without it, -r in a\n"
    "                          git work tree leaves what .gitignore files,\n"
    "                          .git/info/exclude and core.excludesFile ignore,\n"
    "                          as git decides (git is run once for each folder\n"
    "                          walked and each repository nested in it)\n"
    "  -j, --jobs=N          read and scan N files at once (default, and 0: one\n"
    "                          per processor, at most 4); the output is that\n"
    "                          of -j1\n"
    "      --files0-from=F   read the names of the files from F, each ended by a\n"
    "                          NUL byte; if F is -, read them from standard input\n"
#ifndef _WIN32
    "      --apply=EDITS     change comments, never code: EDITS (- for standard\n"
    "                          input) holds records as --json writes them; each\n"
    "                          with a new_text (or new_text_base64) replaces the\n"
    "                          comment it names. A file is written whole, once a\n"
    "                          scan by the same --std finds its code unchanged,\n"
    "                          or left as it was; give --json's --std here too\n"
    "      --diff            with --apply, write what it would change as a\n"
    "                          unified diff (patch -p1 takes it); change nothing\n"
#endif
    "      --std=STD         lex as a compiler does for STD: c89 c99 c11 c17 c23\n"
    "                          c++98 c++11 c++14 c++17 c++20 c++23, their aliases\n"
    "                          (c90, c18, c2x, c++03, c++2a, c++2b, ...) and gnu\n"
    "                          forms (gnu17, gnu++20: as ISO, without trigraphs);\n"
    "                          c2y and c++26 (c++2c) lex as c23 and c++23\n"
#ifdef _WIN32
    "  /?, --help            display this help and exit\n"
#else
    "      --help            display this help and exit\n"
#endif
    "      --version         output version information and exit\n"
    "\n"
    "Without --std, the classic rules: any ' opens a character literal, raw\n"
    "strings are ordinary strings, a backslash does not join lines, and // in\n"
    "#include <...> opens a comment. For modern code, give the standard: with\n"
    "--std, backslash-newline joins lines everywhere; trigraphs count up to C17\n"
    "and C++14; digit separators (0x1'0000) from C++14 and C23; raw strings from\n"
    "C++11; header names after #include are not scanned; a literal ends at the\n"
    "end of its line. Every output follows --std, --strip included.\n"
    "\n"
    "Examples:\n"
    "  ccomments < input.c > comments.txt\n"
    "  ccomments -Hn main.c util.c | grep TODO\n"
    "  ccomments --count main.c util.c\n"
#ifndef _WIN32
    "  git ls-files -z '*.[ch]' | ccomments --json --files0-from=- > comments.jsonl\n"
    "  ccomments --apply=edited.jsonl\n"
#endif
    "\n"
    "Exit status: 0 when all input was read and all output written, whatever the\n"
    "input. 1 when a file could not be read or the output written, a --files0-from\n"
    "list held an empty name, or under -r in a git work tree git was not found or\n"
    "could not read an ignore file"
#ifndef _WIN32
    ", or --apply met a bad line of EDITS or a\n"
    "file it refused or could not write"
#endif
    ". 2 on a usage error.\n"
    "\n"
#ifdef _WIN32
    "Full documentation: the manual and README beside ccomments.exe.\n";
#else
    "Full documentation: man ccomments\n";
#endif

// CCOMMENTS_VERSION has to expand to a string literal, since it is joined to its neighbours by
// standing between them.
constexpr std::string_view version_text = "ccomments " CCOMMENTS_VERSION "\n";

// Values of the long options that have no short form, beyond any character.
enum long_only : int {
    // Starts above every character value, so that no code here can equal a short option's letter
    // in the switch. It must also stay the smallest of them: complaint_about() takes any optopt
    // below `json` for a short option's character.
    json = 256,
    strip,
    count,
    doc,
    leading,
    files0_from,
    standard,
    column_unit_option,
    include,
    exclude,
    exclude_dir,
    no_ignore,
    apply,
    diff,
    help,
    version
};

// The leading colon makes getopt_long return ':' rather than '?' when a value is missing; the one
// after `j` says that -j takes a value. The view covers a whole literal, so its data() ends in the
// NUL that getopt_long needs.
constexpr std::string_view short_options = ":nHrlLj:";

// With a null flag pointer, getopt_long returns the last field of the entry. An option with a
// short form gives its letter there, so that --jobs and -j reach the same case. The row of zeros
// ends the table for getopt_long; ambiguity_in() walks over it too and has to skip it.
const struct option long_options[] = {
    {"line-number", no_argument, nullptr, 'n'},
    {"with-filename", no_argument, nullptr, 'H'},
    {"json", no_argument, nullptr, json},
    {"strip", no_argument, nullptr, strip},
    {"recursive", no_argument, nullptr, 'r'},
    {"count", no_argument, nullptr, count},
    {"files-with-comments", no_argument, nullptr, 'l'},
    {"files-without-comments", no_argument, nullptr, 'L'},
    {"doc", no_argument, nullptr, doc},
    {"leading", no_argument, nullptr, leading},
    {"files0-from", required_argument, nullptr, files0_from},
    {"jobs", required_argument, nullptr, 'j'},
    {"std", required_argument, nullptr, standard},
    {"column-unit", required_argument, nullptr, column_unit_option},
    {"include", required_argument, nullptr, include},
    {"exclude", required_argument, nullptr, exclude},
    {"exclude-dir", required_argument, nullptr, exclude_dir},
    {"no-ignore", no_argument, nullptr, no_ignore},
    {"apply", required_argument, nullptr, apply},
    {"diff", no_argument, nullptr, diff},
    {"help", no_argument, nullptr, help},
    {"version", no_argument, nullptr, version},
    {nullptr, 0, nullptr, 0},
};

// Reports `complaint` with the usage line, and leaves `run` empty so that the result carries a
// status and no settings. A complaint may hold line feeds of its own, but needs none at its end.
command_line refuse(const std::string& complaint) {
    write_to_standard_error("ccomments: " + complaint + "\n" + std::string(usage_line) +
                            "Try 'ccomments --help' for more information.\n");
    return {.run = std::nullopt, .status = usage_error};
}

// For --help and --version: no settings to run with, and the status is the one print() returns
// rather than a fixed 0.
command_line answer(std::string_view text) { return {.run = std::nullopt, .status = print(text)}; }

// glibc's complaint when `argument` ("--name" or "--name=value")
// abbreviates several long options, or nothing when it does not.
std::optional<std::string> ambiguity_in(std::string_view argument) {
    // Only long options can be abbreviated, so any other argument has no ambiguity to report.
    if (!argument.starts_with("--")) {
        return std::nullopt;
    }
    // The length is counted from after the dashes: in "--co=x" the '=' is at 4, which leaves the 2
    // characters "co". Without an '=', npos - 2 is still far longer than any argument, and substr
    // stops at the end.
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    std::string possibilities;
    int count = 0;
    for (const option& each : long_options) {
        // The null test must come first: the table's last row has no name, and a string_view
        // cannot be made from a null pointer. For "--co" the matches are '--count' and
        // '--column-unit', listed in the table's order.
        if (each.name != nullptr && std::string_view(each.name).starts_with(name)) {
            possibilities += std::string(" '--") + each.name + "'";
            ++count;
        }
    }
    // No match means an unknown name, which the caller then reports as unrecognized. One match is
    // no ambiguity either, since getopt_long accepts a unique abbreviation.
    if (count < 2) {
        return std::nullopt;
    }
    return "option " + quoted(argument) + " is ambiguous; possibilities:" + possibilities;
}

// The complaint about the option getopt_long stopped at, in glibc's words.
// optopt is 0 for an unknown long option and the character for an unknown
// short one. Otherwise a long option lacks the value it needs, or has one it
// does not take: glibc and the BSD getopt_long of MinGW tell these apart
// differently, so the argument itself tells.
std::string complaint_about(char* const* argv) {
    // By now optind has moved past the long option that failed, so the argument to quote is the
    // one before it. An exact name such as --exclude is not taken for an abbreviation of
    // --exclude-dir here: getopt_long prefers exact matches, and a missing value leaves optopt
    // nonzero.
    if (optopt == 0) {
        const std::string_view argument = argv[optind - 1];
        return ambiguity_in(argument).value_or("unrecognized option " + quoted(argument));
    }
    const std::string_view argument = argv[optind - 1];
    // The range test guards the cast. For "--json=x" optopt is 256, which as a char would be 0,
    // found in no short option, and the long option would be reported as an invalid letter. The
    // message uses optopt alone, because inside a cluster such as "-xn" optind may not have moved
    // on yet.
    if (optopt < json && short_options.find(static_cast<char>(optopt), 1) == std::string_view::npos) {
        return "invalid option -- " + quoted(std::string(1, static_cast<char>(optopt)));
    }
    // A known short option that fails can only lack its value, as in a final "-j" or "-nj". A
    // final "--jobs" sets optopt to 'j' as well, so the dashes of the argument decide which
    // wording fits.
    if (!argument.starts_with("--")) {
        return "option requires an argument -- " + quoted(std::string(1, static_cast<char>(optopt)));
    }
    // "--std" as the last argument has no '=' and so lacks its value; "--count=3" has one, so its
    // value is the fault, and the name is quoted without it.
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) {
        return "option " + quoted(argument) + " requires an argument";
    }
    return "option " + quoted(argument.substr(0, equals)) + " doesn't allow an argument";
}

// Names the format option in a complaint. Callers must have ruled out output_format::comments
// first, as that would be named '--strip' too.
const char* format_option(const settings& chosen) {
    return chosen.format == output_format::json ? "'--json'" : "'--strip'";
}

// Call it only when has_positions() holds: with neither option set it would still answer '-H'.
// With both set, -n is the one named.
const char* positions_option(const settings& chosen) { return chosen.line_numbers ? "'-n'" : "'-H'"; }

// True when either prefix, the position or the file name, was asked for before each line of
// comment text.
bool has_positions(const settings& chosen) { return chosen.line_numbers || chosen.file_names; }

// -l or -L with an output of comments, or nothing when alone.
std::optional<std::string> listing_conflict(const settings& chosen) {
    // conflict_in() calls this with a listing chosen, so whatever is not -l is -L.
    const char* listing = chosen.listing == file_listing::with_comments ? "'-l'" : "'-L'";
    // The first clash found is the one named, so "-l --count -n" complains of --count. A selection
    // is not looked at: -l with --doc or --leading passes.
    const char* other = chosen.count                                   ? "'--count'"
                        : chosen.format != output_format::comments ? format_option(chosen)
                        : has_positions(chosen)                     ? positions_option(chosen)
                                                                    : nullptr;
    if (other == nullptr) {
        return std::nullopt;
    }
    return std::string(listing) + " writes only the names of files: it cannot be combined with " + other;
}

// --count with another output, or with a selection of comments.
std::optional<std::string> count_conflict(const settings& chosen) {
    // --json is not refused beside --count. When both a prefix and --strip were given, the prefix
    // is named: "--count --strip -n" complains of '-n'.
    if (chosen.format == output_format::strip || has_positions(chosen)) {
        return std::string("'--count' writes only counts: it cannot be combined with ") +
               (has_positions(chosen) ? positions_option(chosen) : "'--strip'");
    }
    // With both selections given, --doc is the one named.
    if (chosen.selects()) {
        return std::string("'--count' counts every comment: it cannot be combined with ") +
               (chosen.doc_only ? "'--doc'" : "'--leading'");
    }
    return std::nullopt;
}

// --apply with an option that chooses inputs or an output: it takes --std
// and --diff (and -j, the threads that parse EDITS). Or --apply where the
// program cannot replace files. Nothing when the settings fit.
std::optional<std::string> apply_conflict(const settings& chosen) {
#ifdef _WIN32
    // Every --apply is refused here, whatever else was given; the cast keeps the unused parameter
    // from raising a warning.
    static_cast<void>(chosen);
    return std::string("'--apply' is not supported in this build");
#else
    // A new option that chooses inputs or outputs has to be added to this list, or --apply would
    // accept it in silence. --column-unit is missing from it without harm: once -n and --json are
    // excluded, the check in read_command_line() refuses it.
    const bool reads_or_writes_more = !chosen.name_patterns.empty() ||
                                      !chosen.folder_patterns.empty() || chosen.recursive || chosen.no_ignore ||
                                      chosen.files0_from != nullptr || chosen.format != output_format::comments ||
                                      chosen.count || chosen.listing != file_listing::none || chosen.selects() ||
                                      has_positions(chosen);
    if (reads_or_writes_more) {
        return std::string("'--apply' takes no other option but '--std', '--diff' and '-j'");
    }
    return std::nullopt;
#endif
}

// FILE operands where the names come from elsewhere: --files0-from's list,
// or --apply's EDITS.
std::optional<std::string> operand_conflict(const settings& chosen) {
    // Needs chosen.operands to be filled in, so it cannot be part of conflict_in(), which runs
    // earlier. Only the first operand is quoted, however many there are.
    if (chosen.operands.empty() || (chosen.files0_from == nullptr && chosen.apply_from == nullptr)) {
        return std::nullopt;
    }
    return "extra operand " + quoted(chosen.operands[0]) +
           (chosen.apply_from != nullptr ? "\n'--apply' edits the files its EDITS name: it takes no file operand"
                                         : "\nfile operands cannot be combined with --files0-from");
}

// The complaint about two outputs asked at once, or about a selection of
// comments asked of an output that does not select; nothing when the
// settings fit together.
std::optional<std::string> conflict_in(const settings& chosen) {
    // --apply comes first because apply_conflict() judges all the other options at once, and
    // --diff is an error only without it.
    if (chosen.apply_from != nullptr) {
        return apply_conflict(chosen);
    }
    if (chosen.diff) {
        return std::string("'--diff' shows what '--apply' would change: it needs '--apply'");
    }
    // The listing is tested before --count, and both before the prefixes, so each later check can
    // take the earlier options as absent: "-l --count" is reported by listing_conflict(), and
    // count_conflict() need not know of listings.
    if (chosen.listing != file_listing::none) {
        return listing_conflict(chosen);
    }
    if (chosen.count) {
        return count_conflict(chosen);
    }
    if (chosen.format != output_format::comments && has_positions(chosen)) {
        return std::string(positions_option(chosen)) + " cannot be combined with " + format_option(chosen);
    }
    return std::nullopt;
}

// An --exclude-dir glob without its trailing slashes, as grep strips them:
// "build/" is the folder build.
std::string folder_glob(std::string glob) {
    // "build//" becomes "build", while a lone "/" keeps its one character instead of turning into
    // an empty glob.
    while (glob.size() > 1 && glob.ends_with('/')) {
        glob.pop_back();
    }
    return glob;
}

// -j's value: a whole number, in decimal, 0 for one job per processor; a
// number past what unsigned holds counts as its largest.
std::optional<unsigned> parse_jobs(std::string_view text) {
    // from_chars would stop at the first character that is not a digit and read "4x" as 4, so the
    // whole text is checked beforehand. After this, overflow is the only error it can give.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    static_cast<void>(end);
    // On overflow from_chars leaves `jobs` at 0, which would mean one job per processor; a number
    // such as 99999999999999999999 must instead count as very many.
    return error == std::errc::result_out_of_range ? std::numeric_limits<unsigned>::max() : jobs;
}

// Sets chosen.jobs from the last -j's `text`, if one was given; the
// complaint about a value that is no number of jobs.
std::optional<std::string> take_jobs(const char* text, settings& chosen) {
    // Null means that no -j was given, and the default in the settings stays.
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::optional<unsigned> jobs = parse_jobs(text);
    if (!jobs) {
        return "invalid number of jobs: " + quoted(text);
    }
    chosen.jobs = *jobs;
    return std::nullopt;
}

#ifdef _WIN32
// "/?" asks for help as --help does, until "--".
bool asks_for_windows_help(std::span<char*> arguments) {
    // Stops at "--", after which "/?" is an operand like any other.
    for (const std::string_view argument : arguments) {
        if (argument == "--") {
            return false;
        }
        if (argument == "/?") {
            return true;
        }
    }
    return false;
}
#endif

}  // namespace

// Options are first gathered in one pass, then checked against each other, since they may come in
// any order. The first error ends the reading, so one complaint is reported at a time. It is meant
// to run once: getopt_long keeps its place in the global optind. The settings hold pointers into
// argv, which must outlive them.
command_line read_command_line(int argc, char** argv) {
    settings chosen;
#ifdef _WIN32
    // Looked for before getopt_long runs, because "/?" does not begin with a dash and would be
    // taken for a file operand.
    if (asks_for_windows_help(std::span<char*>(argv, static_cast<std::size_t>(argc)))) {
        return answer(help_text);
    }
#endif
    // Kept apart from the unit itself, as "--column-unit=byte" sets the default value and could
    // not be told from no option at all.
    bool column_unit_given = false;
    const char* jobs_text = nullptr;  // the last -j's
    // Silences getopt_long's own messages; refuse() writes the complaint instead, once and with
    // the usage line.
    opterr = 0;
    for (;;) {
        // The last argument, for the index of the matched row, is null because the returned code
        // already identifies the option.
        const int code = getopt_long(argc, argv, short_options.data(), long_options, nullptr);
        if (code == -1) {
            break;
        }
        switch (code) {
        case 'n': chosen.line_numbers = true; break;
        case 'H': chosen.file_names = true; break;
        case 'r': chosen.recursive = true; break;
        case count: chosen.count = true; break;
        // -l and -L set the same field, so the last one given wins and the pair is not refused.
        case 'l': chosen.listing = file_listing::with_comments; break;
        case 'L': chosen.listing = file_listing::without_comments; break;
        case doc: chosen.doc_only = true; break;
        case leading: chosen.leading_only = true; break;
        case json:
        case strip: {
            const output_format format = code == json ? output_format::json : output_format::strip;
            // Checked while reading, because the field holds a single format: once the second
            // option had overwritten the first, no later check could see the clash. Repeating the
            // same option is accepted.
            if (chosen.format != output_format::comments && chosen.format != format) {
                return refuse("'--json' cannot be combined with '--strip'");
            }
            chosen.format = format;
            break;
        }
        case files0_from: chosen.files0_from = optarg; break;
        // Only remembered here and parsed after the loop, so "-j x -j 2" runs with 2 jobs and the
        // bad value goes unreported.
        case 'j': jobs_text = optarg; break;
        case include:
        // Both kinds go into one list, which keeps the order in which they were given across the
        // two options.
        case exclude: chosen.name_patterns.push_back({.glob = optarg, .include = code == include}); break;
        case exclude_dir: chosen.folder_patterns.push_back(folder_glob(optarg)); break;
        case no_ignore: chosen.no_ignore = true; break;
        case apply: chosen.apply_from = optarg; break;
        case diff: chosen.diff = true; break;
        case standard: {
            // Unlike -j, each --std is checked as it is met: "--std=foo --std=c17" is refused,
            // while of several valid ones the last counts.
            const auto named = parse_language_standard(optarg);
            if (!named) {
                return refuse("invalid argument " + quoted(optarg) +
                              " for '--std'\n"
                              "Valid arguments are: c89 c99 c11 c17 c23 c++98 c++11 c++14 c++17 c++20 c++23,\n"
                              "their aliases and gnu forms (see --help), and classic.");
            }
            chosen.standard = *named;
            break;
        }
        case column_unit_option: {
            const auto unit = parse_column_unit(optarg);
            if (!unit) {
                return refuse("invalid argument " + quoted(optarg) +
                              " for '--column-unit'\n"
                              "Valid arguments are:\n  - 'byte'\n  - 'char'\n  - 'display'");
            }
            chosen.columns = *unit;
            column_unit_given = true;
            break;
        }
        // Answers at once, before the options after it are read and before any check of conflicts:
        // "--help --bogus" prints the help, while "--bogus --help" is refused.
        case help: return answer(help_text);
        case version: return answer(version_text);
        // Takes both '?' and ':', whichever getopt_long returned; complaint_about() tells the
        // cases apart from optopt and the argument.
        default: return refuse(complaint_about(argv));
        }
    }
    if (const auto complaint = take_jobs(jobs_text, chosen)) {
        return refuse(*complaint);
    }
    if (const auto conflict = conflict_in(chosen)) {
        return refuse(*conflict);
    }
    // -H alone is not enough, as it writes no column. This runs after conflict_in(), so a clash
    // between outputs is reported ahead of a unit without use.
    if (column_unit_given && !chosen.line_numbers && chosen.format != output_format::json) {
        return refuse("'--column-unit' needs '-n' or '--json', which write columns");
    }
    // getopt_long leaves optind at the first operand: for "ccomments -n a.c b.c" it is 2 of 4, and
    // the operands are the last two. With an argc of 0 optind would still be 1, and a subspan
    // starting past the end is undefined, hence the min.
    chosen.operands = std::span<char*>(argv, static_cast<std::size_t>(argc)).subspan(static_cast<std::size_t>(std::min(optind, argc)));
    if (const auto conflict = operand_conflict(chosen)) {
        return refuse(*conflict);
    }
    // Having no operands is not an error here: the empty span is passed on, and the help text
    // gives its meaning, standard input or, under -r, the current directory.
    return {.run = chosen, .status = 0};
}

}  // namespace ccomments
