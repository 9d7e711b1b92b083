// The program over named inputs, run as a process in a folder of its own:
// FILE operands, --files0-from lists, -r over trees, -n/-H, --json and
// --strip; files in, bytes, messages and exit status out. The POSIX program
// only: the messages and names here are those of POSIX systems.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comment_cases.hpp"
#include "process.hpp"
#include "scratch_folder.hpp"
#include "program/extract.hpp"

namespace ccomments::testing {
namespace {

using namespace std::string_literals;

using file_list = std::vector<std::pair<std::string, std::string>>;

struct files_case {
    const char* name;
    file_list files;     // path in the folder, bytes
    const char* script;  // "$1" is the program
    std::string out{};
    std::string err{};
    int status = 0;
    std::string input{};  // on standard input
};

void PrintTo(const files_case& test_case, std::ostream* out) { *out << test_case.name; }

class Files : public ::testing::TestWithParam<files_case> {};

TEST_P(Files, WriteTheExpectedBytesAndStatus) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's names and messages";
    }
    const scratch_folder files;
    for (const auto& [name, bytes] : GetParam().files) {
        files.write(name, bytes);
    }
    const process_result result = files.run(GetParam().script, GetParam().input);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_EQ(result.status, GetParam().status);
}

std::string case_name(const ::testing::TestParamInfo<files_case>& info) { return info.param.name; }

const file_list two_files = {{"a.c", "int a; /* a */\n"}, {"b.c", "// b\n"}};

INSTANTIATE_TEST_SUITE_P(
    Operands, Files,
    ::testing::Values(
        files_case{"each_file_in_order", two_files, R"("$1" b.c a.c)", "// b\n/* a */\n"},
        files_case{"comment_ends_with_its_file", {{"a.c", "/* open"}, {"b.c", "x */ // b\n"}}, R"("$1" a.c b.c)",
                   "/* open\n// b\n"},
        files_case{"literal_ends_with_its_file", {{"a.c", "\"/* in a"}, {"b.c", "/* b */"}}, R"("$1" a.c b.c)",
                   "/* b */\n"},
        files_case{"dash_is_standard_input", two_files, R"("$1" a.c - b.c)", "/* a */\n// in\n// b\n", "", 0,
                   "// in\n"},
        files_case{"options_after_operands", two_files, R"("$1" b.c -n)", "1:1:// b\n"},
        files_case{"double_dash_makes_an_operand", {{"-n", "// n\n"}}, R"("$1" -- -n)", "// n\n"},
        files_case{"missing_file_reported_and_the_rest_read", two_files, R"("$1" a.c nope.c b.c)",
                   "/* a */\n// b\n", "ccomments: nope.c: No such file or directory\n", 1},
        files_case{"directory_without_r", {{"d/x.c", "// x\n"}, {"a.c", "// a\n"}}, R"("$1" d a.c)", "// a\n",
                   "ccomments: d: Is a directory\n", 1},
        files_case{"name_with_space_quoted", {}, R"("$1" 'a b.c')", "",
                   "ccomments: 'a b.c': No such file or directory\n", 1},
        files_case{"c1_control_in_name_escaped", {}, R"sh("$1" "$(printf 'x\233y')")sh", "",
                   "ccomments: 'x'$'\\233''y': No such file or directory\n", 1},
        files_case{"c1_control_as_utf8_in_name_escaped", {}, R"sh("$1" "$(printf 'x\302\233y')")sh", "",
                   "ccomments: 'x'$'\\302'''$'\\233''y': No such file or directory\n", 1},
        files_case{"utf8_name_as_it_stands", {}, R"sh("$1" "$(printf '\303\251.c')")sh", "",
                   "ccomments: \303\251.c: No such file or directory\n", 1},
        files_case{"input_file_is_output_file", two_files, R"("$1" b.c a.c >> a.c; s=$?; cat a.c; exit $s)",
                   "int a; /* a */\n// b\n", "ccomments: a.c: input file is also the output\n", 1},
        files_case{"empty_output_file_refused_too", two_files, R"("$1" b.c a.c > a.c; s=$?; cat a.c; exit $s)",
                   "// b\n", "ccomments: a.c: input file is also the output\n", 1},
        files_case{"standard_input_operand_is_output_file", two_files,
                   R"("$1" - < a.c >> a.c; s=$?; cat a.c; exit $s)", "int a; /* a */\n",
                   "ccomments: -: input file is also the output\n", 1},
        // The classic filter refuses only a file with bytes left to read,
        // with its own message, as it always has.
        files_case{"standard_input_is_output_file", two_files, R"("$1" < a.c >> a.c; s=$?; cat a.c; exit $s)",
                   "int a; /* a */\n", "ccomments: -: input file is output file\n", 1},
        files_case{"standard_input_empty_output_file_read", two_files,
                   R"(: > e.c; "$1" < e.c >> e.c; s=$?; cat e.c; exit $s)", ""},
        files_case{"output_file_read_from_its_end_is_no_loop", two_files,
                   R"(exec 3>>a.c; "$1" b.c 0<&3 1>&3 2>&1; cat a.c)", "int a; /* a */\n// b\n"}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Positions, Files,
    ::testing::Values(
        files_case{"each_line_of_a_block_comment", {{"a.c", "x\n  /* one\ntwo\n\n*/ y // z\n"}}, R"("$1" -n a.c)",
                   "2:3:/* one\n3:1:two\n4:1:\n5:1:*/\n5:6:// z\n"},
        files_case{"file_names", two_files, R"("$1" -H a.c b.c)", "a.c:/* a */\nb.c:// b\n"},
        files_case{"file_names_and_lines", two_files, R"("$1" -Hn a.c b.c)", "a.c:1:8:/* a */\nb.c:1:1:// b\n"},
        files_case{"long_options", two_files, R"("$1" --with-filename --line-number b.c)", "b.c:1:1:// b\n"},
        files_case{"standard_input_is_dash", {}, R"("$1" -Hn)", "-:2:1:// s\n", "", 0, "\n// s\n"},
        files_case{"open_line_gets_its_line_end", {{"a.c", "// a"}, {"b.c", "// b"}}, R"("$1" -n a.c b.c)",
                   "1:1:// a\n1:1:// b\n"},
        files_case{"columns_count_bytes", {{"a.c", "\303\251\t/* x */"}}, R"("$1" -n a.c)", "1:4:/* x */\n"},
        files_case{"cr_lf_kept_in_the_text", {{"a.c", "/* a\r\nb */"}}, R"("$1" -n a.c)", "1:1:/* a\r\n2:1:b */\n"},
        files_case{"columns_in_characters", {{"a.c", "\303\251\t/* x */ \344\270\255 // y\n"}},
                   R"("$1" -n --column-unit=char a.c)", "1:3:/* x */\n1:13:// y\n"},
        files_case{"columns_in_display_cells", {{"a.c", "\303\251\t/* x */ \344\270\255 // y\n\tb/* z\n*/"}},
                   R"("$1" -n --column-unit=display a.c)", "1:9:/* x */\n1:20:// y\n2:10:/* z\n3:1:*/\n"},
        files_case{"columns_of_bytes_not_utf8_and_broken_sequences", {{"a.c", "\377\303(/**/"}},
                   R"("$1" -n --column-unit=display a.c)", "1:4:/**/\n"},
        files_case{"character_over_a_read_block_boundary",
                   {{"a.c", std::string(read_block_size - 1, 'x') + "\303\251/* c */"}},
                   R"("$1" -n --column-unit=char a.c)", "1:" + std::to_string(read_block_size + 1) + ":/* c */\n"},
        files_case{"comment_settled_in_the_next_read_block",
                   {{"a.c", "\t" + std::string(read_block_size - 2, 'x') + "/\\\n* c */"}},
                   R"("$1" -n --std=c++20 --column-unit=display a.c)",
                   "1:" + std::to_string(read_block_size + 7) + ":/\\\n2:1:* c */\n"},
        files_case{"names_with_control_characters_quoted", {{"n\nl.c", "/* A */"}, {"e\033[1m.c", "// E\n"}},
                   R"sh("$1" -H "$(printf 'n\nl.c')" "$(printf 'e\033[1m.c')")sh",
                   "'n'$'\\012''l.c':/* A */\n'e'$'\\033''[1m.c':// E\n"},
        files_case{"names_with_spaces_as_they_stand", {{"a b.c", "/* A */"}}, R"("$1" -H 'a b.c')",
                   "a b.c:/* A */\n"},
        files_case{"without_options_only_a_line_end_between_files", {{"a.c", "// a"}, {"b.c", "// b"}},
                   R"("$1" a.c b.c)", "// a\n// b"},
        files_case{"line_end_between_files_by_a_standard", {{"a.c", "// a"}, {"b.c", "x"}, {"c.c", "// c"}},
                   R"("$1" --std=c++20 a.c b.c c.c)", "// a\n// c"},
        files_case{"no_line_end_added_after_a_splice_cut_off", {{"a.c", "// a \\\n"}, {"b.c", "// b"}},
                   R"("$1" --std=c++20 a.c b.c)", "// a \\\n// b"}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Json, Files,
    ::testing::Values(
        files_case{"one_object_per_comment", two_files, R"("$1" --json a.c b.c)",
                   R"({"file":"a.c","kind":"block","offset":7,"line":1,"column":8,"length":7,"closed":true,"doc":false,"text":"/* a */"})"
                   "\n"
                   R"({"file":"b.c","kind":"line","offset":0,"line":1,"column":1,"length":5,"closed":true,"doc":false,"text":"// b\n"})"
                   "\n"},
        files_case{"escapes", {{"q\"\\.c", "/* \"\\\t\x01\x7f */"}}, R"("$1" --json 'q"\.c')",
                   R"({"file":"q\"\\.c","kind":"block","offset":0,"line":1,"column":1,"length":11,"closed":true,"doc":false,"text":"/* \"\\\t\u0001)"
                   "\x7f"
                   R"( */"})"
                   "\n"},
        files_case{"bytes_that_are_not_utf8", {{"a.c", "x\n //\xff\xfe"}}, R"("$1" --json a.c)",
                   R"({"file":"a.c","kind":"line","offset":3,"line":2,"column":2,"length":4,"closed":false,"doc":false,"text_base64":"Ly///g=="})"
                   "\n"},
        files_case{"columns_in_display_cells", {{"a.c", "\t\344\270\255/**/"}},
                   R"("$1" --json --column-unit=display a.c)",
                   R"({"file":"a.c","kind":"block","offset":4,"line":1,"column":11,"length":4,"closed":true,"doc":false,"text":"/**/"})"
                   "\n"},
        files_case{"name_that_is_not_utf8", {{"\xe9.c", "/**/"}}, R"sh("$1" --json "$(printf '\351.c')")sh",
                   R"({"file_base64":"6S5j","kind":"block","offset":0,"line":1,"column":1,"length":4,"closed":true,"doc":false,"text":"/**/"})"
                   "\n"},
        files_case{"standard_input_is_dash", {}, R"("$1" --json)",
                   R"({"file":"-","kind":"line","offset":0,"line":1,"column":1,"length":3,"closed":true,"doc":false,"text":"//\n"})"
                   "\n",
                   "", 0, "//\n"}),
    case_name);

// A line comment whose CR is the last byte of a read block, its LF the first
// of the next.
const std::string cr_at_block_end = std::string(read_block_size - 5, 'x') + "// a\r";

INSTANTIATE_TEST_SUITE_P(
    Strip, Files,
    ::testing::Values(
        files_case{"comments_become_spaces", {{"a.c", "int a; /* b\n c */ d // e\nf"}}, R"("$1" --strip a.c)",
                   "int a;     \n      d     \nf"},
        files_case{"literals_stay", {{"a.c", "s = \"/* no */\"; /* yes */"}}, R"("$1" --strip a.c)",
                   "s = \"/* no */\";          "},
        files_case{"each_file_alone", {{"a.c", "/* a"}, {"b.c", "b */ c"}}, R"("$1" --strip a.c b.c)",
                   "    b */ c"},
        files_case{"cr_lf_kept_in_comments", {{"a.c", "a /* b\r\n c */ d // e\r\nf\r\n"}}, R"("$1" --strip a.c)",
                   "a     \r\n      d     \r\nf\r\n"},
        files_case{"lone_cr_in_a_comment_blanked", {{"a.c", "/* a\rb */ // c\r"}}, R"("$1" --strip a.c)",
                   std::string(15, ' ')},
        files_case{"cr_lf_over_a_read_block_edge", {{"a.c", cr_at_block_end + "\nb"}}, R"("$1" --strip a.c)",
                   std::string(read_block_size - 5, 'x') + "    \r\nb"},
        files_case{"every_byte_kept_outside_comments", {{"a.c", "\0\xff\r\n\x1a?\?/ '/' /\\\n/x"s}},
                   R"("$1" --strip a.c)", "\0\xff\r\n\x1a?\?/ '/' /\\\n/x"s}),
    case_name);

// Spaces after a backslash, over more than two of the program's read blocks:
// a standard's scanner holds the splice undecided from block to block.
const std::string long_spaces(2 * read_block_size + 3, ' ');

// By a standard's rules, where they differ from the classic ones.
INSTANTIATE_TEST_SUITE_P(
    StripStandard, Files,
    ::testing::Values(
        files_case{"spliced_line_comment", {{"a.c", "a // b\\\nc\nd"}}, R"("$1" --std=c++20 --strip a.c)",
                   "a      \n \nd"},
        files_case{"block_comment_opened_over_a_splice", {{"a.c", "a /\\\n* b */ c"}},
                   R"("$1" --std=c++20 --strip a.c)", "a   \n       c"},
        files_case{"digit_separator", {{"a.c", "n = 0x1'0 // c\nm"}}, R"("$1" --std=c++20 --strip a.c)",
                   "n = 0x1'0     \nm"},
        files_case{"raw_string", {{"a.c", R"x(s = R"(/* */ //)"; // c)x" "\nt"}},
                   R"("$1" --std=c++20 --strip a.c)", R"x(s = R"(/* */ //)";     )x" "\nt"},
        files_case{"header_name", {{"a.c", "#include <a//b>\n/* c */"}}, R"("$1" --std=c++20 --strip a.c)",
                   "#include <a//b>\n       "},
        files_case{"splice_after_long_spaces", {{"a.c", "x \\" + long_spaces + "\n/* c */ y"}},
                   R"("$1" --std=c++20 --strip a.c)", "x \\" + long_spaces + "\n        y"},
        files_case{"comment_opened_over_long_spaces", {{"a.c", "/\\" + long_spaces + "\n* c */ y"}},
                   R"("$1" --std=c++20 --strip a.c)", "  " + long_spaces + "\n       y"},
        files_case{"cr_lf_kept_in_comments", {{"a.c", "a /* b\r\n c */ d // e \\\r\nf\r\ng"}},
                   R"("$1" --std=c++20 --strip a.c)", "a     \r\n      d       \r\n \r\ng"},
        files_case{"cr_lf_over_a_read_block_edge", {{"a.c", cr_at_block_end + "\nb"}},
                   R"("$1" --std=c++20 --strip a.c)", std::string(read_block_size - 5, 'x') + "    \r\nb"},
        files_case{"spliced_cr_lf_over_a_read_block_edge", {{"a.c", std::string(read_block_size - 6, 'x') + "// a\\\r\nb\r\nc"}},
                   R"("$1" --std=c++20 --strip a.c)", std::string(read_block_size - 6, 'x') + "     \r\n \r\nc"},
        files_case{"line_comment_spliced_after_long_spaces", {{"a.c", "// a \\" + long_spaces + "\nb\nc"}},
                   R"("$1" --std=c++20 --strip a.c)", "      " + long_spaces + "\n \nc"}),
    case_name);

// --count, -l and -L, --leading and --doc.
const file_list audited = {
    {"a.c", "// Copyright\r\n/* licence\r\n\r\n */\r\n#include <a.h> /* not leading */\n/// doc\n//// banner\n"
            "/** api */ int f(); /**/ /*** rule */ //! inner\nputs(\"/* no */\");"},
    {"b.c", "int b;\n\n"},
    {"c.c", "\n  /* only */\n"}};

INSTANTIATE_TEST_SUITE_P(
    Selections, Files,
    ::testing::Values(
        files_case{"counts_and_total", audited, R"("$1" --count a.c b.c c.c)",
                   "      9       3       6       0 a.c\n"
                   "      2       1       0       1 b.c\n"
                   "      2       0       1       1 c.c\n"
                   "     13       4       7       2 total\n"},
        files_case{"counts_as_json", audited, R"("$1" --count --json c.c)",
                   R"({"file":"c.c","lines":2,"code":0,"comment":1,"blank":1})"
                   "\n"},
        files_case{"counts_by_a_standard",
                   {{"a.c", "x // a \\\ny\n\"/* s\" /* b\n*/ z\n"}, {"b.c", "int n = 0x1'0; // c\n\n"}},
                   R"("$1" --count --std=c++20 a.c b.c)",
                   "      4       3       1       0 a.c\n      2       1       0       1 b.c\n      6       4       1       1 total\n"},
        files_case{"files_with_comments", audited, R"("$1" -l a.c b.c c.c)", "a.c\nc.c\n"},
        files_case{"files_without_comments", audited, R"("$1" --files-without-comments a.c b.c c.c)", "b.c\n"},
        files_case{"files_without_a_leading_comment", audited, R"("$1" -L --leading a.c b.c c.c)", "b.c\n"},
        // Of -l and -L, the last given counts, as in grep.
        files_case{"files_without_comments_given_last", audited, R"("$1" -l -L a.c b.c c.c)", "b.c\n"},
        files_case{"files_with_comments_given_last", audited, R"("$1" -L -l a.c b.c c.c)", "a.c\nc.c\n"},
        files_case{"leading_comments", audited, R"("$1" --leading a.c c.c)",
                   "// Copyright\r\n/* licence\r\n\r\n */\n/* only */\n"},
        files_case{"documentation_comments", audited, R"("$1" --doc -n a.c)", "6:1:/// doc\n8:1:/** api */\n8:39://! inner\n"},
        files_case{"strip_keeps_what_is_not_selected", {{"a.c", "/// d\nx; // e\n"}}, R"("$1" --strip --doc a.c)",
                   "     \nx; // e\n"},
        files_case{"selections_meet", audited, R"("$1" --doc --leading a.c)", ""},
        files_case{"doc_opening_over_a_read_block_boundary",
                   {{"a.c", std::string(read_block_size - 2, ' ') + "/** d */ /*x*/"}}, R"("$1" --doc a.c)",
                   "/** d */\n"}),
    case_name);

// A list as GNU wc reads --files0-from.
const file_list listed = {{"a.c", "/* a */"}, {"b.c", "// b\n"}, {"list", "a.c\0b.c\0"s}};

INSTANTIATE_TEST_SUITE_P(
    FileLists, Files,
    ::testing::Values(
        files_case{"names_from_a_file", listed, R"("$1" --files0-from=list)", "/* a */\n// b\n"},
        files_case{"names_from_standard_input", listed, R"(printf 'b.c\0a.c\0' | "$1" -H --files0-from=-)",
                   "b.c:// b\na.c:/* a */\n"},
        files_case{"last_name_without_nul", listed, R"(printf 'a.c\0b.c' | "$1" --files0-from -)",
                   "/* a */\n// b\n"},
        files_case{"empty_list", listed, R"("$1" --files0-from=- < /dev/null)", ""},
        files_case{"empty_name", listed, R"(printf 'a.c\0\0b.c\0' | "$1" --files0-from=-)", "/* a */\n// b\n",
                   "ccomments: -:2: invalid zero-length file name\n", 1},
        files_case{"missing_name", listed, R"(printf 'nope\0b.c\0' | "$1" --files0-from=-)", "// b\n",
                   "ccomments: nope: No such file or directory\n", 1},
        files_case{"dash_in_a_list_on_standard_input", listed, R"(printf '%s\0' a.c - | "$1" --files0-from=-)",
                   "/* a */\n", "ccomments: when reading file names from standard input, no file name of '-' allowed\n",
                   1},
        files_case{"dash_in_a_list_file", {{"a.c", "/* a */"}, {"list", "-\0a.c\0"s}},
                   R"("$1" --files0-from=list)", "// in\n/* a */\n", "", 0, "// in\n"},
        files_case{"missing_list", {}, R"("$1" --files0-from=nope)", "",
                   "ccomments: cannot open 'nope' for reading: No such file or directory\n", 1},
        files_case{"listed_name_is_output_file", listed,
                   R"(printf 'b.c\0a.c\0' | "$1" --files0-from=- >> a.c; s=$?; cat a.c; exit $s)", "/* a */// b\n",
                   "ccomments: a.c: input file is also the output\n", 1},
        files_case{"list_is_output_file", listed, R"("$1" --files0-from=list >> list; s=$?; cat list; exit $s)",
                   "a.c\0b.c\0"s, "ccomments: list: input file is also the output\n", 1},
        files_case{"list_on_standard_input_is_output_file", listed,
                   R"("$1" --files0-from=- < list >> list; s=$?; cat list; exit $s)", "a.c\0b.c\0"s,
                   "ccomments: -: input file is also the output\n", 1},
        files_case{"list_that_is_a_directory", {{"d/a.c", ""}}, R"("$1" --files0-from=d)", "",
                   "ccomments: d: Is a directory\n", 1}),
    case_name);

// A tree with what -r takes and what it leaves.
const file_list tree = {{"src/b.c", "// b\n"},
                        {"src/a.h", "// a\n"},
                        {"src/Z.hpp", "// Z\n"},
                        {"src/sub/c.cpp", "// c\n"},
                        {"src/sub/d.tcc", "// d\n"},
                        {"src/notes.txt", "// not a source\n"},
                        {"src/.hidden.c", "// hidden\n"},
                        {"src/.git/e.c", "// hidden folder\n"},
                        {"src/Makefile", "// not a source\n"}};

INSTANTIATE_TEST_SUITE_P(
    Trees, Files,
    ::testing::Values(
        files_case{"sources_in_byte_order", tree, R"("$1" -rH src)",
                   "src/Z.hpp:// Z\nsrc/a.h:// a\nsrc/b.c:// b\nsrc/sub/c.cpp:// c\nsrc/sub/d.tcc:// d\n"},
        files_case{"trailing_slash", tree, R"("$1" --recursive -H src/sub/)", "src/sub/c.cpp:// c\nsrc/sub/d.tcc:// d\n"},
        files_case{"named_hidden_folder_walked", tree, R"("$1" -rH src/.git)", "src/.git/e.c:// hidden folder\n"},
        files_case{"named_file_taken_whatever_its_name", tree, R"("$1" -r src/notes.txt)", "// not a source\n"},
        // As grep -r names them: "./" only when "." is given.
        files_case{"current_folder_without_operands", {{"x.c", "// x\n"}, {"s/y.c", "// y\n"}},
                   R"("$1" -rH && "$1" -rH .)", "s/y.c:// y\nx.c:// x\n./s/y.c:// y\n./x.c:// x\n"},
        files_case{"walked_output_file", two_files, R"("$1" -rH > out.c; s=$?; cat out.c; exit $s)",
                   "a.c:/* a */\nb.c:// b\n", "ccomments: out.c: input file is also the output\n", 1},
        files_case{"links_inside_not_followed", {{"src/a.c", "// a\n"}, {"other/b.c", "// b\n"}},
                   R"(ln -s ../other src/link && ln -s ../other/b.c src/l.c && "$1" -rH src)", "src/a.c:// a\n"},
        files_case{"fifo_and_link_to_a_device_inside_left", {{"src/a.c", "// a\n"}},
                   R"(mkfifo src/f.c && ln -s /dev/zero src/z.c && "$1" -rH src)", "src/a.c:// a\n"},
        files_case{"named_link_followed", {{"other/b.c", "// b\n"}}, R"(ln -s other link && "$1" -rH link)",
                   "link/b.c:// b\n"}),
    case_name);

// Which files -r takes by their names and first lines, and what --include,
// --exclude and --exclude-dir change; names given are read whatever their
// names, unless those options leave them.
const std::string far_mode_line = std::string(600, ' ') + "// -*- C++ -*-\n";
const file_list kinds = {{"t/vector", "// <vector> -*- C++ -*-\n// v\n"},
                         {"t/algo", "/* vim: set ft=cpp: */\n"},
                         {"t/Makefile", "# -*- makefile -*-\n// m\n"},
                         {"t/script", "#!/bin/sh\n// -*- C++ -*-\n"},
                         {"t/far", far_mode_line},
                         {"t/x.inc", "// inc\n"},
                         {"t/k.cu", "// cu\n"},
                         {"t/m.cppm", "// cppm\n"},
                         {"t/notes.txt", "// txt\n"},
                         {"t/build/b.c", "// build\n"},
                         {"t/sub/s.c", "// s\n"}};

INSTANTIATE_TEST_SUITE_P(
    Selection, Files,
    ::testing::Values(
        files_case{"extensions_and_mode_lines", kinds, R"("$1" -rH t)",
                   "t/algo:/* vim: set ft=cpp: */\nt/build/b.c:// build\nt/k.cu:// cu\nt/m.cppm:// cppm\n"
                   "t/sub/s.c:// s\nt/vector:// <vector> -*- C++ -*-\nt/vector:// v\nt/x.inc:// inc\n"},
        // The first line decides; the file is then read whole from its start.
        files_case{"large_file_read_whole_after_its_first_line",
                   {{"t/big", "// -*- c -*-\n" + std::string(300000, 'x') + "\n// end\n"}}, R"("$1" -rH t)",
                   "t/big:// -*- c -*-\nt/big:// end\n"},
        files_case{"named_files_read_whatever_their_names", kinds, R"("$1" -r t/script t/notes.txt)",
                   "// -*- C++ -*-\n// txt\n"},
        files_case{"include_replaces_the_default", kinds, R"("$1" -rH --include='*.txt' --include='M*' t)",
                   "t/Makefile:// m\nt/notes.txt:// txt\n"},
        files_case{"include_everything", {{"t/a.c", "// a\n"}, {"t/script", "// s\n"}}, R"("$1" -rH --include='*' t)",
                   "t/a.c:// a\nt/script:// s\n"},
        files_case{"exclude_leaves_from_the_default", kinds,
                   R"("$1" -rH --exclude='*.c' --exclude='m.*' --exclude=vector --exclude-dir=sub t)",
                   "t/algo:/* vim: set ft=cpp: */\nt/k.cu:// cu\nt/x.inc:// inc\n"},
        files_case{"exclude_dir_by_base_name_with_trailing_slash", kinds, R"("$1" -rH --exclude-dir=build/ --include='*.c' t)",
                   "t/sub/s.c:// s\n"},
        // grep's order: the last match wins; with no match, the first option.
        files_case{"last_matching_option_wins", kinds, R"("$1" -rH --include='*.c' --exclude='s*' t)",
                   "t/build/b.c:// build\n"},
        files_case{"exclude_first_takes_what_nothing_matches", {{"t/a.c", "// a\n"}, {"t/n.txt", "// n\n"}},
                   R"("$1" -rH --exclude='a*' --include='*.c' t)", "t/a.c:// a\nt/n.txt:// n\n"},
        files_case{"operands_matched_whole_and_after_slashes", kinds,
                   R"("$1" -H --include='*.c' t/notes.txt t/sub/s.c ./t/x.inc; "$1" -H --exclude='sub' t/sub/s.c)",
                   "t/sub/s.c:// s\nt/sub/s.c:// s\n"},
        files_case{"operand_folders_left_by_exclude_dir", kinds,
                   R"("$1" -rH --exclude-dir=sub ./t/sub t/build; "$1" -rH --exclude-dir=sub t/sub/)",
                   "t/build/b.c:// build\nt/sub/s.c:// s\n"},
        files_case{"current_folder_never_left", {{"a.c", "// a\n"}, {"s/b.c", "// b\n"}},
                   R"("$1" -rH --exclude-dir='*'; "$1" -rH --exclude-dir='*' .)", "a.c:// a\n"},
        files_case{"listed_names_as_operands", kinds,
                   R"(printf 't/notes.txt\0t/sub/s.c\0' | "$1" -H --exclude='*.c' --files0-from=-)",
                   "t/notes.txt:// txt\n"},
        files_case{"standard_input_never_left", {}, R"(echo '// in' | "$1" --include='*.c' -)", "// in\n"},
        files_case{"missing_operand_reported_before_its_name_is_matched", {},
                   R"("$1" --exclude='*.c' nope.c)", "", "ccomments: nope.c: No such file or directory\n", 1},
        files_case{"exclude_without_value", {}, R"("$1" -r --exclude)", "",
                   "ccomments: option '--exclude' requires an argument\n"
                   "Usage: ccomments [OPTION]... [FILE]...\nTry 'ccomments --help' for more information.\n",
                   2}),
    case_name);

// --include, --exclude and --exclude-dir against GNU grep -r on one tree:
// the same files, for options and operands where grep decides. Where no
// --include is given, grep takes every file the options leave and -r its
// sources: there grep's list is compared with the sources in it.
TEST(Selection, TakesWhatGrepTakes) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's walk";
    }
    if (run_shell("grep --version | grep -q 'GNU grep'", "").status != 0) {
        GTEST_SKIP() << "no GNU grep here";
    }
    const scratch_folder files;
    for (const char* name : {"src/a.c", "src/b.h", "src/notes.txt", "src/Makefile", "src/sub/c.cpp",
                             "src/sub/d.py", "src/build/e.c", "src/build/deep/f.hpp", "src/bin/g.c", "top.c"}) {
        files.write(name, std::string("// ") + name + "\n");
    }
    const std::vector<std::pair<std::string, bool>> cases = {
        // options and operands, and whether grep's list is the whole answer
        {"--include='*.c' src", true},
        {"--include='*.c' --exclude='a*' src", true},
        {"--exclude='a*' --include='*.c' src", true},
        {"--include='*.c' --exclude='*.c' src", true},
        {"--exclude='*.c' --include='*.c' src", true},
        {"--include='*.[ch]' --exclude-dir='b*' src", true},
        {"--include='*' --exclude-dir=build/ --exclude-dir=sub src", true},
        {"--include='*' --exclude-dir=deep src", true},
        {"--include='*.c' src/notes.txt src/a.c top.c", true},
        {"--include='*' --exclude-dir=src src", true},
        {"--include='*' --exclude-dir=src src/", true},
        {"--include='*' --exclude-dir=sub ./src/sub src/bin", true},
        {"--include='*' --exclude='*.txt' src/sub/../notes.txt src/b.h", true},
        {"--include='*.h' --exclude=src src", true},
        {"--include='*.c' --exclude-dir='*'", true},
        {"--include='*.c' --exclude-dir='*' .", true},
        {"--exclude='*.h' --exclude=c.cpp src", false},
        {"--exclude-dir=sub --exclude='[ab].*' src top.c", false},
    };
    for (const auto& [arguments, whole] : cases) {
        const process_result ours = files.run(R"("$1" -rH )" + arguments + " | cut -d: -f1 | sort");
        // grep's own status, not sort's: 2 for an error, which would leave
        // nothing to compare.
        const process_result grep = files.run("{ grep -rl " + arguments + " -e //; echo $? >&2; } | sort");
        EXPECT_NE(grep.err, "2\n") << arguments;
        std::string expected;
        std::istringstream names(grep.out);
        for (std::string name; std::getline(names, name);) {
            if (whole || !(name.ends_with(".txt") || name.ends_with(".py") || name.ends_with("Makefile"))) {
                expected += name + "\n";
            }
        }
        EXPECT_EQ(ours.out, expected) << arguments;
    }
}

// Permissions bind only a user other than root.
TEST(Permissions, UnreadableFileAndFolderReportedAndTheRestRead) {
    if (program_text_mode() != text_mode::posix || geteuid() == 0) {
        GTEST_SKIP() << "needs the POSIX program run by a user other than root";
    }
    const scratch_folder files;
    files.write("src/a.c", "// a\n");
    files.write("src/b.c", "// b\n");
    files.write("src/locked/c.c", "// c\n");
    const process_result result =
        files.run(R"(chmod 0 src/b.c src/locked && "$1" -rH src; s=$?; chmod 755 src/b.c src/locked; exit $s)");
    EXPECT_EQ(result.out, "src/a.c:// a\n");
    EXPECT_EQ(result.err, "ccomments: src/b.c: Permission denied\nccomments: src/locked: Permission denied\n");
    EXPECT_EQ(result.status, 1);
}

// A chain of `levels` folders named "d" under deep/ in `base`, with a.c and
// z.c in deep/ and in the folders at `depths` below it, a.c listed before
// the next folder and z.c after it. Returns what -rH writes for them.
std::string make_chain(const std::filesystem::path& base, int levels, const std::vector<int>& depths) {
    const auto fail = [](const char* what) { throw std::runtime_error(what); };
    if (mkdir((base / "deep").c_str(), 0755) != 0) {
        fail("mkdir");
    }
    int folder = open((base / "deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string path = "deep";
    std::string before;
    std::string after;
    for (int depth = 0; depth <= levels; ++depth) {
        if (std::find(depths.begin(), depths.end(), depth) != depths.end()) {
            for (const char* name : {"a", "z"}) {
                const std::string text = "// " + std::string(name) + std::to_string(depth) + "\n";
                const int file = openat(folder, (std::string(name) + ".c").c_str(),
                                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (file < 0 || write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
                    fail("write");
                }
                close(file);
            }
            before += path + "/a.c:// a" + std::to_string(depth) + "\n";
            after.insert(0, path + "/z.c:// z" + std::to_string(depth) + "\n");
        }
        if (depth < levels) {
            const int child = mkdirat(folder, "d", 0755) == 0 ? openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            close(folder);
            if (child < 0) {
                fail("mkdirat");
            }
            folder = child;
            path += "/d";
        }
    }
    close(folder);
    return before + after;
}

// Removes deep/ from `files` before the folder goes (std::filesystem
// cannot, past PATH_MAX, and GNU rm takes half a minute): its files, then the
// folder, after moving the folder in it up to take its place.
class chain_remover {
public:
    explicit chain_remover(const std::filesystem::path& base) : base_(base) {}
    chain_remover(const chain_remover&) = delete;
    chain_remover& operator=(const chain_remover&) = delete;
    ~chain_remover() {
        const int base = open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (bool more = true; more;) {
            more = renameat(base, "deep/d", base, "lift") == 0;
            unlinkat(base, "deep/a.c", 0);
            unlinkat(base, "deep/z.c", 0);
            unlinkat(base, "deep", AT_REMOVEDIR);
            if (more) {
                renameat(base, "lift", base, "deep");
            }
        }
        close(base);
    }

private:
    std::filesystem::path base_;
};

// Paths far past PATH_MAX (20,000 bytes): every file read, under the usual
// limit of open files, under a soft one the program raises, and under a hard
// one of 64, which has it close folders near the root and open them again by
// name on the way back up to read each z.c.
TEST(DeepTree, TenThousandLevelsAllRead) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's walk";
    }
    const scratch_folder files;
    const chain_remover remover(files.path());
    const std::string expected = make_chain(files.path(), 10000, {0, 1, 100, 2047, 2048, 5000, 9999, 10000});
    for (const char* limit : {"", "ulimit -Sn 64 && ", "ulimit -n 64 && "}) {
        const process_result result = files.run(std::string(limit) + R"("$1" -rH deep)");
        EXPECT_TRUE(result.out == expected) << limit << "the output differs, " << result.out.size() << " bytes";
        EXPECT_EQ(result.err.substr(0, 200), "") << limit;
        EXPECT_EQ(result.status, 0) << limit;
    }
}

// A folder mounted inside itself is walked once, and the loop reported where
// it closes. Needs a mount namespace of its own (root, or the capability).
TEST(TreeLoop, BindMountOfAnAncestorWalkedOnce) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's walk";
    }
    const scratch_folder files;
    files.write("top/a.c", "// a\n");
    files.write("top/in/b.c", "// b\n");
    const process_result result = files.run(
        R"(mkdir top/in/loop && unshare -m sh -c 'mount --bind top top/in/loop' 2>/dev/null || exit 77
           exec unshare -m sh -c 'mount --bind top top/in/loop && exec "$0" -rH top' "$1")");
    if (result.status == 77) {
        GTEST_SKIP() << "no mount namespace here";
    }
    EXPECT_EQ(result.out, "top/a.c:// a\ntop/in/b.c:// b\n");
    EXPECT_EQ(result.err, "ccomments: top/in/loop: file system loop: the folder is walked already\n");
    EXPECT_EQ(result.status, 1);
}

// While walks run, a source of the tree is swapped, each time by a rename,
// for a FIFO, a link to a file outside the tree, a link to /dev/zero, and
// a file again; and a folder of the tree for a link to a folder outside it.
// No walk may wait for ever on the FIFO, or read anything but the tree's own
// sources. Each walk is stopped after a minute: one waiting on the FIFO
// would wait for ever, while a loaded machine running the other tests has
// held one walk of this tree past ten seconds.
TEST(TreeRace, SwappedEntriesNeverReadOutsideTheTreeNorWaitedOn) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's walk";
    }
    const scratch_folder files;
    files.write("outside.c", "// outside\n");
    files.write("outside/o.c", "// outside\n");
    // Sources before the others, so that some time passes between listing
    // the folder and opening them.
    std::string before;
    for (int file = 0; file < 30; ++file) {
        files.write("tree/a" + std::to_string(10 + file) + ".c", "// a\n");
        before += "// a\n";
    }
    files.write("tree/sub/y.c", "// y\n");
    files.write("tree/x.c", "// x\n");
    const std::filesystem::path tree = files.path() / "tree";
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        // Hidden names, which the walk skips.
        const auto in_tree = [&](const char* name) { return (tree / name).string(); };
        const std::string x = in_tree("x.c");
        const std::string sub = in_tree("sub");
        const std::string fifo = in_tree(".fifo");
        const std::string out = in_tree(".out");
        const std::string zero = in_tree(".zero");
        const std::string file = in_tree(".file");
        const std::string kept = in_tree(".kept");
        const std::string link = in_tree(".link");
        // Whether a swap succeeds is not what is tested: the walk must answer
        // right whatever state it leaves the tree in.
        const auto swap_in = [](const std::string& from, const std::string& to) {
            static_cast<void>(std::rename(from.c_str(), to.c_str()));
        };
        while (!done) {
            mkfifo(fifo.c_str(), 0644);
            swap_in(fifo, x);
            swap_in(sub, kept);
            symlink("../outside", link.c_str());
            swap_in(link, sub);
            symlink("../outside.c", out.c_str());
            swap_in(out, x);
            symlink("/dev/zero", zero.c_str());
            swap_in(zero, x);
            unlink(sub.c_str());
            swap_in(kept, sub);
            std::ofstream(file, std::ios::binary) << "// x\n";
            swap_in(file, x);
        }
    });
    int stopped = 0;
    int wrong = 0;
    std::string first_wrong;
    for (int walk = 0; walk < 300; ++walk) {
        const process_result result = files.run(R"("$1" -r tree)", "", std::chrono::minutes(1));
        stopped += result.timed_out ? 1 : 0;
        bool right = false;
        for (const char* y : {"", "// y\n"}) {
            for (const char* x : {"", "// x\n"}) {
                right = right || result.out == before + y + x;
            }
        }
        if (!right && wrong++ == 0) {
            first_wrong = "timed out: " + std::to_string(static_cast<int>(result.timed_out)) +
                          ", signal: " + std::to_string(result.signal) + ", output:\n" + result.out +
                          "errors:\n" + result.err;
        }
    }
    done = true;
    swapper.join();
    EXPECT_EQ(stopped, 0) << "walks that did not end";
    EXPECT_EQ(wrong, 0) << "walks that read something other than the tree's sources; the first:\n" << first_wrong;
}

// Writes `listed` to the folder, each file named in "list", and the
// program's plain, -Hn, --json and --strip outputs over them, each with
// `options`, and checks those against the files (check_formats.py, given
// `checks`): the JSON parsed back, and the other outputs worked out from it.
process_result check_formats(const scratch_folder& files, const file_list& listed, const std::string& options,
                             const std::string& checks) {
    std::string list;
    for (const auto& [name, bytes] : listed) {
        files.write(name, bytes);
        list += name + '\0';
    }
    files.write("list", list);
    const std::string program = "\"$1\" " + options + " --files0-from=list";
    return files.run(program + " > plain.out && " + program + " -Hn > located.out && " + program +
                     " --json > json.out && " + program + " --strip > strip.out && " + program +
                     " --count --json > count.out && " + program + " -l > with.out && " + program +
                     " -L > without.out && python3 '" CCOMMENTS_FORMAT_CHECKER
                     "' " +
                     checks + " list");
}

// Every case of the comment table as a file of its own, and one whose name
// and comment are not UTF-8.
TEST(FileFormats, AgreeWithTheFilesForEveryTableCase) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's offsets";
    }
    file_list listed;
    for (const comment_case& test_case : comment_cases()) {
        listed.emplace_back(std::string(test_case.name) + ".c", test_case.input);
    }
    listed.emplace_back("\xff\xfe name.c", "x /* \xff */ // \xc3\xa9\r\n\"\\\"\" /* \x01\x1f\x7f \xc2\x9b */");
    const process_result result = check_formats(scratch_folder(), listed, "", "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// Real headers: the first 60 of the system's C headers by name, every output
// against the JSON one, the line counts among them.
TEST(FileFormats, AgreeWithTheFilesOverTheSystemHeaders) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's offsets";
    }
    std::vector<std::filesystem::path> headers;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/include")) {
        if (entry.is_regular_file() && entry.path().extension() == ".h") {
            headers.push_back(entry.path());
        }
    }
    std::sort(headers.begin(), headers.end());
    headers.resize(std::min<std::size_t>(headers.size(), 60));
    file_list listed;
    for (const std::filesystem::path& header : headers) {
        std::ifstream file(header, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        listed.emplace_back(header.filename().string(), bytes.str());
    }
    if (listed.size() < 10) {
        GTEST_SKIP() << "no system headers here";
    }
    const scratch_folder files;
    for (const auto& [standard, checks] : {std::pair{"", ""}, std::pair{"--std=c17", "--splices --trigraphs"}}) {
        const process_result result = check_formats(files, listed, standard, checks);
        EXPECT_EQ(result.out, "") << standard;
        EXPECT_EQ(result.status, 0) << standard;
    }
}

// The same in standards with trigraphs, raw strings and digit separators in
// their mix, over every case of the standards' table and splices that wait
// over read blocks: the stripped copy is each file with the comments of the
// JSON output blanked, whatever the scanner held back.
TEST(FileFormats, AgreeWithTheFilesInEachStandard) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's offsets";
    }
    file_list listed;
    for (const standard_case& test_case : standard_cases()) {
        listed.emplace_back(std::string(test_case.name) + ".c", test_case.input);
    }
    listed.emplace_back("long_splices.c",
                        "x \\" + long_spaces + "\n/\\" + long_spaces + "\n* a */ // b ??/" + long_spaces + "\nc\n");
    const scratch_folder files;
    for (const auto& [standard, checks] : {std::pair{"--std=c17", "--splices --trigraphs"},
                                           std::pair{"--std=c++14", "--splices --trigraphs"},
                                           std::pair{"--std=c++20", "--splices"}}) {
        const process_result result = check_formats(files, listed, standard, checks);
        EXPECT_EQ(result.out, "") << standard;
        EXPECT_EQ(result.err, "") << standard;
        EXPECT_EQ(result.status, 0) << standard;
    }
}

// Comments longer than --json holds in memory, whose bytes wait in a
// temporary file: UTF-8 sequences across every edge of the blocks they are
// written and read back in, escapes, bytes that are not UTF-8 only at the
// end, a sequence cut off by the end of the file. The same objects where no
// temporary file can be made, and from a pipe.
TEST(FileFormats, AgreeWithTheFilesForLongComments) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's offsets";
    }
    std::string mixed;
    while (mixed.size() < 3 * read_block_size) {
        mixed += "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x01\"\\\r\n";
    }
    const std::string plain(3 * read_block_size, 'a');
    const file_list listed = {{"utf8.c", "x /* " + mixed + " */ y // " + mixed.substr(1) + "\n"},
                              {"ends_not_utf8.c", "/* " + plain + "\xff */ // \xc3\xa9" + plain + "\xc3\xa9\xe2"},
                              {"sequence_cut_off.c", "// " + plain + "\xc3"}};
    const scratch_folder files;
    const process_result result = check_formats(files, listed, "", "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const process_result again = files.run(
        R"(TMPDIR=/nowhere "$1" --json --files0-from=list | cmp - json.out && cat utf8.c | "$1" --json > pipe.out && )"
        R"("$1" --json utf8.c | sed 's/^{"file":"utf8.c",/{"file":"-",/' | cmp - pipe.out && echo same)");
    EXPECT_EQ(again.out, "same\n");
}

// --json holds a comment's bytes in memory only up to a bound: its peak
// memory on long comments (of control bytes, each written as 6, and of bytes
// that are not UTF-8) is that of the plain output, within a few MiB.
TEST(FileMemory, JsonPeaksAsThePlainOutputDoes) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "POSIX resource use";
    }
    const scratch_folder files;
    const process_result result = files.run(R"sh(
n=67108864
{ printf '/*'; head -c $n /dev/zero | tr '\0' '\1'; printf '*/ //'; head -c $n /dev/zero | tr '\0' '\377'; } > a.c
peak() {  # the peak RSS of the command, in KiB
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
echo $(peak "$1" a.c) $(peak "$1" --json a.c))sh",
                                            "", std::chrono::minutes(5));  // 128 MiB, under an emulator too
    ASSERT_EQ(result.status, 0) << result.err;
    long plain_kib = 0;
    long json_kib = 0;
    std::istringstream(result.out) >> plain_kib >> json_kib;
    ASSERT_GT(plain_kib, 0) << result.out;
    EXPECT_LT(json_kib - plain_kib, 4 << 10) << "peak RSS: plain " << plain_kib << " KiB, --json " << json_kib << " KiB";
}

// A FIFO is read to its end, opened once (with -r too, which looks whether
// an operand is a directory), and the other files lose nothing.
TEST(FileKinds, FifoIsReadToItsEnd) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "POSIX FIFOs";
    }
    const scratch_folder files;
    files.write("a.c", "// a\n");
    const process_result result =
        files.run(R"(mkfifo f && { printf '/* f */' > f & } && "$1" -rH f a.c; s=$?; wait; exit $s)");
    EXPECT_EQ(result.out, "f:/* f */\na.c:// a\n");
    EXPECT_EQ(result.status, 0);
}

// A list from a pipe: the comments of the names read so far are out before
// the program waits for the next name.
TEST(FileLists, OutputFlushedBeforeWaitingForTheNextName) {
    if (program_text_mode() != text_mode::posix) {
        GTEST_SKIP() << "the POSIX program's names";
    }
    const scratch_folder files;
    files.write("a.c", "// a\n");
    const std::string name = (files.path() / "a.c").string() + '\0';
    live_process program(name, live_process::input_mode::blocking, {"--files0-from=-"});
    EXPECT_EQ(program.receive(5, std::chrono::seconds(10)), "// a\n");
    program.send(name);
    EXPECT_EQ(program.finish(), 0);
    EXPECT_EQ(program.receive(5, std::chrono::seconds(10)), "// a\n");
}

}  // namespace
}  // namespace ccomments::testing
