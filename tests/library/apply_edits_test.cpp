// Edits to comments: those that leave the code as it was are made, and each
// way a replacement could reach into the code is refused, under the classic
// rules and under standards whose splices and raw strings move where
// comments end.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ccomments/apply_edits.hpp>

namespace ccomments::testing {
namespace {

// One edit, named by the comment's offset and its old bytes.
struct edit_spec {
    std::uint64_t offset;
    const char* old_text;
    const char* new_text;
};

struct apply_case {
    const char* name;
    language_standard standard;
    const char* input;
    std::vector<edit_spec> edits;
    const char* result;             // the new bytes, or nullptr when refused
    std::uint64_t refused_offset;   // when refused
    const char* reason;             // when refused
};

std::vector<comment_edit> edits_of(const std::vector<edit_spec>& specs) {
    std::vector<comment_edit> edits;
    for (const edit_spec& spec : specs) {
        const std::string old_text = spec.old_text;
        edits.push_back({.offset = spec.offset, .length = old_text.size(), .old_text = old_text, .new_text = spec.new_text});
    }
    return edits;
}

class ApplyEdits : public ::testing::TestWithParam<apply_case> {};

TEST_P(ApplyEdits, MakesOnlyEditsThatLeaveTheCode) {
    const apply_case& c = GetParam();
    const std::vector<comment_edit> edits = edits_of(c.edits);
    const edit_result result = apply_edits(c.input, edits, c.standard);
    if (c.result != nullptr) {
        ASSERT_FALSE(result.refusal) << result.refusal->reason;
        EXPECT_EQ(result.text, c.result);
    } else {
        ASSERT_TRUE(result.refusal) << result.text;
        EXPECT_EQ(result.refusal->offset, c.refused_offset);
        EXPECT_EQ(result.refusal->reason, c.reason);
        EXPECT_EQ(result.text, "");
    }
}

class collected_output final : public edit_output {
public:
    std::string text;
    void write(std::string_view bytes) override { text.append(bytes); }
};

// The same edits made by an edit_writer fed `size` bytes at a time: the same
// result, or the same refusal.
TEST_P(ApplyEdits, SameInChunksOfAnySize) {
    const apply_case& c = GetParam();
    const std::vector<comment_edit> edits = edits_of(c.edits);
    const std::string_view input = c.input;
    for (std::size_t size = 1; size <= input.size(); ++size) {
        collected_output output;
        edit_writer writer(edits, output, c.standard);
        for (std::size_t at = 0; at < input.size(); at += size) {
            writer.feed(input.substr(at, size));
        }
        const std::optional<edit_refusal> refusal = writer.finish();
        if (c.result != nullptr) {
            ASSERT_FALSE(refusal) << "chunks of " << size << ": " << refusal->reason;
            EXPECT_EQ(output.text, c.result) << "chunks of " << size;
        } else {
            ASSERT_TRUE(refusal) << "chunks of " << size;
            EXPECT_EQ(refusal->offset, c.refused_offset) << "chunks of " << size;
            EXPECT_EQ(refusal->reason, c.reason) << "chunks of " << size;
        }
    }
}

// An input longer than the writer's block of output, its comments edited
// across chunk edges: the code between them comes through whole.
TEST(EditWriter, LongInputInOddChunks) {
    std::string input;
    std::string expected;
    std::vector<comment_edit> edits;
    for (int index = 0; index < 20000; ++index) {
        const std::string code = "int v" + std::to_string(index) + " = \"/* " + std::string(index % 50, 'q') + "\";\n";
        const std::string comment = index % 3 == 0 ? "// line " + std::to_string(index) + "\n" : "/* b */";
        const std::string replacement = index % 3 == 0 ? "// new\n" : index % 3 == 1 ? "/* longer block */" : "";
        input += code;
        expected += code;
        edits.push_back(
            {.offset = input.size(), .length = comment.size(), .old_text = comment, .new_text = replacement});
        input += comment + "\n";
        expected += replacement + "\n";
    }
    collected_output output;
    edit_writer writer(edits, output);
    for (std::size_t at = 0, size = 1; at < input.size(); at += size, size = size * 7 % 65521 + 1) {
        writer.feed(std::string_view(input).substr(at, size));
    }
    const std::optional<edit_refusal> refusal = writer.finish();
    ASSERT_FALSE(refusal) << refusal->offset << ": " << refusal->reason;
    EXPECT_EQ(output.text, expected);
}

// The case's words as a test name: letters and digits, "_" for the rest.
std::string case_name(const ::testing::TestParamInfo<apply_case>& info) {
    std::string name = info.param.name;
    for (char& each : name) {
        if (std::isalnum(static_cast<unsigned char>(each)) == 0) {
            each = '_';
        }
    }
    return name;
}

constexpr auto classic = language_standard::classic;
constexpr auto c17 = language_standard::c17;
constexpr auto cxx11 = language_standard::cxx11;
constexpr const char* changes_code = "the replacement would change the code";
constexpr const char* joins = "removing the comment would join the code on either side";

INSTANTIATE_TEST_SUITE_P(
    Accepted, ApplyEdits,
    ::testing::Values(
        apply_case{"block", classic, "a /* x */ b", {{2, "/* x */", "/* y y */"}}, "a /* y y */ b", 0, nullptr},
        apply_case{"line", classic, "a; // x\nb;", {{3, "// x\n", "// longer\n"}}, "a; // longer\nb;", 0, nullptr},
        apply_case{"several, any order", classic, "/*1*/a/*2*/b//3\n",
                   {{12, "//3\n", "//three\n"}, {0, "/*1*/", "/* one */"}},
                   "/* one */a/*2*/b//three\n", 0, nullptr},
        apply_case{"removed beside a blank", classic, "a /**/b\n/* x */\n", {{2, "/**/", ""}, {8, "/* x */", ""}},
                   "a b\n\n", 0, nullptr},
        apply_case{"line comment at the end, no line end", classic, "a;// x", {{2, "// x", "// y"}}, "a;// y", 0, nullptr},
        apply_case{"line comment at the end removed", classic, "a;// x", {{2, "// x", ""}}, "a;", 0, nullptr},
        apply_case{"classic: no splice in a line comment", classic, "// x\\\nb", {{0, "// x\\\n", "// y\\\n"}},
                   "// y\\\nb", 0, nullptr},
        apply_case{"standard: spliced line comment", c17, "// x\\\ny\nb", {{0, "// x\\\ny\n", "// z\n"}}, "// z\nb", 0,
                   nullptr},
        apply_case{"unclosed block closed", classic, "a; /* x", {{3, "/* x", "/* x */"}}, "a; /* x */", 0, nullptr},
        apply_case{"raw string beside the comment", cxx11, "R\"(/*)\" /* c */", {{8, "/* c */", "/* d */"}},
                   "R\"(/*)\" /* d */", 0, nullptr},
        apply_case{"no edits", classic, "a /* x */", {}, "a /* x */", 0, nullptr}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Refused, ApplyEdits,
    ::testing::Values(
        apply_case{"no comment there", classic, "a /* x */", {{1, "/* x */", "/* y */"}}, nullptr, 1,
                   "no comment begins here"},
        apply_case{"other length", classic, "a /* xx */", {{2, "/* x */", "/* y */"}}, nullptr, 2,
                   "the comment here is 8 bytes long, not 7"},
        apply_case{"other bytes", classic, "a /* x */", {{2, "/* z */", "/* y */"}}, nullptr, 2,
                   "the comment here holds other bytes than the edit says"},
        apply_case{"same comment twice", classic, "a /* x */", {{2, "/* x */", "/* y */"}, {2, "/* x */", "/* z */"}},
                   nullptr, 2, "another edit names the same comment"},
        apply_case{"block ends early", classic, "a /* x */ b", {{2, "/* x */", "/* y */ c /* z */"}}, nullptr, 2,
                   changes_code},
        apply_case{"line end inside a line comment", classic, "a; // x\nb;", {{3, "// x\n", "// y\nc; // z\n"}},
                   nullptr, 3, changes_code},
        apply_case{"line comment loses its line end", classic, "a; // x\nb;", {{3, "// x\n", "// y"}}, nullptr, 3,
                   changes_code},
        apply_case{"splice ends a line comment", c17, "// x\nb;\n", {{0, "// x\n", "// y\\\n"}}, nullptr, 0,
                   changes_code},
        apply_case{"trigraph splice", c17, "// x\nb;\n", {{0, "// x\n", "// y??/\n"}}, nullptr, 0, changes_code},
        apply_case{"opens a comment more", classic, "a /* x */ b", {{2, "/* x */", "/* x */ /* y */"}}, nullptr, 2,
                   changes_code},
        apply_case{"not a comment", classic, "a /* x */ b", {{2, "/* x */", "c"}}, nullptr, 2, changes_code},
        apply_case{"block to line", classic, "#define A /* x */ 1\n", {{10, "/* x */", "// x\n"}}, nullptr, 10,
                   changes_code},
        apply_case{"left open", classic, "a /* x */", {{2, "/* x */", "/* x"}}, nullptr, 2, changes_code},
        apply_case{"the later edit is named", classic, "/*1*/ a /*2*/ b", {{0, "/*1*/", "/*1*/"}, {8, "/*2*/", "/*2"}},
                   nullptr, 8, changes_code},
        apply_case{"tokens join", classic, "a/**/b", {{1, "/**/", ""}}, nullptr, 1, joins},
        apply_case{"macro becomes function-like", classic, "#define A/**/(x)\n", {{9, "/**/", ""}}, nullptr, 9, joins},
        apply_case{"splice before the removal", c17, "a\\\n/**/b", {{3, "/**/", ""}}, nullptr, 3, joins},
        apply_case{"line comment removed", classic, "a; // x\nb;", {{3, "// x\n", ""}}, nullptr, 3,
                   "removing a line comment would join its line to the next"}),
    case_name);

}  // namespace
}  // namespace ccomments::testing
