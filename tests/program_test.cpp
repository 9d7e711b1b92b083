// The built program as a process: bytes in on standard input, bytes and exit
// status out, with the CR LF of the output's text mode.

#include <fcntl.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "comment_cases.hpp"
#include "memory_io.hpp"
#include "process.hpp"

namespace ccomments::testing {
namespace {

using namespace std::chrono_literals;

class ProgramCase : public ::testing::TestWithParam<comment_case> {};

TEST_P(ProgramCase, WritesTheCommentsAndSucceeds) {
    const process_result result = run_program(GetParam().input);
    // The table gives line ends as LF, while the program writes CR LF.
    EXPECT_EQ(result.out, with_crlf(GetParam().output));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramCase, ::testing::ValuesIn(comment_cases()),
                         [](const ::testing::TestParamInfo<comment_case>& info) { return std::string(info.param.name); });

struct stream_case {
    const char* name;
    std::string input;
    std::string output;  // exactly as written, CR LF included
};

void PrintTo(const stream_case& test_case, std::ostream* out) { *out << test_case.name; }

class ProgramStreams : public ::testing::TestWithParam<stream_case> {};

TEST_P(ProgramStreams, TranslateAsTextMode) {
    const process_result result = run_program(GetParam().input);
    EXPECT_EQ(result.out, GetParam().output);
    EXPECT_EQ(result.status, 0);
}

// For cr_cr_lf the input decodes to "// a\r\n", and the LF then goes out as CR LF, which gives the
// input's bytes again. A block comment gets a line end after it even when Ctrl-Z cuts it short,
// but a line comment cut short by the end of input gets none. In trigraph_across_crlf the two
// question marks meet a line feed, which completes no trigraph, so the comment behind it is found.
INSTANTIATE_TEST_SUITE_P(
    TextMode, ProgramStreams,
    ::testing::Values(stream_case{"lf_out_as_crlf", "// a\n", "// a\r\n"},
                      stream_case{"crlf_in_as_lf", "// a\r\n/* b\r\nc */", "// a\r\n/* b\r\nc */\r\n"},
                      stream_case{"lone_cr_kept", "// a\rb\n", "// a\rb\r\n"},
                      stream_case{"cr_cr_lf", "// a\r\r\n", "// a\r\r\n"},
                      stream_case{"cr_at_end", "// a\r", "// a\r"},
                      stream_case{"ctrl_z_ends_input", "/* a \x1a */ // b\n", "/* a \r\n"},
                      stream_case{"cr_before_ctrl_z", "// a\r\x1a\n", "// a\r"},
                      stream_case{"ctrl_z_in_string", "\"\x1a\" /* a */", ""},
                      stream_case{"trigraph_across_crlf", "??\r\n/*a*/", "/*a*/\r\n"}),
    [](const ::testing::TestParamInfo<stream_case>& info) { return std::string(info.param.name); });

TEST(Program, IgnoresArguments) {
    const std::string input = "int x; /* a */ // b\n";
    const process_result plain = run_program(input);
    const process_result with_arguments = run_shell("exec \"$1\" --help -x", input);
    EXPECT_EQ(with_arguments.out, plain.out);
    EXPECT_EQ(with_arguments.status, 0);
    // Pins the plain run to exact bytes, since two runs that were wrong in the same way would
    // still be equal.
    EXPECT_EQ(plain.out, "/* a */\r\n// b\r\n");
}

TEST(Program, HandlesLinesLongerThanItsBuffers) {
    // The extra 11 bytes keep the length off any round buffer size. The body passes through a line
    // comment, a block comment and a string literal in turn, and the final "//e" is found only if
    // the scanner leaves the literal at its closing quote.
    const std::string body(3 * 1024 * 1024 + 11, 'c');
    const process_result result = run_program("x //" + body + "\n/*" + body + "*/ \"" + body + "\" //e");
    EXPECT_EQ(result.out, "//" + body + "\r\n/*" + body + "*/\r\n//e");
    EXPECT_EQ(result.status, 0);
}

TEST(ProgramErrors, FullDeviceIsAWriteError) {
    // Every write to /dev/full fails with ENOSPC, whose system text ends the message.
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
    // The comparison is exact, so a second message from a later write or from a flush at exit
    // would fail it.
    EXPECT_EQ(result.err, "ccomments: write error: No space left on device\n");
}

TEST(ProgramErrors, ClosedOutputIsAWriteError) {
    // The shell closes descriptor 1 before it starts the program, so the first write fails with
    // EBADF.
    const process_result result = run_shell("exec \"$1\" >&-", "/* a */");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ccomments: write error: Bad file descriptor\n");
}

TEST(ProgramErrors, ClosedOutputWithNothingToWriteIsNoError) {
    // "int x;" holds no comment, so there is nothing to write and the closed descriptor must go
    // unnoticed.
    const process_result result = run_shell("exec \"$1\" >&-", "int x;");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

TEST(ProgramErrors, DirectoryAsInputIsAReadError) {
    // The shell can open a directory for reading, so the redirection succeeds and the error first
    // appears in the program's own read, as EISDIR.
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
    EXPECT_EQ(filter.wait(), 1);
    // The output is 13 bytes long. Asking for 100 lets any surplus show up in the comparison.
    EXPECT_EQ(filter.receive(100, 2s), "/* a */\r\n// b");
}

TEST(ProgramErrors, ReaderThatLeavesEarlyEndsTheProgramQuietly) {
    std::string input;
    // 16 MiB is far more than a pipe holds, so the program is still writing when head leaves after
    // one byte.
    while (input.size() < std::size_t{16} * 1024 * 1024) {
        input += "/* many comments */ // and more\n";
    }
    // The status of a pipeline is that of its last command, here head, so the checks look at the
    // time limit and the error output instead.
    const process_result result = run_shell("\"$1\" | head -c 1", input, 20s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "/");
    EXPECT_EQ(result.err, "");
}

TEST(ProgramInteractive, WritesEachCommentOnceItsTextHasArrived) {
    live_process filter;
    filter.send("int a; // first\nint b;");
    EXPECT_EQ(filter.receive(10, 5s), "// first\r\n");
    filter.send(" /* second */ int c; /* third");
    EXPECT_EQ(filter.receive(22, 5s), "/* second */\r\n/* third");
    filter.send(" */");
    EXPECT_EQ(filter.receive(5, 5s), " */\r\n");
    EXPECT_EQ(filter.finish(), 0);
}

}  // namespace
}  // namespace ccomments::testing
