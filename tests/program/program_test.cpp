// The built program as a process: bytes in on standard input, bytes and exit
// status out, in the text conventions of the program under test (bytes
// unchanged on POSIX, CR LF on Windows).

#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "comment_cases.hpp"
#include "memory_io.hpp"
#include "process.hpp"

namespace ccomments::testing {
namespace {

using namespace std::chrono_literals;

// Runs the built program as a child process and compares its output, messages and exit status with
// expected values. The parameterized suites take their cases from tables and name each test after
// its case; the plain tests below them cover failing descriptors, very long input and live
// exchanges. Scripts given to run_shell receive the program as "$1", and those that start it with
// exec report its own status rather than a shell's. Most expected text is written with LF and goes
// through program_writes before the comparison, but stream_case holds the exact bytes.
class ProgramCase : public ::testing::TestWithParam<comment_case> {};

// What the program under test writes for `text`: the same bytes, or on
// Windows each LF as CR LF.
std::string program_writes(const std::string& text) { return as_written(text, program_text_mode()); }

// A stray message fails the case even when the comments are right, since standard error has to
// stay empty.
TEST_P(ProgramCase, WritesTheCommentsAndSucceeds) {
    const process_result result = run_program(GetParam().input);
    EXPECT_EQ(result.out, program_writes(GetParam().output));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// The lambda gives each test the name of its case, where gtest would otherwise number them. Names
// must therefore be unique in the table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ProgramCase, ::testing::ValuesIn(comment_cases()),
                         [](const ::testing::TestParamInfo<comment_case>& info) { return std::string(info.param.name); });

// With --std, the cases whose columns differ, once for each column; the
// library's tests take every case in every standard.
class ProgramStandardCase : public ::testing::TestWithParam<standard_case> {};

// Starts one process for each standard of the case. The name from the table goes unquoted into the
// shell command, so it must be a spelling that --std accepts and that the shell leaves alone.
TEST_P(ProgramStandardCase, WritesTheCommentsOfEachStandard) {
    for (const auto& [name, output] : standard_outputs(GetParam())) {
        const process_result result = run_shell("exec \"$1\" --std=" + name, GetParam().input);
        EXPECT_EQ(result.out, program_writes(output)) << name;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// Keeps a case if at least one standard gives another output than C17 does, so that processes are
// spent only where the option changes the result.
std::vector<standard_case> cases_that_differ_by_standard() {
    std::vector<standard_case> chosen;
    for (const standard_case& each : standard_cases()) {
        const auto outputs = standard_outputs(each);
        // Comparing with the C17 column alone is enough: if no output differs from it, they are
        // all equal to one another.
        if (std::any_of(outputs.begin(), outputs.end(), [&](const auto& one) { return one.second != each.c17; })) {
            chosen.push_back(each);
        }
    }
    return chosen;
}

// The selection runs while gtest registers the tests, before the first one starts, so it cannot
// depend on anything a test sets up.
INSTANTIATE_TEST_SUITE_P(Standards, ProgramStandardCase, ::testing::ValuesIn(cases_that_differ_by_standard()),
                         [](const ::testing::TestParamInfo<standard_case>& info) {
                             return std::string(info.param.name);
                         });

// The value of --std as the next argument, and an alias; without --std, the
// classic rules.
TEST(ProgramStandard, TakesTheValueEitherWay) {
    // The quote tells the rules apart. Where it is a digit separator, 0x1'0000 is one number and
    // the comment after it is found; under the classic rules it opens a character literal that
    // hides "// a", and the output is empty.
    const std::string input = "auto n = 0x1'0000; // a\n";
    EXPECT_EQ(run_shell("exec \"$1\" --std c++2a", input).out, program_writes("// a\n"));
    EXPECT_EQ(run_shell("exec \"$1\" --std=c++1y", input).out, program_writes("// a\n"));
    // The last --std wins. If the first one counted, the output would be "// a".
    EXPECT_EQ(run_shell("exec \"$1\" --std=c++20 --std=classic", input).out, "");
    EXPECT_EQ(run_program(input).out, "");
}

struct stream_case {
    const char* name;
    std::string input;
    std::string output;  // exactly as written, CR LF included
};

// gtest finds this overload by argument-dependent lookup and prints the name of a failing case
// instead of a dump of its bytes. It has to stay in the namespace of the type.
void PrintTo(const stream_case& test_case, std::ostream* out) { *out << test_case.name; }

class ProgramStreams : public ::testing::TestWithParam<stream_case> {};

// The expected output is compared as it stands. Passing it through program_writes would turn the
// CR LF already in the Windows table into CR CR LF.
TEST_P(ProgramStreams, TranslateAsTextMode) {
    const process_result result = run_program(GetParam().input);
    EXPECT_EQ(result.out, GetParam().output);
    EXPECT_EQ(result.status, 0);
}

// Gives the table for one text mode. Some case names appear in both tables with different bytes,
// so a change to one usually calls for a look at the other.
std::vector<stream_case> stream_cases(text_mode mode) {
    if (mode == text_mode::posix) {
        return {stream_case{"lf_out_as_lf", "// a\n", "// a\n"},
                stream_case{"crlf_kept", "// a\r\n/* b\r\nc */", "// a\r\n/* b\r\nc */\n"},
                stream_case{"lone_cr_kept", "// a\rb\n", "// a\rb\n"},
                stream_case{"ctrl_z_is_an_ordinary_byte", "/* a \x1a */ // b\x1a\n", "/* a \x1a */\n// b\x1a\n"},
                stream_case{"trigraph_before_cr_lf", "??\r\n/*a*/", "/*a*/\n"}};
    }
    return {stream_case{"lf_out_as_crlf", "// a\n", "// a\r\n"},
            stream_case{"crlf_in_as_lf", "// a\r\n/* b\r\nc */", "// a\r\n/* b\r\nc */\r\n"},
            stream_case{"lone_cr_kept", "// a\rb\n", "// a\rb\r\n"},
            stream_case{"cr_cr_lf", "// a\r\r\n", "// a\r\r\n"},
            stream_case{"cr_at_end", "// a\r", "// a\r"},
            stream_case{"ctrl_z_ends_input", "/* a \x1a */ // b\n", "/* a \r\n"},
            stream_case{"cr_before_ctrl_z", "// a\r\x1a\n", "// a\r"},
            stream_case{"ctrl_z_in_string", "\"\x1a\" /* a */", ""},
            stream_case{"trigraph_across_crlf", "??\r\n/*a*/", "/*a*/\r\n"}};
}

// Only the table of the program under test is instantiated, so the list of test names differs
// between platforms.
INSTANTIATE_TEST_SUITE_P(
    TextMode, ProgramStreams, ::testing::ValuesIn(stream_cases(program_text_mode())),
    [](const ::testing::TestParamInfo<stream_case>& info) { return std::string(info.param.name); });

// What the program writes for a command line: `arguments` as the shell takes
// them, with standard input a directory, so that a program that reads fails.
// A usage error is one line of `complaint` and the usage hint.
struct command_line_case {
    const char* name;
    // Pasted into the script unquoted, so an entry may use shell quoting and $(printf ...) to
    // build bytes that are awkward to write directly.
    const char* arguments;
    const char* out;
    // Holds only the text between "ccomments: " and the usage lines. An empty string means that
    // nothing may appear on standard error.
    const char* complaint;
    int status;
    bool not_utf8 = false;  // an argument no Windows command line can hold
};

void PrintTo(const command_line_case& test_case, std::ostream* out) { *out << test_case.name; }

// The redirection comes after the arguments, so an entry must not end in something that would
// swallow it, such as a shell comment.
process_result run_with_arguments(const std::string& arguments) {
    return run_shell("exec \"$1\" " + arguments + " < /", "");
}

// Fixture for the table only. The plain tests below share its name but do not use it; gtest
// registers the table under Arguments/CommandLine, so the two do not clash.
class CommandLine : public ::testing::TestWithParam<command_line_case> {};

TEST_P(CommandLine, AnswersWithoutReadingInput) {
    if (GetParam().not_utf8 && program_text_mode() == text_mode::windows) {
        GTEST_SKIP() << "Windows command lines are UTF-16";
    }
    const std::string complaint = GetParam().complaint;
    // For "-x" this builds "ccomments: invalid option -- 'x'" followed by the two usage lines. A
    // complaint may itself span lines, as the lists of valid arguments do.
    const std::string err = complaint.empty() ? ""
                                              : "ccomments: " + complaint +
                                                    "\nUsage: ccomments [OPTION]... [FILE]...\n"
                                                    "Try 'ccomments --help' for more information.\n";
    const process_result result = run_with_arguments(GetParam().arguments);
    EXPECT_EQ(result.out, program_writes(GetParam().out));
    EXPECT_EQ(result.err, program_writes(err));
    EXPECT_EQ(result.status, GetParam().status);
}

// Joined by literal concatenation, so CCOMMENTS_VERSION must be defined as a string literal. The
// result can then be stored in a const char* field.
#define VERSION_LINE "ccomments " CCOMMENTS_VERSION "\n"

// Several entries fix an order or a boundary. --version counts even after an operand, but an error
// standing before --help is reported first. An abbreviation works when it fits one option, as
// --vers does, while --s and --st fit both --strip and --std. In quoted names, control bytes
// become octal escapes, including both bytes of a C1 control encoded in UTF-8 (302 233), whereas
// the letter encoded as 303 251 is printed as it is.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        command_line_case{"version", "--version", VERSION_LINE, "", 0},
        command_line_case{"version_before_operand", "--version file.c", VERSION_LINE, "", 0},
        command_line_case{"version_after_operand", "file.c --version", VERSION_LINE, "", 0},
        command_line_case{"abbreviated_long_option", "--vers", VERSION_LINE, "", 0},
        command_line_case{"long_option", "--x", "", "unrecognized option '--x'", 2},
        command_line_case{"long_option_with_value", "--x=1", "", "unrecognized option '--x=1'", 2},
        command_line_case{"ambiguous_long_option", "--s", "",
                          "option '--s' is ambiguous; possibilities: '--strip' '--std'", 2},
        command_line_case{"ambiguous_long_option_with_value", "--st=c++20", "",
                          "option '--st=c++20' is ambiguous; possibilities: '--strip' '--std'", 2},
        command_line_case{"short_option", "-x", "", "invalid option -- 'x'", 2},
        command_line_case{"short_option_in_a_group", "--json -xn", "", "invalid option -- 'x'", 2},
        command_line_case{"option_before_help", "--x --help", "", "unrecognized option '--x'", 2},
        command_line_case{"value_for_a_flag", "--json=yes", "", "option '--json' doesn't allow an argument", 2},
        command_line_case{"value_for_a_short_flag", "--line-number=2", "",
                          "option '--line-number' doesn't allow an argument", 2},
        command_line_case{"missing_value", "--files0-from", "", "option '--files0-from' requires an argument", 2},
        command_line_case{"json_and_strip", "--json --strip a.c", "", "'--json' cannot be combined with '--strip'", 2},
        command_line_case{"numbers_and_json", "--json -n a.c", "", "'-n' cannot be combined with '--json'", 2},
        command_line_case{"names_and_strip", "-H --strip a.c", "", "'-H' cannot be combined with '--strip'", 2},
        command_line_case{"operand_and_file_list", "--files0-from=list a.c", "",
                          "extra operand 'a.c'\nfile operands cannot be combined with --files0-from", 2},
        command_line_case{"quote_in_option", "\"--it's\"", "", "unrecognized option '--it'\\''s'", 2},
        command_line_case{"control_character_in_option", "\"$(printf -- '--a\\033b')\"", "",
                          "unrecognized option '--a'$'\\033''b'", 2},
        command_line_case{"c1_control_in_option", "\"$(printf -- '--a\\233b')\"", "",
                          "unrecognized option '--a'$'\\233''b'", 2, true},
        command_line_case{"c1_control_as_utf8_in_option", "\"$(printf -- '--a\\302\\233b')\"", "",
                          "unrecognized option '--a'$'\\302'''$'\\233''b'", 2},
        command_line_case{"utf8_letter_in_option", "\"$(printf -- '--\\303\\251')\"", "",
                          "unrecognized option '--\303\251'", 2},
        command_line_case{"standard_without_value", "--std", "", "option '--std' requires an argument", 2},
        command_line_case{"unknown_column_unit", "-n --column-unit=cell a.c", "",
                          "invalid argument 'cell' for '--column-unit'\n"
                          "Valid arguments are:\n  - 'byte'\n  - 'char'\n  - 'display'",
                          2},
        command_line_case{"count_and_positions", "--count -n a.c", "",
                          "'--count' writes only counts: it cannot be combined with '-n'", 2},
        command_line_case{"count_and_a_selection", "--count --leading a.c", "",
                          "'--count' counts every comment: it cannot be combined with '--leading'", 2},
        command_line_case{"file_names_and_json", "--json -L a.c", "",
                          "'-L' writes only the names of files: it cannot be combined with '--json'", 2},
        command_line_case{"column_unit_without_columns", "--column-unit=char a.c", "",
                          "'--column-unit' needs '-n' or '--json', which write columns", 2},
        command_line_case{"unknown_standard", "--std=c++21 a.c", "",
                          "invalid argument 'c++21' for '--std'\n"
                          "Valid arguments are: c89 c99 c11 c17 c23 c++98 c++11 c++14 c++17 c++20 c++23,\n"
                          "their aliases and gnu forms (see --help), and classic.",
                          2}),
    [](const ::testing::TestParamInfo<command_line_case>& info) { return std::string(info.param.name); });

// Checks the first line and a list of phrases, so the rest of the help can be reworded without
// touching this test. A new option is not covered until it is added to the list.
TEST(CommandLine, HelpSaysHowToUseTheProgram) {
    const process_result result = run_with_arguments("--help");
    EXPECT_TRUE(result.out.starts_with(program_writes("Usage: ccomments [OPTION]... [FILE]...\n"))) << result.out;
    for (const char* mention : {"--line-number", "--with-filename", "--json", "--strip", "--files0-from",
                                "--version", "--std=STD", "c++23", "Exit status", "2 on a usage error"}) {
        EXPECT_NE(result.out.find(mention), std::string::npos) << "no " << mention;
    }
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST(CommandLine, HelpCountsWhereverItStands) {
    const process_result result = run_with_arguments("file.c --help");
    EXPECT_EQ(result.out, run_with_arguments("--help").out);
    EXPECT_EQ(result.status, 0);
}

// With no operand after it, "--" leaves standard input as the source. The "x " before the comment
// is dropped and a line end is added.
TEST(CommandLine, DoubleDashAloneEndsOptionsAndRunsTheFilter) {
    const process_result result = run_shell("exec \"$1\" --", "x /* a */");
    EXPECT_EQ(result.out, program_writes("/* a */\n"));
    EXPECT_EQ(result.status, 0);
}

// Every write to /dev/full fails with ENOSPC. Help text that fits in a buffer fails only when it
// is flushed, so the result of that flush must reach the exit status.
TEST(CommandLine, HelpIntoAFullDeviceIsAWriteError) {
    const process_result result = run_shell("exec \"$1\" --help > /dev/full", "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, program_writes("ccomments: write error: No space left on device\n"));
}

// The body is 3145739 bytes; the odd 11 keep its end away from round buffer boundaries. It passes
// through a line comment, a block comment and a string. The final //e is found only if the
// string's state survives every refill.
TEST(Program, HandlesLinesLongerThanItsBuffers) {
    const std::string body(3 * 1024 * 1024 + 11, 'c');
    const process_result result = run_program("x //" + body + "\n/*" + body + "*/ \"" + body + "\" //e");
    EXPECT_EQ(result.out, program_writes("//" + body + "\n/*" + body + "*/\n//e"));
    EXPECT_EQ(result.status, 0);
}

TEST(ProgramErrors, FullDeviceIsAWriteError) {
    const process_result result = run_shell("exec \"$1\" > /dev/full", "/* a */");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ccomments: write error: No space left on device\n");
}

TEST(ProgramErrors, FullDeviceStopsReadingAtTheFirstFailure) {
    // Far more output than one buffer: the program must give up at once and
    // say so once, not go on reading.
    std::string input;
    while (input.size() < std::size_t{8} * 1024 * 1024) {
        input += "// a comment line that fills the output buffer quickly\n";
    }
    const process_result result = run_shell("exec \"$1\" > /dev/full", input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ccomments: write error: No space left on device\n");
}

// The script closes descriptor 1 before the program starts, so the first write fails with EBADF.
TEST(ProgramErrors, ClosedOutputIsAWriteError) {
    const process_result result = run_shell("exec \"$1\" >&-", "/* a */");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ccomments: write error: Bad file descriptor\n");
}

// The counterpart of the test above: without a comment there is nothing to write, and the closed
// descriptor alone must not cause a failure.
TEST(ProgramErrors, ClosedOutputWithNothingToWriteIsNoError) {
    const process_result result = run_shell("exec \"$1\" >&-", "int x;");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

// Opening a directory for reading succeeds in the shell; it is the program's first read that
// fails, with EISDIR.
TEST(ProgramErrors, DirectoryAsInputIsAReadError) {
    const process_result result = run_shell("exec \"$1\" < /", "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "ccomments: read error: Is a directory\n");
}

TEST(ProgramErrors, ClosedInputIsAReadError) {
    const process_result result = run_shell("exec \"$1\" <&-", "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ccomments: read error: Bad file descriptor\n");
}

TEST(ProgramErrors, ReadErrorKeepsTheCommentsFoundBefore) {
    // A non-blocking pipe that runs dry fails the read that finds it empty.
    live_process filter("/* a */ x // b", live_process::input_mode::non_blocking);
    // The exit is awaited before the output is read. The few bytes written stay in the pipe after
    // the process has gone.
    EXPECT_EQ(filter.wait(), 1);
    // Asks for more bytes than are expected, so that surplus output would show. "// b" has no line
    // end because the input failed inside the comment.
    EXPECT_EQ(filter.receive(100, 2s), program_writes("/* a */\n// b"));
}

// head exits after one byte while megabytes of comments are still to be written, so a later write
// meets a pipe without a reader. The pipeline's status is that of head, which is why only the
// output, the silence and the time limit are checked.
TEST(ProgramErrors, ReaderThatLeavesEarlyEndsTheProgramQuietly) {
    std::string input;
    while (input.size() < std::size_t{16} * 1024 * 1024) {
        input += "/* many comments */ // and more\n";
    }
    const process_result result = run_shell("\"$1\" | head -c 1", input, 20s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "/");
    EXPECT_EQ(result.err, "");
}

TEST(ProgramInteractive, WritesEachCommentOnceItsTextHasArrived) {
    live_process filter;
    // Reads exactly as many bytes as expected. Surplus output is not noticed here but shifts what
    // the next call receives, so the calls must follow the order of the sends.
    const auto expect_output = [&filter](const std::string& text) {
        const std::string expected = program_writes(text);
        EXPECT_EQ(filter.receive(expected.size(), 5s), expected);
    };
    filter.send("int a; // first\nint b;");
    expect_output("// first\n");
    // The third comment is still open, yet its text so far must arrive. Its line end comes only
    // after the closing characters are sent, so a program that waited for whole comments would
    // fail here.
    filter.send(" /* second */ int c; /* third");
    expect_output("/* second */\n/* third");
    filter.send(" */");
    expect_output(" */\n");
    EXPECT_EQ(filter.finish(), 0);
}

}  // namespace
}  // namespace ccomments::testing
