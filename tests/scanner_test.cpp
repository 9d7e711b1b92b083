#include "scanner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "comment_cases.hpp"
#include "memory_io.hpp"

namespace ccomments::testing {
namespace {

const scanner_function reference = extract_comments_reference;
const scanner_function fast = extract_comments;

// The block scanner reads 128 KiB at a time; inputs around multiples of that
// meet its own block edges, smaller chunks meet the edges of reads.
constexpr std::size_t block = std::size_t{128} * 1024;

// Every case in both stream forms: on Windows the same comments go out with
// CR LF.
class CommentCase : public ::testing::TestWithParam<std::tuple<comment_case, text_mode>> {
protected:
    [[nodiscard]] const std::string& input() const { return std::get<0>(GetParam()).input; }
    [[nodiscard]] text_mode mode() const { return std::get<1>(GetParam()); }
    [[nodiscard]] std::string expected() const { return as_written(std::get<0>(GetParam()).output, mode()); }
};

TEST_P(CommentCase, ReferenceWritesExactlyTheComments) {
    EXPECT_EQ(scan(reference, input(), {}, mode()), expected());
}

TEST_P(CommentCase, FastPathWritesExactlyTheComments) {
    EXPECT_EQ(scan(fast, input(), {}, mode()), expected());
}

// Program text in front changes nothing, so every byte of the case meets
// every offset within a read, and so every read boundary.
TEST_P(CommentCase, FastPathIsExactAfterAnyPadding) {
    for (std::size_t padding = 0; padding <= 300; ++padding) {
        const std::string padded = std::string(padding, 'x') + input();
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
            ASSERT_EQ(scan(fast, padded, {chunk}, mode()), expected()) << "padding " << padding << ", chunk " << chunk;
        }
    }
}

// Bytes behind a case may continue its comment or literal, so there the
// reference decides what is right.
TEST_P(CommentCase, FastPathMatchesReferenceWithAnyTrailer) {
    for (std::size_t trailer = 0; trailer <= 300; trailer += 7) {
        const std::string extended = input() + std::string(trailer, ' ') + "x/*t*/\n";
        const std::string from_reference = scan(reference, extended, {}, mode());
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
            ASSERT_EQ(scan(fast, extended, {chunk}, mode()), from_reference)
                << "trailer " << trailer << ", chunk " << chunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommentCase,
                         ::testing::Combine(::testing::ValuesIn(comment_cases()),
                                            ::testing::Values(text_mode::posix, text_mode::windows)),
                         [](const ::testing::TestParamInfo<CommentCase::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + name_of(std::get<1>(info.param));
                         });

// Random text over the bytes that steer the scanner, weighted so that every
// state is entered often and left in every way.
std::string random_source(std::mt19937_64& random, std::size_t length) {
    static const std::string alphabet =
        std::string("/*\"'\\?=()<>!-\n\r\x1a", 16) + std::string("\0\xff", 2) + "ab  ";
    std::string text(length, ' ');
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> rare(0, 99);
    for (char& byte : text) {
        byte = alphabet[pick(random)];
        // Ctrl-Z ends the input, so keep it rare enough for long texts.
        if (byte == '\x1a' && rare(random) != 0) {
            byte = '/';
        }
    }
    return text;
}

std::vector<std::size_t> random_chunking(std::mt19937_64& random) {
    static const std::vector<std::size_t> sizes = {1, 2, 3, 7, 63, 64, 65, 4096, block - 1, block, block + 1};
    std::uniform_int_distribution<std::size_t> pick(0, sizes.size() - 1);
    std::vector<std::size_t> chunking(1 + pick(random) % 4);
    for (std::size_t& size : chunking) {
        size = sizes[pick(random)];
    }
    return chunking;
}

constexpr text_mode both_modes[] = {text_mode::posix, text_mode::windows};

TEST(FastPath, MatchesReferenceOnRandomText) {
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<std::size_t> short_length(0, 200);
    for (const text_mode mode : both_modes) {
        for (int round = 0; round < 3000; ++round) {
            const std::string input = random_source(random, short_length(random));
            const std::string expected = scan(reference, input, {}, mode);
            const auto chunking = random_chunking(random);
            ASSERT_EQ(scan(fast, input, chunking, mode), expected) << name_of(mode) << ", round " << round;
        }
    }
}

TEST(FastPath, MatchesReferenceAcrossBlockEdges) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::size_t> offset(0, 16);
    for (const std::size_t multiple : {1U, 2U, 3U}) {
        for (int round = 0; round < 12; ++round) {
            const std::size_t length = multiple * block - 8 + offset(random);
            // Neutral text up to the edge, so the edge falls in every state.
            std::string input = std::string(length - 64, 'a') + random_source(random, 64 + 16);
            input.erase(std::remove(input.begin(), input.end(), '\x1a'), input.end());
            for (const text_mode mode : both_modes) {
                const std::string expected = scan(reference, input, {}, mode);
                ASSERT_EQ(scan(fast, input, {}, mode), expected) << name_of(mode) << ", length " << length;
                ASSERT_EQ(scan(fast, input, random_chunking(random), mode), expected)
                    << name_of(mode) << ", length " << length;
            }
        }
    }
}

TEST(FastPath, MatchesReferenceOnLongRandomText) {
    std::mt19937_64 random(42);
    for (int round = 0; round < 6; ++round) {
        std::string input = random_source(random, 3 * block + 5);
        input.erase(std::remove(input.begin(), input.end(), '\x1a'), input.end());
        for (const text_mode mode : both_modes) {
            const std::string expected = scan(reference, input, {}, mode);
            ASSERT_EQ(scan(fast, input, {}, mode), expected) << name_of(mode) << ", round " << round;
            ASSERT_EQ(scan(fast, input, random_chunking(random), mode), expected) << name_of(mode) << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace ccomments::testing
