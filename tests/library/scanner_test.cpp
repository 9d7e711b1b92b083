// The block scanner against the table of cases and against the
// byte-at-a-time reference: the bytes the program writes, and the comments
// with their positions that the library reports. Each form of the scanner
// that the processor runs is checked.

#include "program/extract.hpp"
#include "reference/reference_scanner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "comment_cases.hpp"
#include "comment_records.hpp"
#include "kernel_choice.hpp"
#include "memory_io.hpp"

namespace ccomments::testing {
namespace {

const scanner_function reference = extract_comments_reference;
const scanner_function fast = extract_comments;

// The block scanner reads 128 KiB at a time; inputs around multiples of that
// meet its own block edges, smaller chunks meet the edges of reads.
constexpr std::size_t block = std::size_t{128} * 1024;

const std::vector<scan_kernel> kernels = runnable_scan_kernels();

std::string name_of_kernel(const ::testing::TestParamInfo<scan_kernel>& info) {
    return std::string(name_of(info.param));
}

// Every case in both stream forms, with each form of the scanner: on Windows
// the same comments go out with CR LF.
class CommentCase : public ::testing::TestWithParam<std::tuple<comment_case, text_mode, scan_kernel>> {
protected:
    [[nodiscard]] const std::string& input() const { return std::get<0>(GetParam()).input; }
    [[nodiscard]] text_mode mode() const { return std::get<1>(GetParam()); }
    [[nodiscard]] std::string expected() const { return as_written(std::get<0>(GetParam()).output, mode()); }

private:
    kernel_choice kernel_{std::get<2>(GetParam())};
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
                                            ::testing::Values(text_mode::posix, text_mode::windows),
                                            ::testing::ValuesIn(kernels)),
                         [](const ::testing::TestParamInfo<CommentCase::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + name_of(std::get<1>(info.param)) +
                                    "_" + std::string(name_of(std::get<2>(info.param)));
                         });

TEST(ReferencePositions, ReportsThePositionsOfEveryCase) {
    for (const comment_case& each : comment_cases()) {
        const scan_result reference = reference_records(each.input);
        EXPECT_EQ(reference.faults, "") << each.name;
        EXPECT_EQ(positions_of(reference.records), each.positions) << each.name;
    }
}

// The comments and positions of each case, which do not depend on the
// stream form (the table's inputs hold no CR or Ctrl-Z), with each form of
// the scanner.
class CommentPositions : public ::testing::TestWithParam<std::tuple<comment_case, scan_kernel>> {
protected:
    [[nodiscard]] const comment_case& the_case() const { return std::get<0>(GetParam()); }

private:
    kernel_choice kernel_{std::get<1>(GetParam())};
};

TEST_P(CommentPositions, LibraryReportsThePositions) {
    const scan_result library = fed_records(the_case().input);
    EXPECT_EQ(library.faults, "");
    EXPECT_EQ(positions_of(library.records), the_case().positions);
}

// find_comments gives whole comments whose texts are views into the input,
// and, with the LF the program adds after a block comment, the program's
// bytes.
TEST_P(CommentPositions, FindCommentsGivesViewsIntoTheInput) {
    const std::string& input = the_case().input;
    std::string written;
    for (const comment& found : find_comments(input)) {
        ASSERT_EQ(found.text.data(), input.data() + found.start.offset);
        EXPECT_EQ(found.closed, ends_closed(found.kind, found.text)) << found.start.offset;
        written.append(found.text);
        if (found.kind == comment_kind::block) {
            written += '\n';
        }
    }
    EXPECT_EQ(written, the_case().output);
}

// Fed a few bytes at a time, or in every split into two chunks, the library
// reports what the reference does: the table's comments, in more pieces.
TEST_P(CommentPositions, LibraryPositionsHoldInSmallChunks) {
    const scan_result expected = reference_records(the_case().input);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        const scan_result library = fed_records(the_case().input, {chunk});
        ASSERT_EQ(library.faults, "") << "chunk " << chunk;
        ASSERT_EQ(library.records, expected.records) << "chunk " << chunk;
    }
}

TEST_P(CommentPositions, LibraryPositionsHoldInEverySplit) {
    const std::string& input = the_case().input;
    const scan_result expected = reference_records(input);
    for (std::size_t split = 0; split <= input.size(); ++split) {
        const scan_result library = fed_records(input, {split, input.size()});
        ASSERT_EQ(library.faults, "") << "split at " << split;
        ASSERT_EQ(library.records, expected.records) << "split at " << split;
    }
}

// Without line tracking the offsets, kinds and bytes stay; line and column
// are 0.
TEST_P(CommentPositions, LibraryWithoutLinesKeepsOffsets) {
    const scan_result library = fed_records(the_case().input, {5}, false);
    EXPECT_EQ(library.faults, "");
    EXPECT_EQ(library.records, without_lines(reference_records(the_case().input).records));
}

// Padding in front shifts every comment; the pieces meet every position
// within a chunk.
TEST_P(CommentPositions, LibraryPositionsHoldAfterAnyPadding) {
    for (std::size_t padding = 0; padding <= 70; ++padding) {
        const std::string input = std::string(padding, 'x') + "\n" + the_case().input;
        const scan_result expected = reference_records(input);
        for (const std::size_t chunk : {std::size_t{7}, std::size_t{64}}) {
            const scan_result library = fed_records(input, {chunk});
            ASSERT_EQ(library.faults, "") << "padding " << padding << ", chunk " << chunk;
            ASSERT_EQ(library.records, expected.records) << "padding " << padding << ", chunk " << chunk;
        }
    }
}

// Each line of each comment, as comment_lines splits the pieces of a scan:
// where it begins, and its bytes.
struct comment_line {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::uint64_t offset = 0;
    std::string text;

    bool operator==(const comment_line&) const = default;
};

void PrintTo(const comment_line& found, std::ostream* out) {
    *out << found.line << ":" << found.column << "@" << found.offset << " " << ::testing::PrintToString(found.text);
}

class line_collector final : public comment_handler {
public:
    void on_piece(const comment_piece& piece) override {
        lines_.split(piece, [this](std::string_view text, bool begins_line, const source_position& at) {
            if (begins_line) {
                found.push_back({at.line, at.column, at.offset, {}});
            }
            ASSERT_FALSE(found.empty()) << "a comment's first run does not begin a line";
            found.back().text.append(text);
        });
    }

    std::vector<comment_line> found;

private:
    comment_lines lines_;
};

std::vector<comment_line> lines_through_pieces(std::string_view input, std::size_t chunk) {
    line_collector collector;
    scanner scan(collector, {.track_lines = true});
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        scan.feed(input.substr(at, chunk));
    }
    scan.finish();
    return collector.found;
}

// The same lines counted afresh in the input: a comment's first line begins
// at its "/", each other one after an LF of it.
std::vector<comment_line> lines_counted(std::string_view input) {
    std::vector<comment_line> lines;
    for (const comment& found : find_comments(input)) {
        std::size_t begin = found.start.offset;
        const std::size_t end = begin + found.text.size();
        while (begin != end) {
            const std::size_t line_feed = input.find('\n', begin);
            const std::size_t stop = line_feed < end ? line_feed + 1 : end;
            const std::string_view before = input.substr(0, begin);
            const std::size_t previous_line_feed = before.rfind('\n');
            const std::size_t line_start = previous_line_feed == std::string_view::npos ? 0 : previous_line_feed + 1;
            lines.push_back({static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')) + 1,
                             begin - line_start + 1, begin, std::string(input.substr(begin, stop - begin))});
            begin = stop;
        }
    }
    return lines;
}

// comment_lines gives every line of every comment its own position, however
// the pieces fall: the table, and the table behind a multi-line comment.
TEST_P(CommentPositions, CommentLinesGiveEachLineItsPosition) {
    for (const std::string& input : {the_case().input, "a\n  /* one\ntwo\n\n*/ // x\n" + the_case().input}) {
        const std::vector<comment_line> expected = lines_counted(input);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
            ASSERT_EQ(lines_through_pieces(input, chunk), expected) << "chunk " << chunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommentPositions,
                         ::testing::Combine(::testing::ValuesIn(comment_cases()), ::testing::ValuesIn(kernels)),
                         [](const ::testing::TestParamInfo<CommentPositions::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::string(name_of(std::get<1>(info.param)));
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

// The differential tests below, with each form of the scanner.
class FastPath : public ::testing::TestWithParam<scan_kernel> {
    kernel_choice kernel_{GetParam()};
};

class Library : public ::testing::TestWithParam<scan_kernel> {
    kernel_choice kernel_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Kernels, FastPath, ::testing::ValuesIn(kernels), name_of_kernel);
INSTANTIATE_TEST_SUITE_P(Kernels, Library, ::testing::ValuesIn(kernels), name_of_kernel);

TEST_P(FastPath, MatchesReferenceOnRandomText) {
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

// Whether the library, fed `bytes` in `chunking`, reports `expected` and
// keeps the rules of pieces.
::testing::AssertionResult library_matches(std::string_view bytes, const std::vector<std::size_t>& chunking,
                                           const std::vector<comment_record>& expected, bool track_lines = true) {
    const scan_result library = fed_records(bytes, chunking, track_lines);
    if (!library.faults.empty()) {
        return ::testing::AssertionFailure() << "pieces: " << library.faults;
    }
    if (library.records != expected) {
        return ::testing::AssertionFailure() << "reported " << ::testing::PrintToString(library.records)
                                             << ", the reference " << ::testing::PrintToString(expected);
    }
    return ::testing::AssertionSuccess();
}

// The library's comments and positions against the reference's, on the
// bytes the stream layer of each form delivers, fed in random chunks; every
// fourth round without lines.
TEST_P(Library, MatchesReferenceOnRandomText) {
    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<std::size_t> short_length(0, 300);
    for (const text_mode mode : both_modes) {
        for (int round = 0; round < 3000; ++round) {
            const std::string input = random_source(random, short_length(random));
            const scan_result reference = reference_records(input, random_chunking(random), mode);
            const bool track_lines = round % 4 != 0;
            ASSERT_TRUE(library_matches(delivered(input, mode), random_chunking(random),
                                        track_lines ? reference.records : without_lines(reference.records),
                                        track_lines))
                << name_of(mode) << ", round " << round;
        }
    }
}

TEST_P(Library, MatchesReferenceOnLongRandomText) {
    std::mt19937_64 random(43);
    for (int round = 0; round < 6; ++round) {
        const std::string input = random_source(random, 3 * block + 5);
        for (const text_mode mode : both_modes) {
            const std::string bytes = delivered(input, mode);
            const scan_result reference = reference_records(input, {}, mode);
            ASSERT_TRUE(library_matches(bytes, {}, reference.records)) << name_of(mode) << ", round " << round;
            ASSERT_TRUE(library_matches(bytes, random_chunking(random), reference.records))
                << name_of(mode) << ", round " << round;
        }
    }
}

// Real headers, where lines and comments are as users have them: the C++
// library's, when this system has them.
TEST_P(Library, MatchesReferenceOnSystemHeaders) {
    const std::filesystem::path directory = "/usr/include/c++/12/bits";
    if (!std::filesystem::is_directory(directory)) {
        GTEST_SKIP() << directory << " is missing";
    }
    std::mt19937_64 random(12);
    int files = 0;
    for (const char* name : {"basic_string.h", "stl_algo.h", "regex_compiler.tcc", "hashtable.h", "locale_facets.tcc",
                             "char_traits.h", "stl_tree.h", "shared_ptr_base.h"}) {
        std::ifstream file(directory / name, std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (input.empty()) {
            continue;
        }
        const scan_result reference = reference_records(input);
        ASSERT_GT(reference.records.size(), 10U) << name;
        for (const auto& chunking : {std::vector<std::size_t>{}, std::vector<std::size_t>{1},
                                     std::vector<std::size_t>{4093, 17}, random_chunking(random)}) {
            ASSERT_TRUE(library_matches(input, chunking, reference.records)) << name;
        }
        ++files;
    }
    EXPECT_GT(files, 0) << "none of the chosen headers is in " << directory;
}

TEST_P(FastPath, MatchesReferenceAcrossBlockEdges) {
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

TEST_P(FastPath, MatchesReferenceOnLongRandomText) {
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
