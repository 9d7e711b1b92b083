// The library's line counts and documentation comments: counts fed in any
// chunking equal those of the whole input (every table case, every split),
// a table of hard cases, and which openings make a documentation comment.

#include <gtest/gtest.h>

#include <ccomments/ccomments.hpp>

#include <string>

#include "comment_cases.hpp"

namespace ccomments::testing {
namespace {

line_counts counted_in_two(std::string_view input, std::size_t split, language_standard standard) {
    line_counter counter(standard);
    counter.feed(input.substr(0, split));
    counter.feed(input.substr(split));
    return counter.finish();
}

TEST(LineCounts, AnySplitCountsAsTheWhole) {
    for (const comment_case& test_case : comment_cases()) {
        const line_counts whole = count_lines(test_case.input);
        // Each line falls in exactly one of the three classes: "a\n// b" has 2 lines, 1 code and 1
        // comment.
        EXPECT_EQ(whole.lines, whole.code + whole.comment + whole.blank) << test_case.name;
        for (std::size_t split = 0; split <= test_case.input.size(); ++split) {
            ASSERT_EQ(counted_in_two(test_case.input, split, language_standard::classic), whole)
                << test_case.name << ", split " << split;
        }
    }
    // These cases are counted as C++20 on both sides, whereas the loop above compares the default
    // of `count_lines` with an explicit classic counter.
    for (const standard_case& test_case : standard_cases()) {
        const line_counts whole = count_lines(test_case.input, language_standard::cxx20);
        for (std::size_t split = 0; split <= test_case.input.size(); ++split) {
            ASSERT_EQ(counted_in_two(test_case.input, split, language_standard::cxx20), whole)
                << test_case.name << ", split " << split;
        }
    }
}

// `expected` lists lines, code, comment and blank, in that order. A row that leaves out `standard`
// is counted by the classic rules.
struct counted_case {
    const char* name;
    std::string input;
    line_counts expected;
    language_standard standard = language_standard::classic;
};

TEST(LineCounts, HardCases) {
    // Code wins on a line that also holds a comment, and an empty line inside a block comment
    // counts as comment, not blank. For "// a \\\nb\nc\n", C17 joins "b" to the comment (1 code, 2
    // comment), while the classic rules leave it as code (2 and 1).
    const counted_case cases[] = {
        {"empty", "", {0, 0, 0, 0}},
        {"last_line_without_line_end", "a\n// b", {2, 1, 1, 0}},
        {"blanks_only", " \t\r\v\f\n\n", {2, 0, 0, 2}},
        {"cr_lf_lines", "/* a\r\n\r\n*/\r\nx\r\n", {4, 1, 3, 0}},
        {"empty_line_inside_a_block_comment", "/*\n\n*/", {3, 0, 3, 0}},
        {"code_around_a_comment_on_one_line", "a /* b */ c\n", {1, 1, 0, 0}},
        {"comment_after_code", "a; // b\n", {1, 1, 0, 0}},
        {"markers_in_a_string", "s = \"/*\";\nt;\n", {2, 2, 0, 0}},
        {"splice_carries_a_line_comment", "// a \\\nb\nc\n", {3, 1, 2, 0}, language_standard::c17},
        {"no_splice_by_the_classic_rules", "// a \\\nb\nc\n", {3, 2, 1, 0}},
    };
    for (const counted_case& each : cases) {
        EXPECT_EQ(count_lines(each.input, each.standard), each.expected) << each.name;
    }
}

TEST(DocumentationComments, ByTheirOpening) {
    const std::pair<const char*, bool> openings[] = {
        {"/// a", true},  {"///", true},    {"//!", true},    {"//! a", true},  {"/** a", true},  {"/**", true},
        {"/*!", true},    {"/*!*/", true},  {"////", false},  {"/**/", false},  {"/***", false}, {"// a", false},
        {"/* a", false},  {"//", false},    {"/*", false},    {"//a/", false},
    };
    for (const auto& [opening, is_doc] : openings) {
        EXPECT_EQ(is_documentation_comment(opening), is_doc) << opening;
    }
    const std::vector<comment> found = find_comments("/// a\n//// b\n/** c */ /**/");
    // Stops here on a wrong count, since the lines below index four elements.
    ASSERT_EQ(found.size(), 4U);
    EXPECT_TRUE(found[0].doc);
    EXPECT_FALSE(found[1].doc);
    EXPECT_TRUE(found[2].doc);
    EXPECT_FALSE(found[3].doc);
}

}  // namespace
}  // namespace ccomments::testing
