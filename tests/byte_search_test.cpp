// Line counting against a plain count, at every length up to a few vector
// steps and every alignment, so that each of its loops and the masked tail
// meet every boundary.

#include "byte_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace ccomments {
namespace {

TEST(CountLineFeeds, MatchesAPlainCountAtEveryLengthAndAlignment) {
    std::mt19937_64 random(5);
    std::bernoulli_distribution line_feed(0.2);
    std::string text(400, 'x');
    for (char& byte : text) {
        byte = line_feed(random) ? '\n' : 'x';
    }
    for (std::size_t start = 0; start < 16; ++start) {
        for (std::size_t length = 0; length <= 300; ++length) {
            const char* const begin = text.data() + start;
            const char* const end = begin + length;
            const line_feeds found = count_line_feeds(begin, end);
            const auto expected = static_cast<std::size_t>(std::count(begin, end, '\n'));
            ASSERT_EQ(found.count, expected) << "start " << start << ", length " << length;
            const std::string range(begin, end);
            const std::size_t last = range.rfind('\n');
            ASSERT_EQ(found.last, last == std::string::npos ? nullptr : begin + last)
                << "start " << start << ", length " << length;
        }
    }
}

// More than 255 LF bytes in a row: the byte-wide counts must not overflow.
TEST(CountLineFeeds, CountsLongRunsOfLineFeeds) {
    for (const std::size_t length : {std::size_t{255}, std::size_t{4032}, std::size_t{4033}, std::size_t{100000}}) {
        const std::string text(length, '\n');
        const line_feeds found = count_line_feeds(text.data(), text.data() + text.size());
        EXPECT_EQ(found.count, length);
        EXPECT_EQ(found.last, text.data() + length - 1);
    }
}

}  // namespace
}  // namespace ccomments
