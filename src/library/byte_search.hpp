#pragma once
// Finding the next byte that matters, in bulk.
//
// The scanner spends nearly all its time looking for one of one to four byte
// values in a long run of bytes that need no action. `find_member` answers
// "where is the first byte from this set?" one vector at a time: a vector
// first, since most matches are near, then 64 bytes per step, then a vector at
// a time, then the last few bytes one by one. The steps are written once
// (byte_search_steps.inc) over a few vector operations, and compiled for each
// instruction set this build has: SSE2 (on every x86-64, and on x86 when the
// compiler may use it), AVX2 and AVX-512BW (64-bit x86, chosen at run time),
// NEON (64-bit ARM). Everywhere else, and in a build with CCOMMENTS_PORTABLE,
// the search walks one byte per step through a 256-entry table.
//
// performance-critical; please benchmark (bench/scanner_benchmark.cpp).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(CCOMMENTS_PORTABLE)
// No vector code: the table walk alone.
#elif defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define CCOMMENTS_HAVE_SSE2 1
#include <emmintrin.h>
// AVX2 and AVX-512BW are compiled beside SSE2 for 64-bit x86, and chosen at
// run time when the processor has them. Not on Windows: GCC cannot keep 32-
// or 64-byte stack alignment there, which their code may rely on.
#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define CCOMMENTS_HAVE_AVX2 1
#define CCOMMENTS_HAVE_AVX512 1
#include <immintrin.h>
#endif
#elif defined(__aarch64__) && defined(__ARM_NEON) && !defined(__ARM_BIG_ENDIAN)
// The hit mask below reads the lanes in little-endian order.
#define CCOMMENTS_HAVE_NEON 1
#include <arm_neon.h>
#endif

// Code between CCOMMENTS_AVX2_BEGIN and CCOMMENTS_AVX2_END is compiled for
// AVX2 (and BMI, for tzcnt), and only that code: the rest of the program,
// including the headers included before it, runs on any x86-64.
#ifdef CCOMMENTS_HAVE_AVX2
#if defined(__clang__)
#define CCOMMENTS_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi\"))), apply_to = function)")
#define CCOMMENTS_AVX2_END _Pragma("clang attribute pop")
#else
#define CCOMMENTS_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi\")")
#define CCOMMENTS_AVX2_END _Pragma("GCC pop_options")
#endif
#endif

// The same for AVX-512BW (byte compares into masks, byte shuffles of 64
// bytes), with AVX-512F beneath it, BMI for tzcnt, and AVX-512VL, which every
// processor with BW has: clang 14 fails to compile the 256-bit code it makes
// of plain loops inlined here (count_line_feeds's) without it.
#ifdef CCOMMENTS_HAVE_AVX512
#if defined(__clang__)
#define CCOMMENTS_AVX512_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vl,bmi\"))), apply_to = function)")
#define CCOMMENTS_AVX512_END _Pragma("clang attribute pop")
#else
#define CCOMMENTS_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vl,bmi\")")
#define CCOMMENTS_AVX512_END _Pragma("GCC pop_options")
#endif
#endif

namespace ccomments {

// Returns the index of the lowest set bit of a non-zero mask.
inline unsigned lowest_bit(unsigned mask) {
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<unsigned>(__builtin_ctz(mask));
#else
    unsigned index = 0;
    while ((mask & 1U) == 0) {
        mask >>= 1U;
        ++index;
    }
    return index;
#endif
}

// Returns the index of the highest set bit of a non-zero mask.
inline unsigned highest_bit(unsigned mask) {
#if defined(__GNUC__) || defined(__clang__)
    return 31U - static_cast<unsigned>(__builtin_clz(mask));
#else
    unsigned index = 31;
    while ((mask & 0x80000000U) == 0) {
        mask <<= 1U;
        --index;
    }
    return index;
#endif
}

#ifdef CCOMMENTS_HAVE_NEON
// Returns the index of the lowest or the highest set bit of a non-zero 64-bit
// mask.
inline unsigned lowest_bit(std::uint64_t mask) { return static_cast<unsigned>(__builtin_ctzll(mask)); }
inline unsigned highest_bit(std::uint64_t mask) { return 63U - static_cast<unsigned>(__builtin_clzll(mask)); }
#endif

// Each byte value repeated across 64 bytes, the widest vector: what a search
// compares with. Defined in byte_search.cpp, out of the compiler's sight, so
// that a compare reads its row from memory as an operand; a constant it could
// see, it would build again at each search, in three instructions.
extern const std::array<std::array<char, 64>, 256> repeated_bytes;

// Whether a byte is one of Members: a table, one load per byte.
template <char... Members>
constexpr std::array<bool, 256> member_table = [] {
    std::array<bool, 256> table{};
    ((table[static_cast<unsigned char>(Members)] = true), ...);
    return table;
}();

template <char... Members>
constexpr bool is_member(char byte) {
    return member_table<Members...>[static_cast<unsigned char>(byte)];
}

// Tables for finding a set of bytes below 0x80 with a vector byte shuffle,
// which looks up each byte's low half in a 16-byte table: the members fall
// into groups whose low halves differ, and a group's table holds each member
// at its low half. A byte is in the group exactly when the lookup gives the
// byte back, so a place with no member holds a byte that none looking it up
// can be: the complement of its index, whose low half is another. A byte from
// 0x80 up gets 0 (the shuffles zero it) or, where a shuffle looks at the low
// half alone (NEON), a member below 0x80 or that complement, never itself.
// Each table is written four times, once for each 16-byte part of a 64-byte
// vector, which a shuffle looks up in apart; a narrower vector loads the
// first parts.
template <char... Members>
constexpr std::size_t shuffle_group_count = [] {
    std::array<std::size_t, 16> with_low_half{};
    std::size_t most = 0;
    for (const char member : {Members...}) {
        most = std::max(most, ++with_low_half[static_cast<unsigned char>(member) & 0x0FU]);
    }
    return most;
}();

// What a table holds at `low_half` where it has no member.
constexpr char no_member_at(std::size_t low_half) { return static_cast<char>(~low_half & 0xFFU); }

template <char... Members>
constexpr auto shuffle_tables_of = [] {
    std::array<std::array<char, 64>, shuffle_group_count<Members...>> tables{};
    for (auto& table : tables) {
        for (std::size_t i = 0; i != table.size(); ++i) {
            table[i] = no_member_at(i % 16);
        }
    }
    for (const char member : {Members...}) {
        const auto low_half = static_cast<unsigned char>(member) & 0x0FU;
        std::size_t group = 0;
        while (tables[group][low_half] != no_member_at(low_half)) {
            ++group;
        }
        for (std::size_t part = 0; part != 64; part += 16) {
            tables[group][part + low_half] = member;
        }
    }
    return tables;
}();

// For each table of shuffle_tables_of, its member when it holds only one, or
// 0: comparing with that one member takes a step, looking it up two.
template <char... Members>
constexpr auto lone_members_of = [] {
    constexpr const auto& tables = shuffle_tables_of<Members...>;
    std::array<char, tables.size()> lone{};
    for (std::size_t group = 0; group != tables.size(); ++group) {
        std::size_t held = 0;
        for (std::size_t low_half = 0; low_half != 16; ++low_half) {
            if (tables[group][low_half] != no_member_at(low_half)) {
                ++held;
                lone[group] = tables[group][low_half];
            }
        }
        if (held != 1) {
            lone[group] = 0;
        }
    }
    return lone;
}();

// The search in each instruction set: a namespace per set, each with the same
// few vector operations, and the same search steps over them
// (byte_search_steps.inc). The scanner is compiled once per namespace too.

// The table walk: the first member in [p, end), or end. A single byte is
// found with the C library's memchr, which is vectorised on most systems.
namespace portable {
template <char... Members>
const char* find_member(const char* p, const char* end) {
    if constexpr (sizeof...(Members) == 1) {
        if (p == end) {
            return end;  // memchr takes no null pointer, even for no bytes
        }
        const void* const found = std::memchr(p, Members..., static_cast<std::size_t>(end - p));
        return found != nullptr ? static_cast<const char*>(found) : end;
    } else {
        while (p != end && !is_member<Members...>(*p)) {
            ++p;
        }
        return p;
    }
}

// The table walk has no masks of hits (byte_search_steps.inc's block_mask):
// a window of no bytes.
constexpr unsigned bits_per_lane = 1;
constexpr std::size_t mask_window = 0;

// The table walk as a type, as each vector set has it (byte_search_steps.inc).
struct search {
    template <char... Members>
    static const char* find(const char* p, const char* end) {
        return find_member<Members...>(p, end);
    }
};
}  // namespace portable

#ifdef CCOMMENTS_HAVE_SSE2
namespace sse2 {
using byte_vector = __m128i;
using hit_vector = byte_vector;  // all ones in a lane that is a hit
constexpr std::size_t lanes = 16;

inline byte_vector load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline byte_vector equal(byte_vector a, byte_vector b) { return _mm_cmpeq_epi8(a, b); }
inline byte_vector either(byte_vector a, byte_vector b) { return _mm_or_si128(a, b); }

// One bit per lane, in lane order; non-zero when any lane is all ones.
constexpr unsigned bits_per_lane = 1;
inline unsigned hit_mask(byte_vector hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }
inline unsigned first_hit(byte_vector hits) { return lowest_bit(hit_mask(hits)); }
inline unsigned last_hit(byte_vector hits) { return highest_bit(hit_mask(hits)); }

// The hits of 64 bytes, 4 vectors, as 64 bits.
inline std::uint64_t packed_mask(const byte_vector (&hits)[4]) {
    std::uint64_t mask = 0;
    for (unsigned i = 0; i != 4; ++i) {
        mask |= std::uint64_t{hit_mask(hits[i])} << (i * lanes);
    }
    return mask;
}

// SSE2 has no byte shuffle: every set is compared with each member.
constexpr std::size_t fewest_looked_up = ~std::size_t{0};

#include "byte_search_steps.inc"  // NOLINT(readability-duplicate-include): once per set
}  // namespace sse2
#endif

#ifdef CCOMMENTS_HAVE_AVX2
CCOMMENTS_AVX2_BEGIN
namespace avx2 {
using byte_vector = __m256i;
using hit_vector = byte_vector;
constexpr std::size_t lanes = 32;

inline byte_vector load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline byte_vector equal(byte_vector a, byte_vector b) { return _mm256_cmpeq_epi8(a, b); }
inline byte_vector either(byte_vector a, byte_vector b) { return _mm256_or_si256(a, b); }

constexpr unsigned bits_per_lane = 1;
inline unsigned hit_mask(byte_vector hits) { return static_cast<unsigned>(_mm256_movemask_epi8(hits)); }
inline unsigned first_hit(byte_vector hits) { return static_cast<unsigned>(_tzcnt_u32(hit_mask(hits))); }

// The hits of 64 bytes, 2 vectors, as 64 bits.
inline std::uint64_t packed_mask(const byte_vector (&hits)[2]) {
    return std::uint64_t{hit_mask(hits[0])} | std::uint64_t{hit_mask(hits[1])} << lanes;
}

// Sets of two bytes or more are found by shuffles (shuffle_tables_of): two
// steps a group, where comparing with each member takes two a member.
constexpr std::size_t fewest_looked_up = 2;

// A byte shuffle within each 16-byte half: what shuffle_tables_of's tables
// are looked up with.
inline byte_vector shuffle(byte_vector table, byte_vector indices) { return _mm256_shuffle_epi8(table, indices); }

#include "byte_search_shuffles.inc"  // NOLINT(readability-duplicate-include): once per set
#include "byte_search_steps.inc"  // NOLINT(readability-duplicate-include): once per set
}  // namespace avx2
CCOMMENTS_AVX2_END
#endif

#ifdef CCOMMENTS_HAVE_AVX512
CCOMMENTS_AVX512_BEGIN
namespace avx512 {
using byte_vector = __m512i;
constexpr std::size_t lanes = 64;

// A compare gives a mask, one bit a lane, in lane order: the 64 bytes' hits
// as they stand, with no movemask and no packing.
using hit_vector = __mmask64;

inline byte_vector load(const char* p) { return _mm512_loadu_si512(p); }
inline hit_vector equal(byte_vector a, byte_vector b) { return _mm512_cmpeq_epi8_mask(a, b); }
inline hit_vector either(hit_vector a, hit_vector b) { return a | b; }

constexpr unsigned bits_per_lane = 1;
inline std::uint64_t hit_mask(hit_vector hits) { return hits; }
inline unsigned first_hit(hit_vector hits) { return static_cast<unsigned>(_tzcnt_u64(hits)); }
inline std::uint64_t packed_mask(const hit_vector (&hits)[1]) { return hits[0]; }

// As for AVX2, with each group's table in all four 16-byte parts: a lookup
// and a compare a group, where comparing takes a compare a member and an or
// to join each to the others.
constexpr std::size_t fewest_looked_up = 2;

// A byte shuffle within each 16-byte part.
inline byte_vector shuffle(byte_vector table, byte_vector indices) { return _mm512_shuffle_epi8(table, indices); }

#include "byte_search_shuffles.inc"  // NOLINT(readability-duplicate-include): once per set
#include "byte_search_steps.inc"  // NOLINT(readability-duplicate-include): once per set
}  // namespace avx512
CCOMMENTS_AVX512_END
#endif

#ifdef CCOMMENTS_HAVE_NEON
namespace neon {
using byte_vector = uint8x16_t;
using hit_vector = byte_vector;
constexpr std::size_t lanes = 16;

inline byte_vector load(const char* p) { return vld1q_u8(reinterpret_cast<const std::uint8_t*>(p)); }
inline byte_vector equal(byte_vector a, byte_vector b) { return vceqq_u8(a, b); }
inline byte_vector either(byte_vector a, byte_vector b) { return vorrq_u8(a, b); }

// NEON has no byte mask like SSE2's movemask. Narrowing each 16-bit lane by a
// shift of 4 keeps half of each byte: 4 bits per lane, in lane order, in a
// 64-bit mask that is all ones where a lane is.
constexpr unsigned bits_per_lane = 4;
inline std::uint64_t hit_mask(byte_vector hits) {
    const uint8x8_t halves = vshrn_n_u16(vreinterpretq_u16_u8(hits), 4);
    return vget_lane_u64(vreinterpret_u64_u8(halves), 0);
}
inline unsigned first_hit(byte_vector hits) { return lowest_bit(hit_mask(hits)) / 4; }
inline unsigned last_hit(byte_vector hits) { return highest_bit(hit_mask(hits)) / 4; }

// The hits of 64 bytes, 4 vectors, as 64 bits, one a byte. Each lane keeps
// the bit of its place among 8 lanes; three pairwise additions then sum
// neighbouring lanes, first across the vectors, until each byte holds the
// bits of 8 lanes in order.
inline std::uint64_t packed_mask(const byte_vector (&hits)[4]) {
    const byte_vector place_bits = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const byte_vector first = vpaddq_u8(vandq_u8(hits[0], place_bits), vandq_u8(hits[1], place_bits));
    const byte_vector second = vpaddq_u8(vandq_u8(hits[2], place_bits), vandq_u8(hits[3], place_bits));
    const byte_vector quarters = vpaddq_u8(first, second);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
}

// As for AVX2: shuffles for sets of two or more, here of each byte's low
// half, so that a byte from 0x80 up looks up a place of its low half too.
constexpr std::size_t fewest_looked_up = 2;

template <char... Members>
byte_vector looked_up_matches(byte_vector bytes) {
    static_assert(((static_cast<unsigned char>(Members) < 0x80) && ...), "a member is what its lookup gives");
    constexpr const auto& tables = shuffle_tables_of<Members...>;
    const byte_vector low_halves = vandq_u8(bytes, vdupq_n_u8(0x0F));
    byte_vector hits = equal(vqtbl1q_u8(load(tables[0].data()), low_halves), bytes);
    for (std::size_t group = 1; group != tables.size(); ++group) {
        hits = either(hits, equal(vqtbl1q_u8(load(tables[group].data()), low_halves), bytes));
    }
    return hits;
}

#include "byte_search_steps.inc"  // NOLINT(readability-duplicate-include): once per set
}  // namespace neon
#endif

// The vector form that every processor of this build runs, for finding the
// last LF below.
#if defined(CCOMMENTS_HAVE_SSE2)
namespace baseline = sse2;
#define CCOMMENTS_HAVE_VECTORS 1
#elif defined(CCOMMENTS_HAVE_NEON)
namespace baseline = neon;
#define CCOMMENTS_HAVE_VECTORS 1
#endif

// The last LF in [begin, end), which holds one; with vectors, 16 bytes a step
// from the end.
inline const char* find_last_line_feed([[maybe_unused]] const char* begin, const char* end) {
#ifdef CCOMMENTS_HAVE_VECTORS
    const baseline::byte_vector lf = baseline::load(repeated_bytes['\n'].data());
    for (; end - begin >= 16; end -= 16) {
        const baseline::byte_vector hits = baseline::equal(baseline::load(end - 16), lf);
        if (baseline::hit_mask(hits) != 0) {
            return end - 16 + baseline::last_hit(hits);
        }
    }
#endif
    do {
        --end;
    } while (*end != '\n');
    return end;
}

// The LF bytes of a range: how many, and where the last one stands.
struct line_feeds {
    std::size_t count = 0;
    const char* last = nullptr;  // null when there are none
};

// Counts the LF bytes in [p, end). With SSE2, 64 bytes a step: a match is -1
// in its lane, so subtracting the comparison counts it; the byte-wide counts
// are summed across lanes before they can overflow. Then 16 bytes a step, and
// the rest in the last 16 bytes of the range, with the bytes counted already
// masked out; a range shorter than 16 bytes a byte at a time. The last LF is
// searched for afterwards, from the end, where it usually is a line's length
// away.
inline line_feeds count_line_feeds(const char* p, const char* const end) {
    const char* const begin = p;
    line_feeds found;
#ifdef CCOMMENTS_HAVE_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    const auto matches = [lf](const char* at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), lf);
    };
    const auto add_lanes = [&found](__m128i lane_counts) {
        const __m128i sums = _mm_sad_epu8(lane_counts, _mm_setzero_si128());
        found.count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                       static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    while (end - p >= 64) {
        // Each step adds at most 4 to a lane, which holds up to 255.
        __m128i lane_counts = _mm_setzero_si128();
        for (int step = 0; step < 63 && end - p >= 64; ++step, p += 64) {
            lane_counts = _mm_sub_epi8(lane_counts, matches(p));
            lane_counts = _mm_sub_epi8(lane_counts, matches(p + 16));
            lane_counts = _mm_sub_epi8(lane_counts, matches(p + 32));
            lane_counts = _mm_sub_epi8(lane_counts, matches(p + 48));
        }
        add_lanes(lane_counts);
    }
    if (end - begin >= 16) {
        __m128i lane_counts = _mm_setzero_si128();
        for (; end - p >= 16; p += 16) {
            lane_counts = _mm_sub_epi8(lane_counts, matches(p));
        }
        // The last 16 bytes of the range, without those counted already.
        const __m128i lane_index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i uncounted =
            _mm_cmpgt_epi8(lane_index, _mm_set1_epi8(static_cast<char>(15 - (end - p))));
        lane_counts = _mm_sub_epi8(lane_counts, _mm_and_si128(matches(end - 16), uncounted));
        add_lanes(lane_counts);
        p = end;
    }
#endif
    for (; p != end; ++p) {
        found.count += *p == '\n' ? 1 : 0;
    }
    if (found.count != 0) {
        found.last = find_last_line_feed(begin, end);
    }
    return found;
}

}  // namespace ccomments
