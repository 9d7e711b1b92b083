// The byte search in each form this build compiles that the processor runs
// (the table walk, SSE2, AVX2, AVX-512BW, NEON) against the plain meaning of
// "the first member": every member at every position of every length up to a few 64-byte
// steps, so that each lane of each step, the steps' edges and the byte-by-byte
// tail all find it. Line counting likewise against a plain count, at every
// length and alignment.

#include "library/byte_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "library/scan_kernel.hpp"

// The tests below run the vector form wherever the processor has one.
#ifndef CCOMMENTS_PORTABLE
#if defined(__x86_64__) && !defined(CCOMMENTS_HAVE_SSE2)
#error "x86-64 builds search with SSE2"
#endif
#if defined(__x86_64__) && defined(__linux__) && !(defined(CCOMMENTS_HAVE_AVX2) && defined(CCOMMENTS_HAVE_AVX512))
#error "x86-64 Linux builds search with AVX2 and AVX-512BW too"
#endif
#if defined(__aarch64__) && !defined(__ARM_BIG_ENDIAN) && !defined(CCOMMENTS_HAVE_NEON)
#error "64-bit ARM builds search with NEON"
#endif
#elif defined(CCOMMENTS_HAVE_SSE2) || defined(CCOMMENTS_HAVE_NEON)
#error "the portable build compiles no vector code"
#endif

namespace ccomments::testing {
namespace {

constexpr std::size_t longest = 200;

// Bytes that are not members but share most bits with them: each member with
// its top bit, a bit of its high half or its lowest bit flipped, and 0x00
// and 0xFF. A search that looks up a byte's low half must tell the first
// two from the member.
std::string near_misses(const std::string& members) {
    std::string candidates(std::string("\0\xff", 2));
    for (const char member : members) {
        candidates += static_cast<char>(member ^ '\x80');
        candidates += static_cast<char>(member ^ '\x10');
        candidates += static_cast<char>(member ^ '\x01');
    }
    std::string filler;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(filler),
                 [&](char byte) { return members.find(byte) == std::string::npos; });
    return filler;
}

// `length` bytes of `filler`, repeated.
std::vector<char> filler_text(const std::string& filler, std::size_t length) {
    std::vector<char> text(length);
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = filler[i % filler.size()];
    }
    return text;
}

using search_function = const char* (*)(const char* p, const char* end);

// The search for Members in the form `kernel`.
template <char... Members>
search_function search_in(scan_kernel kernel) {
    switch (kernel) {
#ifdef CCOMMENTS_HAVE_SSE2
    case scan_kernel::sse2:
        return &sse2::find_member<Members...>;
#endif
#ifdef CCOMMENTS_HAVE_AVX2
    case scan_kernel::avx2:
        return &avx2::find_member<Members...>;
#endif
#ifdef CCOMMENTS_HAVE_AVX512
    case scan_kernel::avx512:
        return &avx512::find_member<Members...>;
#endif
#ifdef CCOMMENTS_HAVE_NEON
    case scan_kernel::neon:
        return &neon::find_member<Members...>;
#endif
    default:
        return &portable::find_member<Members...>;
    }
}

// Where the search finds a member in `text`, as an index; the length when it
// finds none.
std::ptrdiff_t found_at(search_function search, const std::vector<char>& text) {
    return search(text.data(), text.data() + text.size()) - text.data();
}

// Each member at each position of `text`, which holds none, with another
// member behind it in the same step or a later one: the search must return
// the first.
void expect_first_member_found_in(search_function search, const std::string& members, const std::vector<char>& text) {
    const std::size_t length = text.size();
    ASSERT_EQ(found_at(search, text), static_cast<std::ptrdiff_t>(length)) << "length " << length << ", no member";
    for (const char member : members) {
        for (std::size_t position = 0; position < length; ++position) {
            std::vector<char> with_member = text;
            with_member[position] = member;
            const std::size_t later = position + 1 + (length - position) / 2;
            if (later < length) {
                with_member[later] = members[0];
            }
            ASSERT_EQ(found_at(search, with_member), static_cast<std::ptrdiff_t>(position))
                << "length " << length << ", member " << static_cast<int>(member);
        }
    }
}

// In every form the processor runs. Each text is a vector of exactly its
// length, so the sanitizer build also catches a read beyond its end.
template <char... Members>
void expect_first_member_found() {
    const std::string members{Members...};
    const std::string filler = near_misses(members);
    for (const scan_kernel kernel : runnable_scan_kernels()) {
        SCOPED_TRACE(name_of(kernel));
        for (std::size_t length = 0; length <= longest; ++length) {
            expect_first_member_found_in(search_in<Members...>(kernel), members, filler_text(filler, length));
        }
    }
}

TEST(FindMember, FindsTheOneMember) { expect_first_member_found<'\n'>(); }

TEST(FindMember, FindsTheFirstOfThreeMembers) { expect_first_member_found<'"', '\\', '?'>(); }

TEST(FindMember, FindsTheFirstOfFourMembers) { expect_first_member_found<'"', '\'', '/', '?'>(); }

TEST(FindMember, FindsTheFirstOfSevenMembersWithSharedLowHalves) {
    expect_first_member_found<'/', '\'', '"', '\\', '#', '<', '?'>();
}

TEST(FindMember, FindsMembersWithTheTopBitSet) { expect_first_member_found<'\x80', '\xff'>(); }

// Every byte value but the members, in each form: none may be found. A lookup
// must not give back a byte whose low half no member has (0x80, say).
template <char... Members>
void expect_no_other_byte_found() {
    const std::string members{Members...};
    std::vector<char> others;
    for (int value = 0; value != 256; ++value) {
        if (members.find(static_cast<char>(value)) == std::string::npos) {
            others.push_back(static_cast<char>(value));
        }
    }
    for (const scan_kernel kernel : runnable_scan_kernels()) {
        EXPECT_EQ(found_at(search_in<Members...>(kernel), others), static_cast<std::ptrdiff_t>(others.size()))
            << name_of(kernel) << ", members " << ::testing::PrintToString(members);
    }
}

TEST(FindMember, FindsNoOtherByteValue) {
    expect_no_other_byte_found<'"', '\\', '?'>();
    expect_no_other_byte_found<'"', '\'', '/', '?'>();
    expect_no_other_byte_found<'/', '\'', '"', '\\', '#', '<', '?'>();
}

using mask_function = std::uint64_t (*)(const char* p);

// The classification of 64 bytes for Members in the form `kernel`; null for
// the table walk, which has none.
template <char... Members>
mask_function block_mask_in(scan_kernel kernel) {
    switch (kernel) {
#ifdef CCOMMENTS_HAVE_SSE2
    case scan_kernel::sse2:
        return &sse2::block_mask<Members...>;
#endif
#ifdef CCOMMENTS_HAVE_AVX2
    case scan_kernel::avx2:
        return &avx2::block_mask<Members...>;
#endif
#ifdef CCOMMENTS_HAVE_AVX512
    case scan_kernel::avx512:
        return &avx512::block_mask<Members...>;
#endif
#ifdef CCOMMENTS_HAVE_NEON
    case scan_kernel::neon:
        return &neon::block_mask<Members...>;
#endif
    default:
        return nullptr;
    }
}

// The plain meaning of the mask: bit i set where byte i is a member.
std::uint64_t plain_mask(const std::string& members, const char* p) {
    std::uint64_t mask = 0;
    for (unsigned i = 0; i != 64; ++i) {
        if (members.find(p[i]) != std::string::npos) {
            mask |= std::uint64_t{1} << i;
        }
    }
    return mask;
}

// Each member at each of the 64 places among near misses, with a second
// member elsewhere, so that each bit of each vector's part of the mask is
// checked.
void expect_each_member_marked(mask_function mask_of, const std::string& members) {
    const std::vector<char> filler = filler_text(near_misses(members), 64);
    for (const char member : members) {
        for (std::size_t place = 0; place != 64; ++place) {
            std::vector<char> text = filler;
            text[place] = member;
            text[(place * 7 + 13) % 64] = members.back();
            ASSERT_EQ(mask_of(text.data()), plain_mask(members, text.data()))
                << "member " << static_cast<int>(member) << " at " << place;
        }
    }
}

// In every vector form: each member at each place, then 64 bytes at a time
// through every byte value.
template <char... Members>
void expect_block_mask_marks_members() {
    const std::string members{Members...};
    std::vector<char> every_byte(256);
    for (std::size_t value = 0; value != every_byte.size(); ++value) {
        every_byte[value] = static_cast<char>(value);
    }
    for (const scan_kernel kernel : runnable_scan_kernels()) {
        SCOPED_TRACE(name_of(kernel));
        const mask_function mask_of = block_mask_in<Members...>(kernel);
        if (mask_of == nullptr) {
            continue;
        }
        expect_each_member_marked(mask_of, members);
        for (std::size_t block = 0; block != every_byte.size(); block += 64) {
            EXPECT_EQ(mask_of(every_byte.data() + block), plain_mask(members, every_byte.data() + block))
                << "bytes from " << block;
        }
    }
}

TEST(BlockMask, MarksTheOneMember) { expect_block_mask_marks_members<'\n'>(); }

TEST(BlockMask, MarksEachOfFourMembers) { expect_block_mask_marks_members<'"', '\'', '/', '?'>(); }

TEST(BlockMask, MarksMembersWithTheTopBitSet) { expect_block_mask_marks_members<'\x80', '\xff'>(); }

// Line counting against a plain count, at every length up to a few vector
// steps and every alignment, so that each of its loops and the masked tail
// meet every boundary.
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
}  // namespace ccomments::testing
