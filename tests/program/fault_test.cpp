// The built program under faults of its environment: input that trickles in a
// byte at a time, the program stopped and continued or sent signals it
// ignores, output taken a few bytes at a time from a small pipe, and output
// files that fill up at every kind of point. What the program writes must not
// change, and a failure must end it with one message and nothing written
// after it.
//
// Signals here have their default dispositions, as the program leaves them:
// SIGCHLD, SIGWINCH and SIGURG are ignored and interrupt nothing; SIGSTOP
// interrupts a blocked write after part of it, which the program must finish,
// and a read, which the kernel restarts. Interrupted calls failing with EINTR
// need a handler installed without SA_RESTART; the program installs none, so
// that is tested on the descriptors themselves in os_io_test.cpp.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "memory_io.hpp"
#include "process.hpp"

namespace ccomments::testing {
namespace {

using namespace std::chrono_literals;

// Comments of both kinds, literals holding comment markers and a trigraph,
// with CR LF pairs that one-byte reads split, and a CR held back at the end
// (in the Windows text mode).
const std::string mixed_input =
    "int a; /* one\r\ntwo */ b // three\r\n"
    "c = '\"'; s = \"/* not */\"; /*/ still open */ ??'/*four*/\r\n"
    "// five ends in CR\r";
const std::string mixed_output =
    program_text_mode() == text_mode::windows
        ? "/* one\r\ntwo */\r\n// three\r\n/*/ still open */\r\n/*four*/\r\n// five ends in CR\r"
        : "/* one\r\ntwo */\n// three\r\n/*/ still open */\n/*four*/\n// five ends in CR\r";

TEST(SlowInput, MixedInputAtOnceIsTheBaseline) {
    const process_result result = run_program(mixed_input);
    EXPECT_EQ(result.out, mixed_output);
    EXPECT_EQ(result.status, 0);
}

// Sends the mixed input one byte per write with a pause after each, so that
// each read of the program gets one byte, and runs `disturb` after every
// byte. Then ends the input and expects the mixed output and success.
template <typename Disturbance>
void expect_mixed_output_when_trickled(Disturbance disturb) {
    live_process filter;
    for (const char byte : mixed_input) {
        filter.send(std::string(1, byte));
        std::this_thread::sleep_for(1ms);
        disturb(filter);
    }
    EXPECT_EQ(filter.finish(), 0);
    // The output is far smaller than the pipe, so it waits there whole.
    EXPECT_EQ(filter.receive(mixed_output.size() + 1, 10s), mixed_output);
}

TEST(SlowInput, OneByteAtATimeGivesTheSameOutput) {
    expect_mixed_output_when_trickled([](live_process& /*filter*/) {});
}

TEST(SlowInput, StoppingAndContinuingWhileReadingChangesNothing) {
#ifdef CCOMMENTS_PROGRAM_EMULATED
    // QEMU's user mode does not always report the emulated program stopped:
    // waitpid(WUNTRACED) then waits for ever (seen with qemu-aarch64 7.2).
    GTEST_SKIP() << "the program runs under an emulator";
#endif
    expect_mixed_output_when_trickled([](live_process& filter) { filter.stop_and_continue(); });
}

TEST(SlowInput, SignalsIgnoredByDefaultChangeNothing) {
    expect_mixed_output_when_trickled([](live_process& filter) {
        for (const int number : {SIGCHLD, SIGWINCH, SIGURG}) {
            filter.signal(number);
        }
    });
}

// Lines of comments and code, and the comments the program writes for them.
struct numbered_source {
    std::string input;
    std::string output;
};

// Exactly `bytes_of_output` bytes of output (at least 64): numbered lines,
// then one block comment padded to make up the rest.
numbered_source numbered_lines(std::size_t bytes_of_output) {
    numbered_source source;
    const std::string line_end = as_written("\n", program_text_mode());
    for (std::size_t line = 0; source.output.size() + 128 < bytes_of_output; ++line) {
        const std::string number = std::to_string(line);
        source.input += "x = \"/*\" + " + number + "; /* block " + number + " */ y(); // line " + number + "\n";
        source.output += "/* block " + number + " */" + line_end + "// line " + number + line_end;
    }
    const std::string last = "/*" + std::string(bytes_of_output - source.output.size() - 4 - line_end.size(), 'p') + "*/";
    source.input += "z(); " + last + " end;";
    source.output += last + line_end;
    return source;
}

TEST(SlowOutput, SmallPipeAndSlowReaderLoseNothing) {
    // 1 MiB through a 4 KiB pipe, taken 61 bytes at a time; stopping the
    // program in a blocked write ends that write short, and the program
    // must write the rest.
    const numbered_source source = numbered_lines(std::size_t{1024} * 1024);
    live_process filter;
    filter.shrink_output_pipe(4096);
    std::thread writer([&] { filter.send(source.input); });
    std::string received;
    while (received.size() < source.output.size()) {
        const std::size_t wanted = std::min<std::size_t>(source.output.size() - received.size(), std::size_t{61} * 64);
        const std::string part = filter.receive(wanted, 10s, 61);
        if (part.empty()) {
            break;
        }
        received += part;
        filter.stop_and_continue();
    }
    writer.join();
    EXPECT_EQ(filter.finish(), 0);
    EXPECT_EQ(received.size(), source.output.size());
    EXPECT_TRUE(received == source.output) << "the output differs";
}

struct write_failure_case {
    const char* name;
    std::size_t limit_blocks;     // ulimit -f: 512-byte blocks
    std::size_t bytes_of_output;  // what the program would write without a limit
};

void PrintTo(const write_failure_case& test_case, std::ostream* out) { *out << test_case.name; }

class WriteFailure : public ::testing::TestWithParam<write_failure_case> {};

// The output file may grow only to a limit: the program writes up to it,
// exactly, then fails with one message, whether the limit falls in its first
// write, between two writes of full buffers, in the middle of one, or in the
// last.
TEST_P(WriteFailure, StopsAtTheLimitWithOneMessage) {
    const numbered_source source = numbered_lines(GetParam().bytes_of_output);
    const std::size_t limit = GetParam().limit_blocks * 512;
    const std::string script = "trap '' XFSZ; ulimit -f " + std::to_string(GetParam().limit_blocks) + "; exec \"$1\"";
    const process_result result = run_shell(script, source.input);
    ASSERT_FALSE(result.timed_out);
    if (source.output.size() <= limit) {
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out == source.output) << "the output differs";
        return;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ccomments: write error: File too large\n");
    EXPECT_EQ(result.out.size(), limit);
    EXPECT_TRUE(source.output.starts_with(result.out)) << "the output is not a prefix of the full output";
}

constexpr std::size_t buffer_bytes = text_output::capacity;

INSTANTIATE_TEST_SUITE_P(
    Limits, WriteFailure,
    // No limit of 0: standard error is a file too, and could not take the
    // message. /dev/full covers a first write that writes nothing.
    ::testing::Values(write_failure_case{"in_the_only_write", 1, 700},
                      write_failure_case{"output_fits_exactly", 1, 512},
                      write_failure_case{"in_the_first_full_buffer", 7, 3 * buffer_bytes},
                      write_failure_case{"at_a_buffer_boundary", buffer_bytes / 512, 3 * buffer_bytes},
                      write_failure_case{"just_after_a_buffer_boundary", buffer_bytes / 512 + 1, 3 * buffer_bytes},
                      write_failure_case{"in_the_last_write", 2 * buffer_bytes / 512 + 3, 2 * buffer_bytes + 5000}),
    [](const ::testing::TestParamInfo<write_failure_case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ccomments::testing
