#pragma once
// Inputs, the exact comment bytes the program writes for them (before the
// stream layer turns each LF into CR LF), and where those comments stand.
// Shared by the library tests, the process tests and the fuzz seeds.

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ccomments::testing {

struct comment_case {
    // Every field is needed: a case written without its positions does not
    // compile, rather than reach the position tests as a null pointer.
    comment_case(const char* case_name, std::string case_input, std::string case_output,
                 const char* case_positions)
        : name(case_name), input(std::move(case_input)), output(std::move(case_output)), positions(case_positions) {}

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
        {"one_byte_char_literals_hide_markers", "'/''*''?'/*c*/'''/*d*/'", "/*c*/\n", "1:10:block:9:5"},
        {"one_byte_char_literal_cut_at_end", "/*c*/'/", "/*c*/\n", "1:1:block:0:5"},
        {"empty_char_literal_at_end", "/*c*/''", "/*c*/\n", "1:1:block:0:5"},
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
        {"byte_80_in_text_and_string", "x\x80/*a*/\"\x80\"/*b*/"s, "/*a*/\n/*b*/\n"s, "1:3:block:2:5 1:11:block:10:5"},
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

// A case for the language standards: what the program writes with --std
// for each group of standards that lex it alike, a column each:
//   c17:   C89 to C17 and C++98 (trigraphs; no digit separators, no raw
//          strings);
//   c23:   C23 (digit separators, no trigraphs);
//   cxx11: C++11 (trigraphs, raw strings);
//   cxx14: C++14 (trigraphs, raw strings, digit separators);
//   cxx17: C++17 to C++23 (raw strings, digit separators, no trigraphs).
// Where all columns agree, the case gives one output.
struct standard_case {
    const char* name;
    std::string input;
    std::string c17;
    std::string c23;
    std::string cxx11;
    std::string cxx14;
    std::string cxx17;
    std::string c89;  // as c17 but where digraphs matter, which C89 lacks
    // The outputs of standards beyond the columns, or in place of theirs, by
    // the name --std takes.
    std::vector<std::pair<std::string, std::string>> others;

    standard_case(const char* name, std::string input, const std::string& all)
        : name(name), input(std::move(input)), c17(all), c23(all), cxx11(all), cxx14(all), cxx17(all), c89(all) {}
    standard_case(const char* name, std::string input, std::string c17, std::string c23, std::string cxx11,
                  std::string cxx14, std::string cxx17)
        : name(name), input(std::move(input)), c17(std::move(c17)), c23(std::move(c23)), cxx11(std::move(cxx11)),
          cxx14(std::move(cxx14)), cxx17(std::move(cxx17)), c89(this->c17) {}
    // The same output for every standard but C89's.
    standard_case(const char* name, std::string input, const std::string& with_digraphs, std::string c89)
        : standard_case(name, std::move(input), with_digraphs) {
        this->c89 = std::move(c89);
    }
    // The case with the output of one more standard.
    standard_case with(std::string standard, std::string output) && {
        others.emplace_back(std::move(standard), std::move(output));
        return std::move(*this);
    }
};

inline void PrintTo(const standard_case& test_case, std::ostream* out) { *out << test_case.name; }

// The standard each column stands for, and its output in a case.
struct standard_column {
    const char* name;  // as --std takes it
    std::string standard_case::*output;
};

inline const std::vector<standard_column>& standard_columns() {
    static const std::vector<standard_column> columns = {
        {"c17", &standard_case::c17},     {"c89", &standard_case::c89},     {"c++98", &standard_case::c17},
        {"c23", &standard_case::c23},     {"c++11", &standard_case::cxx11}, {"c++14", &standard_case::cxx14},
        {"c++17", &standard_case::cxx17}, {"c++20", &standard_case::cxx17}, {"c++23", &standard_case::cxx17},
    };
    return columns;
}

// Each standard a case names and its output: the columns, then the others.
inline std::vector<std::pair<std::string, std::string>> standard_outputs(const standard_case& test_case) {
    std::vector<std::pair<std::string, std::string>> outputs;
    for (const standard_column& column : standard_columns()) {
        std::string output = test_case.*column.output;
        for (const auto& [name, other] : test_case.others) {
            if (name == column.name) {
                output = other;
            }
        }
        outputs.emplace_back(column.name, std::move(output));
    }
    for (const auto& other : test_case.others) {
        if (std::none_of(outputs.begin(), outputs.end(), [&](const auto& each) { return each.first == other.first; })) {
            outputs.push_back(other);
        }
    }
    return outputs;
}

inline const std::vector<standard_case>& standard_cases() {
    using namespace std::string_literals;
    static const std::vector<standard_case> cases = {
        // Digit separators: C++14 on and C23; elsewhere a "'" opens a
        // character literal, which now ends at its line end.
        {"digit_separator", "int x = 0x1'0000; /* a */\n// b\n",
         "// b\n", "/* a */\n// b\n", "// b\n", "/* a */\n// b\n", "/* a */\n// b\n"},
        {"digit_separator_before_letter_and_underscore", "1'a /* a */\n1'_ /* b */\n", "", "/* a */\n/* b */\n", "",
         "/* a */\n/* b */\n", "/* a */\n/* b */\n"},
        {"apostrophe_after_identifier_opens_literal", "x1'0 /* a */'/* b */", "/* b */\n"},
        {"apostrophe_not_followed_by_digit_opens_literal", "1'+'/* a */", "/* a */\n"},
        {"separator_after_exponent_sign", "1e+1'0/* a */", "", "/* a */\n", "", "/* a */\n", "/* a */\n"},
        {"separator_ends_before_sign", "1'e+'/* a */", "/* a */\n", "", "/* a */\n", "", ""},
        {"number_from_a_dot", ".5'0 /* a */", "", "/* a */\n", "", "/* a */\n", "/* a */\n"},
        // Letters go on a number after its "." or an exponent's sign, and
        // through a splice: the word before the quote is a number there.
        {"separator_after_letters_of_a_number",
         "1e+a'0 /* a */'/* b */\n1.a'0 /* c */'/* d */\n1.e'0 /* e */'/* f */\n1\\\na'0 /* g */'/* h */\n",
         "/* b */\n/* d */\n/* f */\n/* h */\n", "/* a */\n/* c */\n/* e */\n/* g */\n",
         "/* b */\n/* d */\n/* f */\n/* h */\n", "/* a */\n/* c */\n/* e */\n/* g */\n",
         "/* a */\n/* c */\n/* e */\n/* g */\n"},
        // A splice, a trigraph's backslash and a universal character name go
        // on a number after its separator, as before it.
        {"splices_and_names_after_separators",
         "1'0\\\n'0 /* a */'/* b */\n1'0??/\n'0 /* c */'/* d */\n1'0\\u00e9'0 /* e */'/* f */\n",
         "/* a */\n/* c */\n/* e */\n", "/* a */\n/* d */\n/* e */\n", "/* a */\n/* c */\n/* e */\n",
         "/* a */\n/* c */\n/* e */\n", "/* a */\n/* d */\n/* e */\n"},
        // After an identifier, an encoding prefix among them, a quote opens
        // a literal: "$" ends a number and begins one.
        {"apostrophe_after_identifier_opens_literal_whatever_it_holds",
         "1$'0 /* a */'/* b */\n$1'0 /* c */'/* d */\nu8'/*'/* e */\n\xc3\xa9'0 /* f */'/* g */\n",
         "/* b */\n/* d */\n/* e */\n/* g */\n"},
        // Raw strings: C++11 on.
        {"raw_string_holds_quotes", "R\"x(a\"b)x\" // c\n", "", "", "// c\n", "// c\n", "// c\n"},
        {"raw_string_prefixes", "u8R\"(\")\" uR\"(\")\" UR\"(\")\" LR\"(\")\" R\"(\")\" /*c*/", "", "", "/*c*/\n", "/*c*/\n", "/*c*/\n"},
        {"raw_prefix_inside_identifier_is_no_prefix", "xR\"(\")\" /*c*/", ""},
        {"raw_string_keeps_backslash_newline", "R\"x(a)\\\nx\" /*c*/", "/*c*/\n", "/*c*/\n", "", "", ""},
        {"raw_string_long_delimiter", "R\"0123456789abcdef(\")0123456789abcdef\" /*c*/", "", "", "/*c*/\n", "/*c*/\n", "/*c*/\n"},
        {"raw_string_delimiter_too_long", "R\"0123456789abcdefg(\\\")\" /*c*/", "/*c*/\n", "/*c*/\n", "", "", ""},
        {"raw_string_unterminated", "R\"(\n/*x*/", "/*x*/\n", "/*x*/\n", "", "", ""},
        {"raw_string_keeps_trigraph", "R\"#(x)??=\" /*c*/", "/*c*/\n", "/*c*/\n", "", "", ""},
        {"raw_string_closes_only_at_its_whole_delimiter", "R\"ab()a\"/*x*/)ab /*y*/)ab\"/*c*/", "/*x*/\n/*y*/\n",
         "/*x*/\n/*y*/\n", "/*c*/\n", "/*c*/\n", "/*c*/\n"},
        // The prefix is the whole word before the quote: a number takes an
        // exponent's sign, an identifier does not.
        {"raw_prefix_is_the_whole_word",
         "q8R\"(\")\" /*a*/\n8R\"(\")\" /*b*/\nuu8R\"(\")\" /*c*/\n1e+R\"(\")\" /*d*/\na+R\"(\")\" /*e*/\n", "", "",
         "/*e*/\n", "/*e*/\n", "/*e*/\n"},
        {"raw_prefix_through_splices", "u\\\n8R\"(\")\" /*a*/\nu??/\n8R\"(\")\" /*b*/\nx\\\nR\"(\")\" /*c*/\n", "", "",
         "/*a*/\n/*b*/\n", "/*a*/\n/*b*/\n", "/*a*/\n"},
        {"raw_string_right_after_comment_and_literal", "/**/R\"(\")\"/*c*/ \"a\"R\"(\")\"/*d*/", "/**/\n/*d*/\n",
         "/**/\n/*d*/\n", "/**/\n/*c*/\n/*d*/\n", "/**/\n/*c*/\n/*d*/\n", "/**/\n/*c*/\n/*d*/\n"},
        // A universal character name goes on a number, and a digit separator
        // after it.
        {"universal_character_name_in_number",
         "1\\u00e9'0; /* a */\n1\\U000000e9'0; /* b */\n1\\u00e'0; /* c */\n1\\u0\\\n0e9'0; /* d */\n", "",
         "/* a */\n/* b */\n/* d */\n", "", "/* a */\n/* b */\n/* d */\n", "/* a */\n/* b */\n/* d */\n"},
        // No line comments in C89 and C94: "//*" is a "/" and a block
        // comment, until the first line comment, as in clang's lexer.
        standard_case("slash_slash_star_without_line_comments",
                      "char a[6 //* c */ 2];\n///* d */\nchar b[6 //* e */ 2];\n",
                      "//* c */ 2];\n///* d */\n//* e */ 2];\n", "/* c */\n///* d */\n//* e */ 2];\n")
            .with("iso9899:199409", "/* c */\n///* d */\n//* e */ 2];\n")
            .with("gnu89", "//* c */ 2];\n///* d */\n//* e */ 2];\n"),
        standard_case("slash_slash_star_through_splices", "b[6 /\\\n/\\\n* c */ 2];\n",
                      "/\\\n/\\\n* c */ 2];\n", "/\\\n* c */\n")
            .with("iso9899:199409", "/\\\n* c */\n"),
        // A "/" that opens no comment is a token: it begins no line's
        // directive; a block comment ends the number before it.
        {"division_is_a_token", "1/'2'/*c*/x/y//d\n/#include <a//b>\n", "/*c*/\n//d\n//b>\n"},
        {"block_comment_ends_number", "1/**/'a'/*c*/", "/**/\n/*c*/\n"},
        // Splices.
        {"line_comment_spliced", "// a\\\nb\nc // d\n", "// a\\\nb\n// d\n"},
        {"splice_with_spaces_and_cr_lf", "// a\\ \t\r\nb\r\n/**/", "// a\\ \t\r\nb\r\n/**/\n"},
        {"spliced_block_opening_and_closing", "x /\\\n* a *\\\n/ y", "/\\\n* a *\\\n/\n"},
        {"splices_in_a_row", "/\\\n\\\n/ a\n", "/\\\n\\\n/ a\n"},
        {"backslash_space_letter_is_no_splice", "// a\\ b\nc", "// a\\ b\n"},
        {"lone_cr_is_no_line_end", "// a\\\rb\n/**/", "// a\\\rb\n/**/\n"},
        {"opening_star_does_not_close_through_splice", "/*\\\n/ x */", "/*\\\n/ x */\n"},
        {"splice_in_literal", "\"a\\\n/*\" /*c*/", "/*c*/\n"},
        {"splice_at_end_of_input", "// a\\\n", "// a\\\n"},
        // Only a run's last backslash, and a run's last two "?", can begin a
        // splice: that one joins the "#" to the line before.
        {"backslash_run_ends_in_splice", "\\\\\\\n#include <a//b>\n", "//b>\n"},
        {"question_mark_run_ends_in_trigraph_splice", "?????/\n#include <a//b>\n", "//b>\n", "", "//b>\n",
         "//b>\n", ""},
        // After a token the "#" a splice joins to it begins no directive;
        // after blanks alone it does.
        {"splice_after_token_or_blanks_before_directive",
         "x ??/\n#include <a//b>\n  \\\n#include <c//d>\ny \\\n#include <e//f>\n  ??/\n#include <g//h>\n",
         "//b>\n//f>\n", "//f>\n", "//b>\n//f>\n", "//b>\n//f>\n", "//f>\n"},
        // A word goes on through a splice: a raw string's prefix, a number
        // before a digit separator.
        {"word_goes_on_through_trigraph_splice", "R??/\n\"(\")\" /*c*/\n1??/\n'0 /* a */'/* b */\n", "/* b */\n",
         "/* b */\n", "/*c*/\n/* b */\n", "/*c*/\n/* a */\n", "/* b */\n"},
        // An escaped backslash that begins a splice escapes the character
        // after the splice.
        {"escape_of_spliced_character", "\"\\\\\nx\" /*c*/", "/*c*/\n"},
        {"literal_after_exponent_sign", "1e+\"/*a*/\" 1e+'/' /*b*/", "/*b*/\n"},
        // Trigraphs: up to C17 and C++14, inside comments too.
        {"trigraph_splice_in_line_comment", "// a ??/\nb\n", "// a ??/\nb\n", "// a ??/\n", "// a ??/\nb\n", "// a ??/\nb\n", "// a ??/\n"},
        {"trigraph_backslash_escapes_quote", "\"??/\"/*x*/\" /*c*/", "/*c*/\n", "/*x*/\n", "/*c*/\n", "/*c*/\n", "/*x*/\n"},
        {"trigraph_hash_opens_directive", "??=include <a//b>\n", "", "//b>\n", "", "", "//b>\n"},
        // A "??/" that begins no splice is a backslash, and its "/" opens no
        // comment.
        {"trigraph_backslash_before_star", "x??/*c*/ y /*d*/", "/*d*/\n", "/*c*/\n/*d*/\n", "/*d*/\n", "/*d*/\n",
         "/*c*/\n/*d*/\n"},
        // A "/" before one "?" is a division; before "??", a trigraph's
        // splice may join a "*" to it.
        {"slash_before_question_marks", "x /?/*a*/ /??/\n*b*/ y\n", "/*a*/\n/??/\n*b*/\n", "/*a*/\n",
         "/*a*/\n/??/\n*b*/\n", "/*a*/\n/??/\n*b*/\n", "/*a*/\n"},
        // Header names.
        {"header_name_not_scanned", "#include <a//b.h>\n// c\n", "// c\n"},
        {"header_name_variants", " # include_next <a/*b>\n#import <c//d>\n#if __has_include(<e//f>)\n", ""},
        // "__has_include(" takes a header name on an "#if" or "#elif" line
        // alone, which a line end in a comment or a literal ends too.
        {"has_include_only_on_if_lines",
         "#define X __has_include(<a//b.h>)\n#ifdef __has_include(<c//d>)\nx __has_include(<e//f>)\n#if 1\n"
         "#elif __has_include (<g//h>) || \\\n __has_include_next(<i//j>)\n#if /*\n*/ __has_include(<k//l>)\n"
         "#if 1 // m\n__has_include(<n//o>)\nx \\\n#if __has_include(<p//q>)\n#if 1\n\"a\" __has_include(<r//s>)\n",
         "//b.h>)\n//d>)\n//f>)\n/*\n*/\n// m\n//o>)\n//q>)\n//s>)\n"},
        // An "#if" whose name is read a character at a time, after a comment
        // or through a splice, makes "<" a stop of plain text all the same;
        // the line after an "#if" takes no header name.
        {"has_include_after_directive_name_read_in_steps",
         "x;\n# /**/ if __has_include(<a//b>)\n#\\\nelif __has_include(<c//d>)\n", "/**/\n"},
        {"has_include_on_the_line_after_if", "#if 1\nx __has_include(<a//b>) <c//d>\n", "//b>) <c//d>\n"},
        {"has_include_on_the_line_after_if_and_a_number", "#if 1\n1'0 __has_include(<a//b>)\n", "", "//b>)\n", "",
         "//b>)\n", "//b>)\n"},
        // C23's "#embed" and "__has_embed(".
        standard_case("embed_header_name", "#embed <a//b.bin>\n#if __has_embed(<c//d>)\n#endif\n",
                      "//b.bin>\n//d>)\n", "", "//b.bin>\n//d>)\n", "//b.bin>\n//d>)\n", "//b.bin>\n//d>)\n")
            .with("c2y", ""),
        // C++20's header units: "import" (or "export import") first on its
        // line takes a header name.
        standard_case("header_unit_import",
                      "import <a//b.h>;\nexport import <c//d.h>;\n /**/ import\t<e//f>; // g\n"
                      "export /**/ import <h//i>;\nimport\\\n<j//k>;\nimport<l//m>;\n",
                      "//b.h>;\n//d.h>;\n/**/\n//f>; // g\n/**/\n//i>;\n//k>;\n//m>;\n")
            .with("c++20", "/**/\n// g\n/**/\n")
            .with("c++23", "/**/\n// g\n/**/\n")
            .with("gnu++26", "/**/\n// g\n/**/\n"),
        standard_case("header_unit_only_first_on_its_line",
                      "x import <a//b>;\nexport x import <c//d>;\nexport\nimport <e//f>;\nimport x <g//h>;\n"
                      "export export import <i//j>;\n#define M import <k//l>\nimports <m//n>;\n",
                      "//b>;\n//d>;\n//f>;\n//h>;\n//j>;\n//l>\n//n>;\n")
            .with("c++20", "//b>;\n//d>;\n//h>;\n//j>;\n//l>\n//n>;\n")
            .with("c++23", "//b>;\n//d>;\n//h>;\n//j>;\n//l>\n//n>;\n"),
        {"header_name_after_comment", "#include /* c */ <a//b>\n", "/* c */\n"},
        {"header_name_escape", "#include <a\\>//b>\n", ""},
        {"header_name_without_closing", "#include <a // c\n", "// c\n"},
        {"header_name_only_after_directive", "x #include <a//b>\n", "//b>\n"},
        {"header_name_only_for_include", "#define X <a//b>\n", "//b>\n"},
        {"no_directive_after_code_and_comment", "x /*\n*/ #include <a//b>\n", "/*\n*/\n//b>\n"},
        {"directive_after_leading_comment", "/*\n*/ #include <a//b>\n", "/*\n*/\n"},
        {"directive_spliced_name", "#inc\\\nlude <a//b>\n", ""},
        {"directive_name_after_comment", "# /**/ include <a//b>\n#/*c*/include <d//e>\n", "/**/\n/*c*/\n"},
        {"directive_name_spliced_after_i", "#i\\\nnclude <a//b>\n#i\\\nf <c//d>\n", "//d>\n"},
        {"directive_name_trigraph_spliced_after_i", "#i??/\nmport <a//b>\n", "", "//b>\n", "", "", "//b>\n"},
        standard_case("digraph_opens_directive", "%:include <a//b>\n %: import <c//d> // e\n", "// e\n",
                      "//b>\n//d> // e\n")
            .with("iso9899:199409", "// e\n")
            .with("gnu89", "// e\n"),
        {"digraph_spliced", "%\\\n:include <a//b>\n", "", "//b>\n"},
        {"digraph_only_at_line_start", "x %:include <a//b>\n%%:include <c//d>\n", "//b>\n//d>\n"},
        {"directive_name_goes_on_as_number", "#1'R//\n", "", "//\n", "", "//\n", "//\n"},
        {"directive_name_prefixes_raw_string", "#R\"(\")//\"\n", "//\"\n", "//\"\n", "", "", ""},
        // Character literals of one plain byte, the usual escape, or none,
        // closed where they open.
        {"short_character_literals", "'/' '' '\\'' '\"' '*' x/*c*/ '\\n'//d\n'/'/*e*/'\\/'/*f*/", "/*c*/\n//d\n/*e*/\n/*f*/\n"},
        // Literals end at their line end.
        {"unterminated_string_ends_at_line_end", "\"abc\n/* c */", "/* c */\n"},
        {"unterminated_char_ends_at_line_end", "'abc\r\n/* c */", "/* c */\n"},
        {"escaped_quote_then_line_end", "'\\'\n/* c */", "/* c */\n"},
        {"nul_and_high_bytes", "\"\0\"/*\xff*/\xc3\xa9'0"s, "/*\xff*/\n"s},
    };
    return cases;
}

}  // namespace ccomments::testing
