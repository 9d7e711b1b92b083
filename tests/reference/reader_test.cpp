#include "reference/reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_io.hpp"

namespace ccomments::testing {
namespace {

constexpr int end_of_input = -1;

struct call {
    bool translate;
    int expected;
};

struct reader_case {
    const char* name;
    std::string input;
    std::vector<call> calls;  // after the two calls that fill the lookahead
};

void PrintTo(const reader_case& test_case, std::ostream* out) { *out << test_case.name; }

class reader_fixture {
public:
    explicit reader_fixture(std::string input) : source_(std::move(input)), text_(source_, text_mode::posix), chars_(text_), reader_(chars_) {}
    source_reader& reader() { return reader_; }

private:
    memory_source source_;
    text_input text_;
    char_input chars_;
    source_reader reader_;
};

class ReaderCase : public ::testing::TestWithParam<reader_case> {};

TEST_P(ReaderCase, DeliversTheExpectedCharacters) {
    reader_fixture fixture(GetParam().input);
    EXPECT_EQ(fixture.reader().next_char(true), 0);
    EXPECT_EQ(fixture.reader().next_char(true), 0);
    int index = 0;
    for (const call& step : GetParam().calls) {
        EXPECT_EQ(fixture.reader().next_char(step.translate), step.expected) << "call " << index;
        ++index;
    }
}

constexpr bool on = true;
constexpr bool off = false;

INSTANTIATE_TEST_SUITE_P(
    Window, ReaderCase,
    ::testing::Values(
        reader_case{"empty", "", {{on, end_of_input}, {on, end_of_input}, {off, end_of_input}}},
        reader_case{"trigraph", "??=x", {{on, '#'}, {on, 'x'}, {on, end_of_input}}},
        reader_case{"trigraph_untranslated", "??=", {{off, '?'}, {off, '?'}, {off, '='}, {off, end_of_input}}},
        reader_case{"three_question_marks", "???=", {{on, '?'}, {on, '#'}, {on, end_of_input}}},
        reader_case{"four_question_marks", "????=", {{on, '?'}, {on, '?'}, {on, '#'}, {on, end_of_input}}},
        reader_case{"pair_at_end", "??", {{on, '?'}, {on, '?'}, {on, end_of_input}}},
        reader_case{"not_a_trigraph", "??a", {{on, '?'}, {on, '?'}, {on, 'a'}}},
        reader_case{"replacement_never_combines", "??/??=", {{on, '\\'}, {on, '#'}, {on, end_of_input}}},
        reader_case{"byte_ff_is_not_end", "\xff", {{on, 255}, {on, end_of_input}}},
        reader_case{"first_question_mark_decides", "??=", {{off, '?'}, {on, '?'}, {on, '='}}},
        reader_case{"trigraph_at_end", "??=", {{on, '#'}, {on, end_of_input}, {on, end_of_input}}},
        reader_case{"end_is_sticky", "a", {{on, 'a'}, {on, end_of_input}, {off, end_of_input}, {on, end_of_input}}},
        reader_case{"all_nine", "??=??(??/??)??'??<??!??>??-",
                    {{on, '#'}, {on, '['}, {on, '\\'}, {on, ']'}, {on, '^'}, {on, '{'}, {on, '|'}, {on, '}'}, {on, '~'},
                     {on, end_of_input}}},
        reader_case{"digraphs_untouched", "<:??", {{on, '<'}, {on, ':'}, {on, '?'}, {on, '?'}, {on, end_of_input}}}),
    [](const ::testing::TestParamInfo<reader_case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ccomments::testing
