// Inputs longer than 4 GiB: offsets, lines and columns are 64-bit counts,
// also where size_t and pointers are 32 bits wide (the i686 build). The input
// is one chunk of filler fed over and over, so no test holds 4 GiB in memory;
// the comments come after the 4 GiB mark.
//
// Only the form of the scanner that the processor runs fastest is fed: the
// counting of positions is the same code in every form, and the table walk
// would take seconds more here (a byte per step over 8 GiB).

#include <ccomments/ccomments.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "comment_records.hpp"

namespace ccomments::testing {
namespace {

constexpr std::uint64_t four_gib = std::uint64_t{1} << 32U;
constexpr std::size_t filler_chunk = std::size_t{1} << 20U;

// What follows the 4 GiB of filler, and where its comments start, from the
// first byte after the mark: "/* a */" at 2, "// b\n" at 10, "/* c */" at 16
// after the LF at 14.
constexpr std::string_view tail = "x /* a */ // b\n /* c */";

struct long_input_case {
    const char* name;
    char filler;
    std::vector<comment_record> expected;
};

std::ostream& operator<<(std::ostream& out, const long_input_case& each) { return out << each.name; }

const std::vector<long_input_case>& long_input_cases() {
    static const std::vector<long_input_case> cases = {
        // 2^32 line ends: the comments are on lines past 2^32.
        {"line_feeds",
         '\n',
         {{comment_kind::block, four_gib + 2, four_gib + 1, 3, "/* a */", true},
          {comment_kind::line, four_gib + 10, four_gib + 1, 11, "// b\n", true},
          {comment_kind::block, four_gib + 16, four_gib + 2, 2, "/* c */", true}}},
        // One line of 4 GiB: the first line's comments are at columns past
        // 2^32.
        {"one_line",
         'x',
         {{comment_kind::block, four_gib + 2, 1, four_gib + 3, "/* a */", true},
          {comment_kind::line, four_gib + 10, 1, four_gib + 11, "// b\n", true},
          {comment_kind::block, four_gib + 16, 2, 2, "/* c */", true}}},
    };
    return cases;
}

class PastFourGiB : public ::testing::TestWithParam<long_input_case> {
protected:
    [[nodiscard]] const long_input_case& the_case() const { return GetParam(); }
};

TEST_P(PastFourGiB, PositionsCountOnPastTheMark) {
    record_collector collector;
    scanner scan(collector, {.track_lines = true});
    const std::string chunk(filler_chunk, the_case().filler);
    for (std::uint64_t fed = 0; fed < four_gib; fed += chunk.size()) {
        scan.feed(chunk);
    }
    ASSERT_EQ(scan.offset(), four_gib);
    ASSERT_TRUE(collector.records.empty());
    scan.feed(tail);
    EXPECT_EQ(scan.offset(), four_gib + tail.size());
    scan.finish();
    collector.check_ended();
    EXPECT_EQ(collector.faults, "");
    EXPECT_EQ(collector.records, the_case().expected);
}

INSTANTIATE_TEST_SUITE_P(Fillers, PastFourGiB, ::testing::ValuesIn(long_input_cases()),
                         [](const ::testing::TestParamInfo<long_input_case>& info) { return info.param.name; });

}  // namespace
}  // namespace ccomments::testing
