// The glob matcher of the Windows builds against fnmatch: a table of the
// rules, and every short glob over the bytes that matter to it, each given
// to both where the C library has fnmatch.

#include "library/glob_match.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fnmatch.h>
#endif

#include <string>
#include <vector>

namespace ccomments::testing {
namespace {

struct glob_case {
    const char* glob;
    const char* name;
    bool matches;
};

// Each rule, and where glibc reads a glob its own way.
const std::vector<glob_case> glob_cases = {
    {"*.c", "a.c", true},
    {"*.c", ".c", true},  // a leading "." is no exception
    {"*.c", "d/a.c", true},  // nor is "/"
    {"*.c", "a.cc", false},
    {"a*b*c", "abxbc", true},
    {"a*b*c", "acb", false},
    {"?", "", false},
    {"??", "\xc3\xa9", true},  // bytes, not characters
    {"[ab]x", "bx", true},
    {"[!ab]x", "bx", false},
    {"[^ab]x", "cx", true},
    {"[]]", "]", true},
    {"[!]]", "a", true},
    {"[a-c]", "b", true},
    {"[a-c]", "-", false},
    {"[a-]", "-", true},
    {"[c-a]", "b", false},
    {"[a-\xe9]", "\xc3", true},  // ranges of unsigned bytes
    {"[[:digit:]x]", "7", true},
    {"[[:upper:]]", "a", false},
    {"[[:alpha:]]", "\xe9", false},  // the C locale's classes
    {"[[:nope:]]", "n", false},
    {"[a[:nope:]]", "a", true},  // matched before the unknown class
    {"[[:a-b:]]", ":]", true},  // not a class: a set of "[", ":", "a"-"b", then "]"
    {"[[=a=]]", "a", true},
    {"[[.-.]]", "-", true},
    {"[[.ab.]]", "a", false},
    {"[[=]", "=", true},  // "[=" not closed: a plain "["
    {"[a[=]", "a", false},
    {"\\*", "*", true},
    {"\\*", "a", false},
    {"[\\]]", "]", true},
    {"a\\", "a\\", false},  // a trailing "\" matches nothing
    {"[a", "[a", true},  // "[" not closed: itself
    {"[a", "a", false},
    {"*[", "x[", true},
};

TEST(GlobMatch, FollowsTheRules) {
    for (const glob_case& test_case : glob_cases) {
        EXPECT_EQ(glob_matches(test_case.glob, test_case.name), test_case.matches)
            << "'" << test_case.glob << "' against '" << test_case.name << "'";
    }
}

#ifndef _WIN32

bool fnmatch_matches(const std::string& glob, const std::string& name) {
    return fnmatch(glob.c_str(), name.c_str(), 0) == 0;
}

TEST(GlobMatch, TableAgreesWithFnmatch) {
    for (const glob_case& test_case : glob_cases) {
        EXPECT_EQ(fnmatch_matches(test_case.glob, test_case.name), test_case.matches)
            << "'" << test_case.glob << "' against '" << test_case.name << "'";
    }
}

// Every string of `alphabet` up to `longest` bytes.
std::vector<std::string> strings_over(const std::string& alphabet, std::size_t longest) {
    std::vector<std::string> all = {""};
    for (std::size_t start = 0, length = 0; length < longest; ++length) {
        const std::size_t end = all.size();
        for (std::size_t at = start; at < end; ++at) {
            for (const char byte : alphabet) {
                all.push_back(all[at] + byte);
            }
        }
        start = end;
    }
    return all;
}

// Every glob of up to five bytes over the bytes that make sets, escapes
// and classes, against every name of up to three bytes: the two answers
// the same for each.
TEST(GlobMatch, EveryShortGlobAgreesWithFnmatch) {
    struct alphabets {
        const char* glob;
        const char* name;
        std::size_t longest_glob;
    };
    for (const alphabets& over : {alphabets{"a*?[]!-\\:", "a-]\\", 5}, alphabets{"[]^-\\a.=", "a]-.=\\", 5},
                                  alphabets{"[:alpz]-", "a:]-z", 6}, alphabets{"[-a\xe9z]^", "a\xe9z-", 5}}) {
        const std::vector<std::string> names = strings_over(over.name, 3);
        int differences = 0;
        for (const std::string& glob : strings_over(over.glob, over.longest_glob)) {
            for (const std::string& name : names) {
                const bool expected = fnmatch_matches(glob, name);
                if (glob_matches(glob, name) != expected && ++differences <= 10) {
                    ADD_FAILURE() << "'" << glob << "' against '" << name << "': fnmatch says " << expected;
                }
            }
        }
        EXPECT_EQ(differences, 0) << "over " << over.glob;
    }
}

#endif

}  // namespace
}  // namespace ccomments::testing
