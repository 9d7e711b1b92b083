// The -r walk and its choice of files, run as a process on the POSIX program
// and on the Windows one (under Wine, which .ci/windows runs these against):
// one tree, the same files in the same order, each name joined with the
// separator of its platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "memory_io.hpp"
#include "process.hpp"
#include "scratch_folder.hpp"

namespace ccomments::testing {
namespace {

bool windows_program() { return program_text_mode() == text_mode::windows; }

// What the program writes for `text`, each "|" in it the separator the walk
// puts between names, and its line ends.
std::string walk_writes(std::string text) {
    std::replace(text.begin(), text.end(), '|', windows_program() ? '\\' : '/');
    return as_written(text, program_text_mode());
}

struct walk_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* arguments;  // after "$1" -rH
    std::string out;        // "|" between names
};

void PrintTo(const walk_case& test_case, std::ostream* out) { *out << test_case.name; }

class TreeWalk : public ::testing::TestWithParam<walk_case> {};

TEST_P(TreeWalk, TakesTheSameFilesInTheSameOrder) {
    const scratch_folder tree;
    for (const auto& [name, bytes] : GetParam().files) {
        tree.write(name, bytes);
    }
    const process_result result = tree.run(std::string(R"("$1" -rH )") + GetParam().arguments);
    EXPECT_EQ(result.out, walk_writes(GetParam().out));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// 40 folders deep, "|" between them.
const std::string deep_folder = [] {
    std::string path = "t";
    for (int level = 0; level < 40; ++level) {
        path += "|folder" + std::to_string(level);
    }
    return path;
}();

std::string with_slashes(std::string path) {
    std::replace(path.begin(), path.end(), '|', '/');
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Walks, TreeWalk,
    ::testing::Values(
        // Names sorted by their bytes in UTF-8 (not by UTF-16 units, where
        // U+1F600 comes before U+FF21), a folder's files before its next
        // sibling.
        walk_case{"order_of_utf8_bytes",
                  {{"t/a.c", "// a.c\n"},
                   {"t/B.c", "// B\n"},
                   {"t/a/x.c", "// x\n"},
                   {"t/a-/y.c", "// y\n"},
                   {"t/\xc3\xa9.c", "// e\n"},
                   {"t/\xef\xbc\xa1.c", "// A\n"},
                   {"t/\xf0\x9f\x98\x80.c", "// smile\n"}},
                  "t",
                  "t|B.c:// B\nt|a|x.c:// x\nt|a-|y.c:// y\nt|a.c:// a.c\nt|\xc3\xa9.c:// e\n"
                  "t|\xef\xbc\xa1.c:// A\nt|\xf0\x9f\x98\x80.c:// smile\n"},
        walk_case{"hidden_and_other_files_left",
                  {{"t/.h.c", "// hidden\n"},
                   {"t/.git/e.c", "// hidden folder\n"},
                   {"t/notes.txt", "// txt\n"},
                   {"t/Makefile", "# -*- makefile -*-\n// m\n"},
                   {"t/vector", "// <vector> -*- C++ -*-\n"},
                   {"t/k.cu", "// cu\n"}},
                  "t", "t|k.cu:// cu\nt|vector:// <vector> -*- C++ -*-\n"},
        // The first line decides; the file is then read whole from its start.
        walk_case{"mode_line_file_read_from_its_start",
                  {{"t/big", "// -*- c -*-\n" + std::string(300000, 'x') + "\n// end\n"}}, "t",
                  "t|big:// -*- c -*-\nt|big:// end\n"},
        walk_case{"include_exclude_and_exclude_dir",
                  {{"t/a.c", "// a\n"},
                   {"t/n.txt", "// n\n"},
                   {"t/build/b.c", "// b\n"},
                   {"t/sub/s.c", "// s\n"},
                   {"t/sub/x.h", "// x\n"}},
                  "--include='*.[ch]' --include='*.txt' --exclude='x*' --exclude-dir=build t",
                  "t|a.c:// a\nt|n.txt:// n\nt|sub|s.c:// s\n"},
        walk_case{"current_folder_named_without_a_prefix", {{"a.c", "// a\n"}, {"s/b.c", "// b\n"}}, "",
                  "a.c:// a\ns|b.c:// b\n"},
        // A root named with "/" gets "/" between names on Windows too.
        walk_case{"root_named_with_slashes", {{"t/s/b.c", "// b\n"}, {"t/a.c", "// a\n"}}, "t/ ./t/s",
                  "t/a.c:// a\nt/s/b.c:// b\n./t/s/b.c:// b\n"},
        // Past Windows' MAX_PATH of 260 characters.
        walk_case{"long_paths", {{with_slashes(deep_folder) + "/d.c", "// d\n"}, {"t/z.c", "// z\n"}}, "t",
                  deep_folder + "|d.c:// d\nt|z.c:// z\n"}),
    [](const ::testing::TestParamInfo<walk_case>& info) { return std::string(info.param.name); });

// Windows names: a root named with "\\" (or both separators) gets "\\"
// between names, a drive alone none; --exclude-dir matches an operand after
// its last "\\" as after a "/".
TEST(TreeWalk, WindowsNamesAsGiven) {
    if (!windows_program()) {
        GTEST_SKIP() << "the Windows program's names";
    }
    const scratch_folder tree;
    tree.write("t/s/b.c", "// b\n");
    tree.write("t/a.c", "// a\n");
    const process_result result = tree.run(
        R"("$1" -rH 't\s' 't/s\' && "$1" -rH --exclude-dir=s 't\s' t && cd t && "$1" -rH Z:)");
    EXPECT_EQ(result.out, as_written("t\\s\\b.c:// b\nt/s\\b.c:// b\nt\\a.c:// a\nZ:a.c:// a\nZ:s\\b.c:// b\n",
                                     text_mode::windows));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// An entry that cannot be opened is reported in its place and the walk goes
// on, the status then 1. Wine lists a FIFO, which no Windows folder holds,
// and cannot open it; the POSIX walk leaves it, as it is no regular file.
TEST(TreeWalk, EntryThatCannotBeOpenedReportedAndTheRestRead) {
    const scratch_folder tree;
    tree.write("t/a.c", "// a\n");
    tree.write("t/g.c", "// g\n");
    const process_result result = tree.run(R"(mkfifo t/f.c && exec "$1" -rH t)");
    EXPECT_EQ(result.out, walk_writes("t|a.c:// a\nt|g.c:// g\n"));
    if (windows_program()) {
        EXPECT_TRUE(result.err.starts_with("ccomments: 't\\f.c': ")) << result.err;
        EXPECT_EQ(result.status, 1);
    } else {
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

}  // namespace
}  // namespace ccomments::testing
