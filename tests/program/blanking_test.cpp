// --strip's blanking of comment bytes: line ends kept as they are, a CR LF
// split between pieces included, and each byte searched once for a line
// feed, however long the run without one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_io.hpp"
#include "program/blanking.hpp"

namespace ccomments::testing {
namespace {

struct blanking_case {
    const char* name;
    std::vector<std::string> pieces;  // of one comment, the last ends it
    std::string out;
};

void PrintTo(const blanking_case& test_case, std::ostream* out) { *out << test_case.name; }

class Blanking : public ::testing::TestWithParam<blanking_case> {};

TEST_P(Blanking, KeepsEachLineEndAsItIs) {
    string_sink sink;
    {
        text_output output(sink, text_mode::posix);
        comment_blanker blanker(output);
        const auto& pieces = GetParam().pieces;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            blanker.blank(pieces[i], i + 1 == pieces.size());
        }
        output.flush();
    }
    EXPECT_EQ(sink.written, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, Blanking,
    ::testing::Values(blanking_case{"line_feed", {"/* a\nb */"}, "    \n    "},
                      blanking_case{"cr_lf", {"// a\r\n"}, "    \r\n"},
                      blanking_case{"cr_lf_over_lines", {"/* a\r\n\r\nb */"}, "    \r\n\r\n    "},
                      blanking_case{"lone_cr", {"/* a\rb */"}, "         "},
                      blanking_case{"cr_before_a_lone_cr", {"/*\r\r\n*/"}, "   \r\n  "},
                      blanking_case{"cr_lf_split_between_pieces", {"// a\r", "\n"}, "    \r\n"},
                      blanking_case{"cr_then_a_piece_without_lf", {"/* a\r", "b */"}, "         "},
                      blanking_case{"cr_alone_in_a_piece", {"/* a", "\r", "\n*/"}, "    \r\n  "},
                      blanking_case{"cr_ending_a_cut_off_comment", {"/* a\r"}, "     "},
                      blanking_case{"cr_before_an_empty_last_piece", {"/* a\r", ""}, "     "}),
    [](const ::testing::TestParamInfo<blanking_case>& info) { return std::string(info.param.name); });

// A run far longer than the blanker's row of spaces, with no line feed, or
// with one only at its end: the searches examine each byte once. Searching
// what is left of the run again after each row of spaces examines it
// thousands of times over.
TEST(Blanking, SearchesEachByteOnce) {
    const std::size_t size = std::size_t{1} << 20;
    for (const std::string& text : {std::string(size, ' '), std::string(size, ' ') + "\n",
                                    std::string(size, '\r') + "\r\n" + std::string(size, 'x')}) {
        string_sink sink;
        text_output output(sink, text_mode::posix);
        comment_blanker blanker(output);
        blanker.blank(text, true);
        output.flush();
        EXPECT_EQ(sink.written.size(), text.size());
        EXPECT_LE(blanker.bytes_searched(), text.size());
    }
}

}  // namespace
}  // namespace ccomments::testing
