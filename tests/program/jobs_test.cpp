// -j: inputs scanned on several threads, run as a process. The output, the
// messages and the exit status are those of one thread, byte for byte, in
// every format; a FIFO holds up only its own place; the options' misuse.
// The Windows program, under Wine, runs the first test (.ci/windows): the
// others need POSIX FIFOs, devices or messages.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "process.hpp"
#include "scratch_folder.hpp"

namespace ccomments::testing {
namespace {

using namespace std::string_literals;

bool posix_program() { return program_text_mode() == text_mode::posix; }

// A block comment of `size` bytes or so, lines of mixed UTF-8.
std::string long_comment(std::size_t size) {
    std::string text = "/*";
    while (text.size() < size) {
        text += " a\xc3\xa9\xe2\x82\xac line \x01 of a long comment\n";
    }
    return text + "*/";
}

// A tree of many small files of every kind (comments, none, a line comment
// its file leaves open, documentation, a comment cut off), with two whose
// comments are longer than all that the workers hold together: one first,
// one in the middle. Returns the list of their names, NUL-separated, in the
// walk's order, with names among them that fail in the main thread (missing,
// a directory, an empty name) and, where /proc is, in a worker (a read that
// fails).
std::string make_tree(const scratch_folder& files) {
    const std::size_t beyond_held = std::size_t{7} << 19U;  // 3.5 MiB
    std::vector<std::pair<std::string, std::string>> tree;
    tree.emplace_back("t/a_long.c", "x; " + long_comment(beyond_held) + " // after\n");
    for (int file = 0; file < 200; ++file) {
        const std::string n = std::to_string(file);
        const std::string name = "t/f" + std::string(3 - n.size(), '0') + n + ".c";
        switch (file % 5) {
        case 0: tree.emplace_back(name, "int x; /* block " + n + " */ // line " + n + "\n"); break;
        case 1: tree.emplace_back(name, "int y" + n + ";\n"); break;
        case 2: tree.emplace_back(name, "// open line " + n); break;
        case 3: tree.emplace_back(name, "/// doc " + n + "\nint z; /** api */\n"); break;
        default: tree.emplace_back(name, "f(); /* cut off " + n); break;
        }
        if (file == 100) {
            tree.emplace_back("t/f100_long.c", long_comment(beyond_held));
        }
    }
    std::string list;
    for (std::size_t index = 0; index < tree.size(); ++index) {
        files.write(tree[index].first, tree[index].second);
        list += tree[index].first + '\0';
        switch (index) {
        case 3: list += std::string("missing.c") + '\0'; break;
        case 50: list += std::string("t") + '\0'; break;
        case 99:
            if (posix_program()) {
                list += std::string("/proc/self/mem") + '\0';  // a read error, where /proc is
            }
            break;
        case 150: list += '\0'; break;
        default: break;
        }
    }
    files.write("list", list);
    return list;
}

// The formats and selections, each over the list and over the walk.
const char* const every_format[] = {"",        "-n",       "-Hn",    "--json",          "--json --column-unit=char",
                                    "--strip", "--count",  "--count --json", "-l",       "-L",
                                    "--doc",   "--leading", "--doc -Hn", "--std=c++20",  "--std=c89 --strip"};

TEST(Jobs, SameOutputMessagesAndStatusAsOneThreadInEveryFormat) {
    const scratch_folder files;
    make_tree(files);
    for (const char* options : every_format) {
        for (const char* inputs : {"--files0-from=list", "-r t"}) {
            const std::string command = std::string(" ") + options + " " + inputs;
            const process_result one = files.run("exec \"$1\" -j1" + command);
            // Not vacuous: the messages are there to keep in their order.
            EXPECT_EQ(one.status, std::string(inputs) == "-r t" ? 0 : 1) << command;
            for (const char* jobs : {"-j2", "--jobs=3", "-j 7", "-j0"}) {
                const process_result many = files.run("exec \"$1\" " + std::string(jobs) + command);
                EXPECT_TRUE(many.out == one.out) << jobs << command << ": the output differs, " << many.out.size()
                                                 << " bytes against " << one.out.size();
                EXPECT_EQ(many.err, one.err) << jobs << command;
                EXPECT_EQ(many.status, one.status) << jobs << command;
            }
        }
    }
}

// A full disk, a closed standard output and a reader that leaves early: the
// same messages and status as one thread, however much was written first.
TEST(Jobs, SameWriteErrorsAsOneThread) {
    if (!posix_program()) {
        GTEST_SKIP() << "the POSIX program's threads";
    }
    const scratch_folder files;
    make_tree(files);
    files.write("small", "t/f000.c\0missing.c\0t/f003.c\0"s);
    for (const char* run : {"-H --files0-from=small > /dev/full", "--files0-from=list > /dev/full",
                            "--json --files0-from=list > /dev/full", "--count --files0-from=small > /dev/full",
                            "--files0-from=small >&-", "-r t >&-",
                            "-r t | head -c 100 > /dev/null", "--strip -r t | head -c 100 > /dev/null"}) {
        const std::string script = R"({ "$1" )";
        const process_result one = files.run(script + "-j1 " + run + "; echo \"status $?\" >&2; } 2>&1");
        ASSERT_NE(one.out.find("status "), std::string::npos) << run;
        for (const char* jobs : {"-j2", "-j3"}) {
            const process_result many = files.run(script + jobs + " " + run + "; echo \"status $?\" >&2; } 2>&1");
            EXPECT_EQ(many.out, one.out) << jobs << " " << run;
        }
    }
}

// The workers open what the walk finds and decide what it is: a file with no
// extension whose first line does not declare C (last of all, after a line
// its file leaves open, so a line end written for it would show), one that
// does, the output file in the middle of the tree. Under the usual limit of
// open files and under one too low for the workers to open them, which has
// the walk open them itself: what one thread writes, says and returns.
TEST(Jobs, WalkedSourcesOpenedByWorkersKeepTheirPlace) {
    if (!posix_program()) {
        GTEST_SKIP() << "the POSIX program's walk";
    }
    const scratch_folder files;
    files.write("t/a.c", "// a open");
    files.write("t/b", "no C here\n");
    files.write("t/c", "// -*- C++ -*-\nint c; /* c */");
    for (int file = 0; file < 60; ++file) {
        const std::string n = std::to_string(file);
        files.write("t/f" + std::string(2 - n.size(), '0') + n + ".c", file % 2 == 0 ? "// f" + n : "int f; /* f */\n");
        files.write("t/g" + std::string(2 - n.size(), '0') + n, file % 3 == 0 ? "// -*- C -*- " + n : "text " + n);
    }
    files.write("t/y.c", "// y open");
    files.write("t/z", "no C either");
    for (const char* options : {"", "-Hn", "--json", "--count", "-L"}) {
        for (const char* limit : {"", "ulimit -n 64 && "}) {
            const std::string command = std::string(" ") + options + " -r t > t/m_out.c; s=$?; cat t/m_out.c; exit $s";
            const process_result one = files.run(limit + "\"$1\" -j1"s + command);
            EXPECT_EQ(one.err, "ccomments: t/m_out.c: input file is also the output\n") << options << limit;
            EXPECT_EQ(one.status, 1) << options << limit;
            for (const char* jobs : {"-j2", "-j7"}) {
                const process_result many = files.run(limit + "\"$1\" "s + jobs + command);
                EXPECT_TRUE(many.out == one.out) << jobs << options << limit << ": the output differs:\n"
                                                 << many.out << "\nagainst\n"
                                                 << one.out;
                EXPECT_EQ(many.err, one.err) << jobs << options << limit;
                EXPECT_EQ(many.status, one.status) << jobs << options << limit;
            }
        }
    }
}

// While the first input, a FIFO, has given nothing, the next ones are
// opened and scanned: the writer of the last can open it only once the
// program has gone past the first. One thread would wait for ever.
TEST(Jobs, LaterInputsScannedWhileAFifoGivesNothing) {
    if (!posix_program()) {
        GTEST_SKIP() << "POSIX FIFOs";
    }
    const scratch_folder files;
    files.write("a.c", "// a\n");
    const process_result result = files.run(R"(mkfifo f1 f2
"$1" -j2 -H f1 a.c f2 > out &
exec 3> f1
exec 4> f2
printf '// two\n' >&4; exec 4>&-
printf '// one\n' >&3; exec 3>&-
wait $!; s=$?; cat out; exit $s)",
                                             "", std::chrono::seconds(20));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "f1:// one\na.c:// a\nf2:// two\n");
    EXPECT_EQ(result.status, 0);
}

// What a FIFO at the head of the order gave is written before its worker
// waits on it for more: the script waits for the comment before it closes
// the FIFO, so a program that held it would be stopped by the time limit.
TEST(Jobs, FifoAtTheHeadWritesWhatItGaveBeforeWaiting) {
    if (!posix_program()) {
        GTEST_SKIP() << "POSIX FIFOs";
    }
    const scratch_folder files;
    files.write("a.c", "// a\n");
    const process_result result = files.run(R"(mkfifo f
"$1" -j2 -H a.c f > out &
exec 3> f
printf '// x\n' >&3
until grep -q x out; do sleep 0.01; done
exec 3>&-
wait $!; s=$?; cat out; exit $s)",
                                             "", std::chrono::seconds(20));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "a.c:// a\nf:// x\n");
    EXPECT_EQ(result.status, 0);
}

// A list from a pipe: the comments of the names read so far are out before
// the program waits for the next name, though workers scanned them.
TEST(Jobs, OutputWrittenBeforeWaitingForTheNextName) {
    if (!posix_program()) {
        GTEST_SKIP() << "the POSIX program's names";
    }
    const scratch_folder files;
    const std::string folder = files.run("pwd").out;
    files.write("a.c", "// a\n");
    const std::string name = folder.substr(0, folder.size() - 1) + "/a.c" + '\0';
    live_process program(name + name, live_process::input_mode::blocking, {"-j2", "--files0-from=-"});
    EXPECT_EQ(program.receive(10, std::chrono::seconds(10)), "// a\n// a\n");
    program.send(name);
    EXPECT_EQ(program.finish(), 0);
    EXPECT_EQ(program.receive(5, std::chrono::seconds(10)), "// a\n");
}

// While a FIFO at the head gives nothing, the workers hold the outputs of
// the inputs after it only up to their bound, and then wait: the peak
// memory of 40 MiB of comments behind it is that of 4 MiB behind it, within
// a few MiB. Both runs have the same threads, whose own memory (large under
// an emulator) so cancels out. (The writer waits a second before it gives
// the FIFO its end, so that a program without the bound would have read on
// meanwhile; the check does not depend on how long.)
TEST(Jobs, HeldOutputsBoundedBehindABlockedFifo) {
    if (!posix_program()) {
        GTEST_SKIP() << "POSIX resource use";
    }
    const scratch_folder files;
    const std::string comment = long_comment(std::size_t{1} << 20U);
    std::string names;
    for (int file = 0; file < 40; ++file) {
        files.write("b" + std::to_string(file) + ".c", comment);
        names += " b" + std::to_string(file) + ".c";
    }
    // In the sanitized build, ASan's quarantine would keep every buffer the
    // workers free: peak memory counts what is held, without it.
    const process_result result = files.run(R"sh(mkfifo f
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
program=$1
behind_fifo() {  # the peak RSS of -j4 over the FIFO and then the files named, in KiB
    { exec 3> f; sleep 1; exec 3>&-; } &
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$program" -j4 f "$@"
    wait
}
echo $(behind_fifo b0.c b1.c b2.c b3.c) $(behind_fifo)sh" + names + ")");
    ASSERT_EQ(result.status, 0) << result.err;
    long few_kib = 0;
    long many_kib = 0;
    std::istringstream(result.out) >> few_kib >> many_kib;
    ASSERT_GT(few_kib, 0) << result.out;
    EXPECT_LT(many_kib - few_kib, 8 << 10) << "peak RSS: 4 MiB behind " << few_kib << " KiB, 40 MiB behind "
                                           << many_kib << " KiB";
}

struct usage_case {
    const char* arguments;
    const char* complaint;
};

TEST(Jobs, WhatIsNoNumberRefused) {
    for (const usage_case& test_case :
         {usage_case{"-j -1", "invalid number of jobs: '-1'"}, usage_case{"--jobs=2x", "invalid number of jobs: '2x'"},
          usage_case{"--jobs=", "invalid number of jobs: ''"}, usage_case{"-j", "option requires an argument -- 'j'"},
          usage_case{"--jobs", "option '--jobs' requires an argument"}}) {
        const process_result result = run_shell(std::string("exec \"$1\" /dev/null ") + test_case.arguments, "");
        EXPECT_EQ(result.out, "") << test_case.arguments;
        EXPECT_EQ(result.err, std::string("ccomments: ") + test_case.complaint +
                                  "\nUsage: ccomments [OPTION]... [FILE]...\nTry 'ccomments --help' for more information.\n")
            << test_case.arguments;
        EXPECT_EQ(result.status, 2) << test_case.arguments;
    }
}

// -j alone leaves the classic filter, which refuses standard input that is
// its output with its own words.
TEST(Jobs, WithoutFilesTheClassicFilter) {
    if (!posix_program()) {
        GTEST_SKIP() << "the POSIX program's messages";
    }
    const scratch_folder files;
    files.write("a.c", "int a; /* a */\n");
    const process_result result = files.run(R"("$1" -j2 < a.c >> a.c; s=$?; cat a.c; exit $s)");
    EXPECT_EQ(result.out, "int a; /* a */\n");
    EXPECT_EQ(result.err, "ccomments: -: input file is output file\n");
    EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace ccomments::testing
