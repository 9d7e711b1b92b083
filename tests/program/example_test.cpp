// The library's examples as processes, built against the library in this
// tree: comment_positions prints the table's positions column, todo_lister
// finds the marked comment lines of the files it is given, and both report
// misuse, unreadable input and write errors as users would copy them.
// (.ci/library builds and runs them against the installed package.) And the
// commands the README and the manual show with their output, run as shown.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comment_cases.hpp"
#include "process.hpp"
#include "scratch_folder.hpp"

namespace ccomments::testing {
namespace {

// Runs `program` with `arguments` (words the shell reads as they stand) and
// `input` on standard input.
process_result run_example(const char* program, const std::string& arguments, const std::string& input) {
    // exec puts the program in the shell's place, so the status is the program's own. The path is
    // quoted but the arguments are not, so the shell splits them into words and carries out the
    // redirections in them.
    return run_shell(std::string("exec \"") + program + "\" " + arguments, input);
}

class ExamplePositions : public ::testing::TestWithParam<comment_case> {};

TEST_P(ExamplePositions, CommentPositionsPrintsTheTablesPositions) {
    // The table separates positions with spaces and the program writes one to a line, so the
    // spaces become line feeds and a last one is added. A case without comments expects no output
    // at all, not an empty line, hence the check.
    std::string expected = GetParam().positions;
    std::replace(expected.begin(), expected.end(), ' ', '\n');
    if (!expected.empty()) {
        expected += '\n';
    }
    const process_result result = run_example(CCOMMENTS_COMMENT_POSITIONS, "", GetParam().input);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ExamplePositions, ::testing::ValuesIn(comment_cases()),
                         [](const ::testing::TestParamInfo<comment_case>& info) { return std::string(info.param.name); });

// Source files in a folder of their own, removed afterwards.
class TodoLister : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests pass these paths to the shell unquoted, so the temporary directory's path
        // must hold no spaces or other characters special to the shell.
        folder_ = std::filesystem::temp_directory_path() / ("todo_lister_test." + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes `text` to `name` in the folder; returns its path.
    std::string write_file(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder_ / name;
        // The stream is a temporary, closed at the end of this statement, so the whole text is in
        // the file before an example reads it. Binary mode writes the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

private:
    std::filesystem::path folder_;
};

// Covers a marker in a line comment, on a later line of a block comment, in a string, and beside a
// comment that has none.
TEST_F(TodoLister, PrintsEachMarkedCommentLineWithItsFileAndLine) {
    const std::string first = write_file("first.c",
                                         "int a; // TODO: one\n"
                                         "/* two\n"
                                         "   FIXME: three */ char* s = \"// TODO: in a string\";\n"
                                         "/* XXX */ /* no marker */\n");
    const std::string second = write_file("second.cpp", "\n\n  // no marker\n\t/* an XXX\n */");
    const process_result result = run_example(CCOMMENTS_TODO_LISTER, first + " " + second, "");
    EXPECT_EQ(result.out, first + ":1: // TODO: one\n" +         //
                              first + ":3: FIXME: three */\n" +  //
                              first + ":4: /* XXX */\n" +        //
                              second + ":4: /* an XXX\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// A line longer than a read arrives in pieces, with the marker cut in two.
TEST_F(TodoLister, FindsAMarkerInALineLongerThanARead) {
    // The two slashes, the space and 65530 x's make 65533 bytes, so the marker lies at offsets
    // 65533 to 65536: a cut at 64 KiB falls between "TOD" and "O". Changing either number moves
    // the marker off that boundary.
    const std::string line = "// " + std::string(65530, 'x') + "TODO" + std::string(10, 'y');
    // The second comment is longer still and has no marker, so it must add nothing to the output.
    const std::string name = write_file("long.c", line + "\n/* " + std::string(200000, 'z') + " */");
    const process_result result = run_example(CCOMMENTS_TODO_LISTER, name, "");
    EXPECT_EQ(result.out, name + ":1: " + line + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(TodoLister, GoesOnPastFilesItCannotReadAndFails) {
    const std::string present = write_file("present.c", "// TODO\n");
    // The fixture keeps its folder private, so the path is taken back from a file in it.
    const std::string folder = std::filesystem::path(present).parent_path().string();
    const std::string missing = present + ".missing";
    // The readable file comes last, so its line in the output shows that neither failure before it
    // ended the run. The status must still be 1.
    const process_result result = run_example(CCOMMENTS_TODO_LISTER, folder + " " + missing + " " + present, "");
    EXPECT_EQ(result.out, present + ":1: // TODO\n");
    EXPECT_EQ(result.err, "todo_lister: " + folder + ": " + std::strerror(EISDIR) + "\n" +  //
                              "todo_lister: " + missing + ": " + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(result.status, 1);
}

// One run of an example, named as the messages name it.
struct example_run {
    std::string name;
    const char* program;
    std::string usage;
    // A redirection here takes effect after the pipe or file that run_shell sets up, and so
    // replaces it for that run.
    std::string arguments;  // as the shell reads them, redirections included

    [[nodiscard]] process_result run(const std::string& input = "") const {
        return run_example(program, arguments, input);
    }
};

example_run todo_lister(const std::string& arguments) {
    return {"todo_lister", CCOMMENTS_TODO_LISTER, "usage: todo_lister FILE...\n", arguments};
}
example_run comment_positions(const std::string& arguments) {
    return {"comment_positions", CCOMMENTS_COMMENT_POSITIONS, "usage: comment_positions < FILE\n", arguments};
}

TEST(ExampleReadErrors, CommentPositionsFailsOnInputItCannotRead) {
    // The shell can open a directory for reading, so the redirection succeeds and it is the
    // program's own read that fails, with EISDIR.
    const process_result result = comment_positions("< /").run();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "comment_positions: standard input: " + std::string(std::strerror(EISDIR)) + "\n");
    EXPECT_EQ(result.status, 1);
}

TEST(ExampleCommandLine, HelpWritesTheUsageToStandardOutput) {
    for (const example_run& example : {todo_lister("--help"), comment_positions("--help < /dev/null")}) {
        SCOPED_TRACE(example.name);
        const process_result result = example.run();
        // substr stops at the end of a shorter string, so output that is cut short fails the
        // comparison and does not throw.
        EXPECT_EQ(result.out.substr(0, example.usage.size()), example.usage);
        EXPECT_GT(result.out.size(), example.usage.size()) << "no line that says what it does";
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// No file, an operand where none is taken, or an unknown option (whose
// message getopt_long writes first).
TEST(ExampleCommandLine, MisuseWritesTheUsageToStandardErrorWithStatus2) {
    for (const example_run& example : {todo_lister(""), todo_lister("--bogus /dev/null"),
                                       comment_positions("/dev/null < /dev/null"),
                                       comment_positions("--bogus < /dev/null")}) {
        SCOPED_TRACE(example.name + " " + example.arguments);
        const process_result result = example.run();
        EXPECT_EQ(result.out, "");
        // Must end the test on failure: with a message shorter than the usage, the subtraction
        // below would wrap round to a huge offset and substr would throw.
        ASSERT_GE(result.err.size(), example.usage.size());
        // Only the end is compared, since the text getopt_long puts before the usage is its own.
        EXPECT_EQ(result.err.substr(result.err.size() - example.usage.size()), example.usage);
        EXPECT_EQ(result.status, 2);
    }
}

// Output is buffered, so these errors show only when it is flushed or closed.
TEST(ExampleWriteErrors, AreReportedWithTheReasonAndStatus1) {
    // /dev/full refuses each write with ENOSPC, and ">&-" starts the program with standard output
    // closed, so writing gives EBADF.
    const std::string full = std::strerror(ENOSPC);
    const std::string closed = std::strerror(EBADF);
    for (const auto& [example, reason] : std::vector<std::pair<example_run, std::string>>{
             {todo_lister("/dev/stdin > /dev/full"), full},
             {todo_lister("/dev/stdin >&-"), closed},
             {todo_lister("--help > /dev/full"), full},
             {comment_positions("> /dev/full"), full},
             {comment_positions(">&-"), closed},
         }) {
        SCOPED_TRACE(example.name + " " + example.arguments);
        // The one marked comment gives both examples something to write; with no output there
        // would be no write to fail.
        const process_result result = example.run("// TODO\n");
        EXPECT_EQ(result.err, example.name + ": write error: " + reason + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

// A command of the README or the manual, "$1" in place of ccomments, with
// the files it names made first, and what they say it writes.
struct documented_example {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string script;
    std::string out;
    std::string err;
    int status = 0;
};

std::vector<documented_example> documented_examples() {
    // Follows the line that names the unknown option.
    const std::string usage_lines =
        "Usage: ccomments [OPTION]... [FILE]...\nTry 'ccomments --help' for more information.\n";
    // Raw strings leave the backslashes to the shell's printf, where \047 is a single quote that
    // could not stand inside the quoted argument. QuotedName needs the delimiter sh because its
    // script contains a parenthesis followed by a quote, which would end a plain raw string. In
    // JsonObject "int a; " takes 7 bytes, hence offset 7 and column 8. EmptyListedName lists a.c
    // twice and then an empty name, the third, hence F:3. InputIsOutput appends with >> because >
    // would empty f.c before the program read it.
    return {
        {"Introduction", R"(printf 'int x = 1; /* one */\nputs("// not this"); // two\n' | "$1")",
         "/* one */\n// two\n", "", 0},
        {"ManualStandardInput", R"(printf 'int x; /* one */ puts("// no"); // two\n' | "$1")", "/* one */\n// two\n",
         "", 0},
        {"UnknownOption", R"("$1" --lines file.c)", "", "ccomments: unrecognized option '--lines'\n" + usage_lines,
         2},
        {"JsonObject", R"(printf 'int a; /* a */\n' > a.c && "$1" --json a.c)",
         R"({"file":"a.c","kind":"block","offset":7,"line":1,"column":8,"length":7,"closed":true,"doc":false,"text":"/* a */"})"
         "\n",
         "", 0},
        {"QuotedName", R"sh(printf '// x\n' > "$(printf 'n\nl.c')" && "$1" -H n?l.c)sh", "'n'$'\\012''l.c':// x\n", "",
         0},
        {"EmptyListedName", R"(printf '/* a */' > a.c && printf 'a.c\0a.c\0\0' > F && "$1" --files0-from=F)",
         "/* a */\n/* a */\n", "ccomments: F:3: invalid zero-length file name\n", 1},
        {"MissingFile", R"("$1" f.c)", "", "ccomments: f.c: " + std::string(std::strerror(ENOENT)) + "\n", 1},
        {"InputIsOutput", R"(printf '/* a */' > f.c && "$1" < f.c >> f.c)", "",
         "ccomments: -: input file is output file\n", 1},
        {"DigitSeparatorClassic", R"(printf 'int n = 0x1\047000; // a\n' | "$1")", "", "", 0},
        {"DigitSeparatorCxx20", R"(printf 'int n = 0x1\047000; // a\n' | "$1" --std=c++20)", "// a\n", "", 0},
        {"SlashAfterBlockComment", R"(printf '/* a *//b' | "$1")", "/* a */\n", "", 0},
        {"HeaderNameClassic", R"(printf '#include <a//b.h>\n' | "$1")", "//b.h>\n", "", 0},
        {"HeaderNameCxx20", R"(printf '#include <a//b.h>\n' | "$1" --std=c++20)", "", "", 0},
        {"NoLineCommentsInC89", R"(printf '6 //* c */ 2\n' | "$1" --std=c89)", "/* c */\n", "", 0},
        {"CrLfKept", R"(printf '// a\r\n' | "$1")", "// a\r\n", "", 0},
        {"ApplyRefusal",
         R"(printf '/* one */ int a;\n' > io.c && printf '%s\n' '{"file":"io.c","offset":0,"length":9,"text":"/* one */","new_text":"/* a */ b /* c */"}' | "$1" --apply=-)",
         "", "ccomments: io.c: offset 0: the replacement would change the code\n", 1},
    };
}

class DocumentedExamples : public ::testing::TestWithParam<documented_example> {};

TEST_P(DocumentedExamples, WriteWhatTheDocumentsShow) {
    // Each case gets a folder of its own, so the relative names in the scripts, such as a.c, never
    // meet files left by another case.
    const scratch_folder folder;
    const process_result result = folder.run(GetParam().script);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_EQ(result.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Readme, DocumentedExamples, ::testing::ValuesIn(documented_examples()),
                         [](const ::testing::TestParamInfo<documented_example>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ccomments::testing
