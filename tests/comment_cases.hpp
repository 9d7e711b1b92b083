#pragma once
// Inputs and the exact comment bytes the scanner writes for them, before the
// stream layer turns each LF into CR LF. Shared by the library tests, the
// process tests and the fuzz seeds.

#include <ostream>
#include <string>
#include <vector>

namespace ccomments::testing {

struct comment_case {
    const char* name;
    std::string input;
    std::string output;
};

// Test reports name a case rather than dump its bytes.
inline void PrintTo(const comment_case& test_case, std::ostream* out) { *out << test_case.name; }

inline const std::vector<comment_case>& comment_cases() {
    using namespace std::string_literals;
    static const std::vector<comment_case> cases = {
        {"empty", "", ""},
        {"lone_slash", "/", ""},
        {"close_without_open", "*/", ""},
        {"open_at_end", "/*", "/*\n"},
        {"line_opener_at_end", "//", "//"},
        {"empty_block", "/**/", "/**/\n"},
        {"opening_star_does_not_close", "/*/", "/*/\n"},
        {"slash_star_slash_inside", "/*/*/", "/*/*/\n"},
        {"stars_before_close", "/*a**/b", "/*a**/\n"},
        {"unterminated_block", "/* x", "/* x\n"},
        {"unterminated_line", "// x", "// x"},
        {"two_blocks_with_code_between", "/* a */x/* b */", "/* a */\n/* b */\n"},
        {"two_blocks_adjacent", "/* a *//* b */", "/* a */\n/* b */\n"},
        {"closing_slash_begins_nothing", "/* a *//b", "/* a */\n"},
        {"block_then_line", "/* a *///b\n", "/* a */\n//b\n"},
        {"line_comments_keep_their_lf", "// a\nx// b", "// a\n// b"},
        {"no_line_splicing", "//a\\\nb", "//a\\\n"},
        {"block_opener_in_string", "\"/*x*/\"", ""},
        {"block_opener_in_char", "'/*'/*c*/", "/*c*/\n"},
        {"double_quote_in_char", "'\"'/*c*/", "/*c*/\n"},
        {"escaped_quote_in_string", "\"a\\\"/*x*/\"/*y*/", "/*y*/\n"},
        {"escaped_apostrophe", "'\\''/*q*/", "/*q*/\n"},
        {"unterminated_string", "\"abc", ""},
        {"backslash_at_end_of_string", "\"\\", ""},
        {"escaped_line_feed", "\"\\\n\"/*k*/", "/*k*/\n"},
        {"slash_then_string", "x/\"y\"/*z*/", "/*z*/\n"},
        {"trigraph_raw_in_comment", "??=/*??=*/", "/*??=*/\n"},
        {"trigraph_backslash_escapes_quote", "\"??/\"/*in*/\"/*out*/", "/*out*/\n"},
        {"trigraph_backslash_after_slash", "/??/*c*/", ""},
        {"trigraph_swallows_slash", "??// comment\n", ""},
        {"trigraph_backslash_in_comment_is_raw", "/*??/*/x*/", "/*??/*/\n"},
        {"byte_ff_in_comment", "/*\xff*/"s, "/*\xff*/\n"s},
        {"line_comment_in_header_name", "#include <a//b.h>\n", "//b.h>\n"},
        {"digit_separator_opens_char_literal", "1'000 /*x*/ '/*y*/", "/*y*/\n"},
        {"trigraph_swallows_apostrophe", "??'/*c*/", "/*c*/\n"},
        {"trigraph_in_char_literal", "'??'/*c*/", ""},
        {"trigraph_raw_at_end_of_line_comment", "//??/\nx/*c*/", "//??/\n/*c*/\n"},
        {"line_feed_does_not_end_string", "\"\n/*c*/", ""},
        // Beyond the table: bytes that must pass untouched, and end of input
        // in the middle of every multi-byte decision.
        {"nul_bytes_in_comments", "/*\0*/x//\0\n"s, "/*\0*/\n//\0\n"s},
        {"question_marks_before_trigraph", "???//x\n/*c*/", "/*c*/\n"},
        {"escaped_trigraph_in_string", "\"\\??/\"/*c*/", "/*c*/\n"},
        {"trigraph_at_end", "\"??", ""},
        {"escape_at_end", "'\\??", ""},
        {"block_comment_spanning_lines", "a /* one\ntwo\n*/ b", "/* one\ntwo\n*/\n"},
    };
    return cases;
}

}  // namespace ccomments::testing
