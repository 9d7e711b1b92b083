// -r in git work trees, run as a process: the files it takes are exactly
// those `git check-ignore` does not ignore, for a table of ignore files and
// patterns; --no-ignore, trees outside any work tree, nested repositories,
// ignore files git cannot read, a missing git, and a repository whose config
// names a command. Each test has its own HOME and global config, and no
// system config, so that the machine's cannot change what git says. The
// tests that need no POSIX shell tricks run against the Windows program too,
// under Wine (.ci/windows).

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "process.hpp"

namespace ccomments::testing {
namespace {

using namespace std::string_literals;
using file_list = std::vector<std::pair<std::string, std::string>>;

// A folder holding a tree at repo/ (a work tree once the script runs
// `git init`) and a HOME at home/, removed after the test.
class git_folder {
public:
    git_folder() {
        std::string name = (std::filesystem::temp_directory_path() / "ccomments-ignore-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        base_ = name;
        std::filesystem::create_directories(base_ / "repo");
        std::filesystem::create_directories(base_ / "home");
    }
    git_folder(const git_folder&) = delete;
    git_folder& operator=(const git_folder&) = delete;
    ~git_folder() { std::filesystem::remove_all(base_); }

    // Writes each file at its path under repo/.
    void write(const file_list& files) const {
        for (const auto& [name, bytes] : files) {
            const std::filesystem::path file = base_ / "repo" / name;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << bytes;
        }
    }

    // Runs `script` in repo/, "$1" the program, with git's configuration
    // the test's own and no repository found above the folder.
    [[nodiscard]] process_result run(const std::string& script) const {
        const std::string base = base_.string();
        return run_shell("export GIT_CONFIG_NOSYSTEM=1 HOME='" + base + "/home' GIT_CONFIG_GLOBAL='" + base +
                             "/home/gitconfig' GIT_CEILING_DIRECTORIES='" + base +
                             "' LC_ALL=C\n"
                             "unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY\n"
                             "cd '" + base + "/repo' || exit 99\n" + script,
                         "");
    }

    [[nodiscard]] std::string read(const std::string& name) const {
        std::ifstream file(base_ / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

private:
    std::filesystem::path base_;
};

bool git_available() { return run_shell("git --version", "").status == 0; }

// The Windows program (under Wine, with a git.exe that runs the machine's
// git: .ci/windows) writes paths with "\\" and lines with CR LF; the tests
// compare them as the POSIX program writes them.
std::string posix_lines(std::string output) {
    if (program_text_mode() == text_mode::posix) {
        return output;
    }
    std::erase(output, '\r');
    std::replace(output.begin(), output.end(), '\\', '/');
    return output;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct ignore_case {
    const char* name;
    file_list files;         // every file empty but the ignore files
    const char* setup = "";  // run after `git init`: git add, config, .git/info/exclude
    const char* root = "";   // -r's operand, none for the work tree itself
    // Its names hold a "?", which Windows cannot, or bytes that Wine in the
    // C locale cannot give the Windows program.
    bool posix_names = false;
};

void PrintTo(const ignore_case& test_case, std::ostream* out) { *out << test_case.name; }

class IgnoreFiles : public ::testing::TestWithParam<ignore_case> {};

// What git check-ignore leaves of the files the walk could take (all but
// hidden ones: --include='*' takes every name) is what -r takes;
// --no-ignore takes them all.
TEST_P(IgnoreFiles, TakeWhatGitDoesNotIgnore) {
    if (!git_available()) {
        GTEST_SKIP() << "needs git";
    }
    if (GetParam().posix_names && program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "names the Windows program cannot be given under Wine";
    }
    const git_folder tree;
    tree.write(GetParam().files);
    // The Windows program's paths and lines as the POSIX program's.
    const std::string as_posix = program_text_mode() == text_mode::posix ? "cat" : R"(tr -d '\r' | tr '\\' /)";
    const process_result result = tree.run(
        "git init -q . && { :\n" + std::string(GetParam().setup) + "\n} || exit 98\n" + "root='" + GetParam().root +
        "'\nas_posix() { " + as_posix + "; }\n" +
        R"sh(find "${root:-.}" -mindepth 1 -name '.*' -prune -o -type f -print | sed 's|^\./||' | sort > ../all
tr '\n' '\0' < ../all | git check-ignore -z --stdin | tr '\0' '\n' | sort > ../ignored
"$1" -rL --include='*' $root | as_posix | sort > ../taken || echo "status $?" >&2
"$1" -rL --include='*' --no-ignore $root | as_posix | sort > ../every || echo "status $?" >&2
)sh");
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> all = lines_of(tree.read("all"));
    const std::vector<std::string> ignored = lines_of(tree.read("ignored"));
    ASSERT_FALSE(ignored.empty()) << "git ignores nothing here: the case shows nothing";
    std::vector<std::string> kept;
    std::set_difference(all.begin(), all.end(), ignored.begin(), ignored.end(), std::back_inserter(kept));
    EXPECT_EQ(lines_of(tree.read("taken")), kept);
    EXPECT_EQ(lines_of(tree.read("every")), all);
}

std::string case_name(const ::testing::TestParamInfo<ignore_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Patterns, IgnoreFiles,
    ::testing::Values(
        ignore_case{"negation",
                    {{".gitignore", "*.o\n!keep.o\nbuild/\n!build/x.c\nlog*\n!log1\n"},
                     {"a.o", ""}, {"keep.o", ""}, {"b.c", ""}, {"build/x.c", ""}, {"build/y.c", ""},
                     {"log1", ""}, {"log2", ""}, {"sub/c.o", ""}, {"sub/keep.o", ""}}},
        ignore_case{"anchoring",
                    {{".gitignore", "/top.c\nsub/mid.c\nany.c\n"}, {"top.c", ""}, {"d/top.c", ""},
                     {"sub/mid.c", ""}, {"d/sub/mid.c", ""}, {"any.c", ""}, {"d/any.c", ""}}},
        ignore_case{"folders_only",
                    {{".gitignore", "gen/\nout/\n"}, {"gen/a.c", ""}, {"d/gen/b.c", ""}, {"out", ""},
                     {"d/out", ""}, {"keep.c", ""}}},
        ignore_case{"double_stars",
                    {{".gitignore", "**/logs\na/**/z.c\ndeep/**\n**/tmp/*.c\n"}, {"logs/a.c", ""},
                     {"x/logs/b.c", ""}, {"a/z.c", ""}, {"a/b/c/z.c", ""}, {"b/z.c", ""}, {"deep/q.c", ""},
                     {"deep/r/s.c", ""}, {"x/tmp/t.c", ""}, {"tmp/v/w.c", ""}, {"k.c", ""}}},
        ignore_case{"escapes_comments_and_trailing_spaces",
                    {{".gitignore", "\\#hash.c\n#comment.c\n\\!bang.c\nspace.c   \ntail\\ \n"},
                     {"#hash.c", ""}, {"#comment.c", ""}, {"!bang.c", ""}, {"space.c", ""}, {"tail ", ""},
                     {"tail", ""}, {"k.c", ""}}},
        ignore_case{"nested_ignore_file_overrides_its_parent",
                    {{".gitignore", "*.h\ngen.c\n"}, {"src/.gitignore", "!*.h\n/keep.c\n!gen.c\n"}, {"a.h", ""},
                     {"src/b.h", ""}, {"src/gen.c", ""}, {"src/sub/gen.c", ""}, {"gen.c", ""},
                     {"src/keep.c", ""}, {"src/sub/keep.c", ""}}},
        ignore_case{"info_exclude",
                    {{"excluded.c", ""}, {"d/excluded.c", ""}, {"a.tmp", ""}, {"kept.c", ""}},
                    "printf 'excluded.c\\n*.tmp\\n' > .git/info/exclude"},
        ignore_case{"core_excludes_file",
                    {{"global.c", ""}, {"d/global.c", ""}, {"kept.c", ""}},
                    "printf 'global.c\\n' > \"$HOME/ignore\" && git config --global core.excludesFile \"$HOME/ignore\""},
        ignore_case{"tracked_files_never_ignored",
                    {{".gitignore", "*.o\nbuild/\n"}, {"t.o", ""}, {"u.o", ""}, {"build/keep.c", ""},
                     {"build/other.c", ""}, {"build/sub/x.c", ""}, {"c.c", ""}},
                    "git add -f t.o build/keep.c"},
        ignore_case{"root_is_a_subfolder",
                    {{".gitignore", "/src/gen.c\n*.o\n"}, {"src/.gitignore", "local.c\n"}, {"src/gen.c", ""},
                     {"src/a.o", ""}, {"src/local.c", ""}, {"src/x/local.c", ""}, {"src/x/gen.c", ""},
                     {"src/k.c", ""}, {"gen.c", ""}, {"top.o", ""}},
                    "", "src"},
        ignore_case{"root_in_an_ignored_folder",
                    {{".gitignore", "build/\n"}, {"build/a.c", ""}, {"build/b/c.c", ""}, {"k.c", ""}}, "",
                    "build/"},
        // git 2.39 cannot list an ignored folder collapsed from a folder
        // two below it ("directory entry not superset of prefix").
        ignore_case{"root_deep_in_an_ignored_folder",
                    {{".gitignore", "build/\n"}, {"build/x/a.c", ""}, {"build/x/y/b.c", ""},
                     {"build/x/y/z/c.c", ""}, {"k.c", ""}},
                    "", "build/x/y"},
        ignore_case{"root_deep_in_an_ignored_folder_with_a_tracked_file",
                    {{".gitignore", "build/\n"}, {"build/x/a.c", ""}, {"build/x/y/b.c", ""},
                     {"build/x/y/z/c.c", ""}, {"build/x/y/tracked.c", ""}, {"k.c", ""}},
                    "git add -f build/x/y/tracked.c", "build/x/y"},
        ignore_case{"folder_whose_files_are_all_ignored",
                    {{".gitignore", "*.o\n"}, {"objects/a.o", ""}, {"objects/deep/b.o", ""}, {"mixed/c.o", ""},
                     {"mixed/c.c", ""}}},
        ignore_case{"odd_bytes_in_an_ignore_file",
                    {{".gitignore", "\377*\nCR.c\r\n\303\251.c\nnul\0.c\nlast.c"s}, {"CR.c", ""},
                     {"\303\251.c", ""}, {"nul", ""}, {"last.c", ""}, {"k.c", ""}},
                    "",
                    "",
                    true},
        ignore_case{"brackets_spaces_and_wildcards",
                    {{".gitignore", "a b/\n[ab].c\n*?\\?.c\n"}, {"a b/x.c", ""}, {"a.c", ""}, {"c.c", ""},
                     {"xy?.c", ""}, {"xyz.c", ""}},
                    "",
                    "",
                    true}),
    case_name);

// Outside a work tree, an ignore file is a file like any other.
TEST(IgnoreFiles, NothingChangesOutsideAWorkTree) {
    if (!git_available()) {
        GTEST_SKIP() << "needs git";
    }
    const git_folder tree;
    tree.write({{".gitignore", "*.c\n"}, {"a.c", "// a\n"}, {"sub/b.c", "// b\n"}});
    const process_result result = tree.run(R"("$1" -rl)");
    EXPECT_EQ(posix_lines(result.out), "a.c\nsub/b.c\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// A repository inside the tree has its own rules, as git has them; the
// outer ones stop at it. Files named are read whatever git says of them.
TEST(IgnoreFiles, NestedRepositoryHasItsOwnRules) {
    if (!git_available()) {
        GTEST_SKIP() << "needs git";
    }
    const git_folder tree;
    tree.write({{".gitignore", "x.c\ny.c\n"},
                {"a.c", "// a\n"},
                {"x.c", "// x\n"},
                {"inner/.gitignore", "secret.c\n"},
                {"inner/secret.c", "// secret\n"},
                {"inner/y.c", "// y\n"},
                {"inner/z.c", "// z\n"}});
    const process_result result = tree.run(R"(git init -q . && (cd inner && git init -q .) && "$1" -rl x.c .)");
    EXPECT_EQ(posix_lines(result.out), "x.c\n./a.c\n./inner/y.c\n./inner/z.c\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// git's own words on an ignore file it cannot read (a symbolic link, which
// git does not follow there), for each root it is asked about, the path as
// git gives it; the rest is walked.
TEST(IgnoreFiles, UnreadableIgnoreFileReportedAndTheRestRead) {
    if (program_text_mode() != text_mode::posix || !git_available()) {
        GTEST_SKIP() << "needs the POSIX program's walk and git";
    }
    const git_folder tree;
    tree.write({{"ignored", "a.c\n"}, {"a.c", "// a\n"}, {"src/b.c", "// b\n"}, {"src/c.c", "// c\n"}});
    const process_result result =
        tree.run(R"(git init -q . && printf 'c.c\n' > src/.gitignore && ln -s ../ignored .gitignore && "$1" -rl src .)");
    EXPECT_EQ(result.out, "src/b.c\n./a.c\n./src/b.c\n");
    EXPECT_EQ(result.err,
              "ccomments: src: git: warning: unable to access '.gitignore': Too many levels of symbolic links\n"
              "ccomments: .: git: warning: unable to access '.gitignore': Too many levels of symbolic links\n");
    EXPECT_EQ(result.status, 1);
}

// Without git, a walk in a work tree says once that its ignore files are not
// honoured, takes every file, and fails; outside one, nothing is said.
TEST(IgnoreFiles, MissingGitReportedOnceInAWorkTree) {
    if (program_text_mode() != text_mode::posix || !git_available()) {
        GTEST_SKIP() << "needs the POSIX program's walk and git";
    }
    const git_folder tree;
    tree.write({{"repo/.gitignore", "*.c\n"},
                {"repo/a.c", "// a\n"},
                {"repo/sub/b.c", "// b\n"},
                {"plain/.gitignore", "*.c\n"},
                {"plain/c.c", "// c\n"}});
    const process_result result =
        tree.run(R"(git -C repo init -q . && PATH=/nowhere "$1" -rl plain repo/sub repo; echo "status $?")");
    EXPECT_EQ(result.out, "plain/c.c\nrepo/sub/b.c\nrepo/a.c\nrepo/sub/b.c\nstatus 1\n");
    EXPECT_EQ(result.err, "ccomments: repo/sub: git not found: ignore files not honoured\n");
    const process_result outside = tree.run(R"(PATH=/nowhere "$1" -rl plain)");
    EXPECT_EQ(outside.out, "plain/c.c\n");
    EXPECT_EQ(outside.err, "");
    EXPECT_EQ(outside.status, 0);
}

// Outside a work tree git is not even started (a git that says where it ran
// stands in for it); inside one it is.
TEST(IgnoreFiles, GitStartedOnlyInAWorkTree) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "needs the POSIX program's walk";
    }
    const git_folder tree;
    tree.write({{"plain/a.c", "// a\n"}, {"repo/.git/HEAD", ""}, {"repo/b.c", "// b\n"}});
    const process_result result = tree.run(R"(mkdir bin && printf '#!/bin/sh\npwd >> "%s/ran"\necho "fatal: not a git repository" >&2\nexit 128\n' "$PWD" > bin/git &&
chmod +x bin/git && PATH="$PWD/bin:$PATH" "$1" -rl plain repo && sed "s|^$PWD/||" ran)");
    EXPECT_EQ(result.out, "plain/a.c\nrepo/b.c\nrepo\n");
}

// While git runs, the walk lists the folders below ahead; what it then
// takes is still what git says, in the walk's order: through a listing made
// ahead (a nested repository found there keeps its own rules), past the
// depth the listing ahead stops at, and in a folder put in place of one
// listed ahead, which is listed again. The git standing in waits first, so
// that the listing ahead is done before the folder is swapped.
TEST(IgnoreFiles, WhatIsListedWhileGitRunsFollowsGit) {
    if (program_text_mode() != text_mode::posix || !git_available()) {
        GTEST_SKIP() << "needs the POSIX program's walk and git";
    }
    const git_folder tree;
    std::string deep;
    for (int level = 0; level < 40; ++level) {
        deep += "d/";
    }
    tree.write({{".gitignore", "ignored.c\n"},
                {"a.c", "// a\n"},
                {"ignored.c", "// i\n"},
                {deep + "ignored.c", "// i\n"},
                {deep + "k.c", "// k\n"},
                {"inner/.gitignore", "secret.c\n"},
                {"inner/secret.c", "// s\n"},
                {"inner/ignored.c", "// i\n"},
                {"swapped/old.c", "// o\n"}});
    const process_result result = tree.run(R"sh(git init -q . && (cd inner && git init -q .) && mkdir ../bin &&
printf '#!/bin/sh\nsleep 0.5\nif mkdir "$HOME/swap-done" 2>/dev/null; then mv swapped ../old && mkdir swapped && echo "// n" > swapped/new.c; fi\nexec %s "$@"\n' "$(command -v git)" > ../bin/git &&
chmod +x ../bin/git && PATH="$PWD/../bin:$PATH" "$1" -rl; echo "status $?")sh");
    EXPECT_EQ(result.out, "a.c\n" + deep + "k.c\ninner/ignored.c\nswapped/new.c\nstatus 0\n");
    EXPECT_EQ(result.err, "");
}

// Files git ignores say nothing and fail nothing, whatever opening them
// would give: here the program's own output and, for a user that
// permissions bind, a file it cannot read, with threads to spare while git
// runs (a walk that opened files before git answered, to scan them
// meanwhile, would have to drop what they said). The git standing in waits
// first, so that whatever the run does before the answer is done by then.
TEST(IgnoreFiles, IgnoredFilesSayNothingWhileGitRuns) {
    if (program_text_mode() != text_mode::posix || !git_available()) {
        GTEST_SKIP() << "needs the POSIX program's walk and git";
    }
    const std::string locking = geteuid() == 0 ? "" : "chmod 0 locked.c && ";
    for (const char* jobs : {"-j2", "-j7"}) {
        SCOPED_TRACE(jobs);
        const git_folder tree;
        tree.write({{".gitignore", "out.c\nlocked.c\n"},
                    {"a.c", "// a\n"},
                    {"locked.c", "// l\n"},
                    {"m.c", "// m\n"},
                    {"sub/b.c", "// b\n"}});
        const process_result result = tree.run(R"sh(git init -q . && mkdir ../bin &&
printf '#!/bin/sh\nsleep 0.5\nexec %s "$@"\n' "$(command -v git)" > ../bin/git && chmod +x ../bin/git && )sh" +
                                               locking + R"sh(PATH="$PWD/../bin:$PATH" "$1" -H )sh" + jobs +
                                               R"sh( -r > out.c; echo "status $?"; cat out.c)sh");
        EXPECT_EQ(result.out, "status 0\na.c:// a\nm.c:// m\nsub/b.c:// b\n");
        EXPECT_EQ(result.err, "");
    }
}

// A repository's config may name a command for git to run as it reads the
// index (core.fsmonitor): the walk never lets it run.
TEST(IgnoreFiles, RepositoryConfigRunsNoCommand) {
    if (!git_available()) {
        GTEST_SKIP() << "needs git";
    }
    const git_folder tree;
    tree.write({{".gitignore", "b.c\n"}, {"a.c", "// a\n"}, {"b.c", "// b\n"}});
    const process_result result = tree.run(R"(git init -q . && git add a.c &&
git config core.fsmonitor "touch '$PWD/../ran'; false" && "$1" -rl; test -e ../ran && echo ran)");
    EXPECT_EQ(posix_lines(result.out), "a.c\n");
    EXPECT_EQ(result.status, 1);  // test -e: the command never ran
}

}  // namespace
}  // namespace ccomments::testing
