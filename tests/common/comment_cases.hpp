#pragma once
// Inputs, the exact comment bytes the program writes for them (before the
// stream layer turns each LF into CR LF), and where those comments stand.
// Shared by the library tests, the process tests and the fuzz seeds.

#include <ostream>
#include <string>
#include <vector>

namespace ccomments::testing {

struct comment_case {
    const char* name;
    std::string input;
    std::string output;
    // Each comment as "LINE:COLUMN:KIND:OFFSET:LENGTH", separated by spaces:
    // KIND block or line, OFFSET the 0-based offset of its "/", LENGTH its
    // bytes in the input.
    const char* positions;
};

// Test reports name a case rather than dump its bytes.
inline void PrintTo(const comment_case& test_case, std::ostream* out) { *out << test_case.name; }

inline const std::vector<comment_case>& comment_cases() {
    using namespace std::string_literals;
    static const std::vector<comment_case> cases = {
        {"empty", "", "", ""},
        {"lone_slash", "/", "", ""},
        {"close_without_open", "*/", "", ""},
        {"open_at_end", "/*", "/*\n", "1:1:block:0:2"},
        {"line_opener_at_end", "//", "//", "1:1:line:0:2"},
        {"empty_block", "/**/", "/**/\n", "1:1:block:0:4"},
        {"opening_star_does_not_close", "/*/", "/*/\n", "1:1:block:0:3"},
        {"slash_star_slash_inside", "/*/*/", "/*/*/\n", "1:1:block:0:5"},
        {"stars_before_close", "/*a**/b", "/*a**/\n", "1:1:block:0:6"},
        {"unterminated_block", "/* x", "/* x\n", "1:1:block:0:4"},
        {"unterminated_line", "// x", "// x", "1:1:line:0:4"},
        {"two_blocks_with_code_between", "/* a */x/* b */", "/* a */\n/* b */\n", "1:1:block:0:7 1:9:block:8:7"},
        {"two_blocks_adjacent", "/* a *//* b */", "/* a */\n/* b */\n", "1:1:block:0:7 1:8:block:7:7"},
        {"closing_slash_begins_nothing", "/* a *//b", "/* a */\n", "1:1:block:0:7"},
        {"block_then_line", "/* a *///b\n", "/* a */\n//b\n", "1:1:block:0:7 1:8:line:7:4"},
        {"line_comments_keep_their_lf", "// a\nx// b", "// a\n// b", "1:1:line:0:5 2:2:line:6:4"},
        {"no_line_splicing", "//a\\\nb", "//a\\\n", "1:1:line:0:5"},
        {"block_opener_in_string", "\"/*x*/\"", "", ""},
        {"block_opener_in_char", "'/*'/*c*/", "/*c*/\n", "1:5:block:4:5"},
        {"double_quote_in_char", "'\"'/*c*/", "/*c*/\n", "1:4:block:3:5"},
        {"escaped_quote_in_string", "\"a\\\"/*x*/\"/*y*/", "/*y*/\n", "1:11:block:10:5"},
        {"escaped_apostrophe", "'\\''/*q*/", "/*q*/\n", "1:5:block:4:5"},
        {"unterminated_string", "\"abc", "", ""},
        {"backslash_at_end_of_string", "\"\\", "", ""},
        {"escaped_line_feed", "\"\\\n\"/*k*/", "/*k*/\n", "2:2:block:4:5"},
        {"slash_then_string", "x/\"y\"/*z*/", "/*z*/\n", "1:6:block:5:5"},
        {"trigraph_raw_in_comment", "??=/*??=*/", "/*??=*/\n", "1:4:block:3:7"},
        {"trigraph_backslash_escapes_quote", "\"??/\"/*in*/\"/*out*/", "/*out*/\n", "1:13:block:12:7"},
        {"trigraph_backslash_after_slash", "/??/*c*/", "", ""},
        {"trigraph_swallows_slash", "??// comment\n", "", ""},
        {"trigraph_backslash_in_comment_is_raw", "/*??/*/x*/", "/*??/*/\n", "1:1:block:0:7"},
        {"byte_ff_in_comment", "/*\xff*/"s, "/*\xff*/\n"s, "1:1:block:0:5"},
        {"line_comment_in_header_name", "#include <a//b.h>\n", "//b.h>\n", "1:12:line:11:7"},
        {"digit_separator_opens_char_literal", "1'000 /*x*/ '/*y*/", "/*y*/\n", "1:14:block:13:5"},
        {"trigraph_swallows_apostrophe", "??'/*c*/", "/*c*/\n", "1:4:block:3:5"},
        {"trigraph_in_char_literal", "'??'/*c*/", "", ""},
        {"trigraph_raw_at_end_of_line_comment", "//??/\nx/*c*/", "//??/\n/*c*/\n", "1:1:line:0:6 2:2:block:7:5"},
        {"line_feed_does_not_end_string", "\"\n/*c*/", "", ""},
        // Beyond the table: bytes that must pass untouched, and end of input
        // in the middle of every multi-byte decision.
        {"nul_bytes_in_comments", "/*\0*/x//\0\n"s, "/*\0*/\n//\0\n"s, "1:1:block:0:5 1:7:line:6:4"},
        {"question_marks_before_trigraph", "???//x\n/*c*/", "/*c*/\n", "2:1:block:7:5"},
        {"long_question_mark_run_swallows_slash", "?????/*c*/x/*d*/", "/*d*/\n", "1:12:block:11:5"},
        {"long_question_mark_run_swallows_apostrophe", "????'/*c*/", "/*c*/\n", "1:6:block:5:5"},
        {"long_question_mark_run_escapes_quote", "\"?????/\"/*in*/\"/*out*/", "/*out*/\n", "1:16:block:15:7"},
        {"escaped_trigraph_in_string", "\"\\??/\"/*c*/", "/*c*/\n", "1:7:block:6:5"},
        {"trigraph_at_end", "\"??", "", ""},
        {"escape_at_end", "'\\??", "", ""},
        {"block_comment_spanning_lines", "a /* one\ntwo\n*/ b", "/* one\ntwo\n*/\n", "1:3:block:2:13"},
    };
    return cases;
}

}  // namespace ccomments::testing
