// The library's examples as processes, built against the library in this
// tree: comment_positions prints the table's positions column, and
// todo_lister finds the marked comment lines of the files it is given.
// (.ci/library builds and runs them against the installed package.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "comment_cases.hpp"
#include "process.hpp"

namespace ccomments::testing {
namespace {

// Runs `program` with `arguments` (words the shell reads as they stand) and
// `input` on standard input.
process_result run_example(const char* program, const std::string& arguments, const std::string& input) {
    return run_shell(std::string("exec \"") + program + "\" " + arguments, input);
}

class ExamplePositions : public ::testing::TestWithParam<comment_case> {};

TEST_P(ExamplePositions, CommentPositionsPrintsTheTablesPositions) {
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
        folder_ = std::filesystem::temp_directory_path() / ("todo_lister_test." + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes `text` to `name` in the folder; returns its path.
    std::string write_file(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

private:
    std::filesystem::path folder_;
};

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

TEST_F(TodoLister, GoesOnPastAFileItCannotOpenAndFails) {
    const std::string present = write_file("present.c", "// TODO\n");
    const std::string missing = present + ".missing";
    const process_result result = run_example(CCOMMENTS_TODO_LISTER, missing + " " + present, "");
    EXPECT_EQ(result.out, present + ":1: // TODO\n");
    EXPECT_EQ(result.err, "todo_lister: cannot open " + missing + "\n");
    EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace ccomments::testing
