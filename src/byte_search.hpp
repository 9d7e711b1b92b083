#pragma once
// Finding the next byte that matters, in bulk.
//
// The scanner spends nearly all its time looking for one of two to four byte
// values in a long run of bytes that need no action. `byte_set` answers "where
// is the first byte from this set?" with SSE2 (present on every x86-64, and on
// x86 when the compiler may use it) or with NEON (on every 64-bit ARM): 16
// bytes first, since most matches are near, then 64 per step, then 16 for the
// rest. Everywhere else, and in a build with CCOMMENTS_PORTABLE, it walks one
// byte per step through a 256-entry table. The choice is made at compile time.
//
// performance-critical; please benchmark (bench/scanner_benchmark.cpp).

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(CCOMMENTS_PORTABLE)
// No vector code: the table walk alone.
#elif defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define CCOMMENTS_HAVE_SSE2 1
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON) && !defined(__ARM_BIG_ENDIAN)
// The hit mask below reads the lanes in little-endian order.
#define CCOMMENTS_HAVE_NEON 1
#include <arm_neon.h>

#include <initializer_list>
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

// Returns the index of the lowest set bit of a 64-bit mask given as two halves,
// not both zero.
inline unsigned lowest_bit(unsigned low, unsigned high) { return low != 0 ? lowest_bit(low) : 32 + lowest_bit(high); }

#ifdef CCOMMENTS_HAVE_NEON
// Returns the index of the lowest or the highest set bit of a non-zero 64-bit
// mask.
inline unsigned lowest_bit(std::uint64_t mask) { return static_cast<unsigned>(__builtin_ctzll(mask)); }
inline unsigned highest_bit(std::uint64_t mask) { return 63U - static_cast<unsigned>(__builtin_clzll(mask)); }
#endif

#if defined(CCOMMENTS_HAVE_SSE2) || defined(CCOMMENTS_HAVE_NEON)
#define CCOMMENTS_HAVE_VECTORS 1
#endif

#ifdef CCOMMENTS_HAVE_SSE2
// The few vector operations the search needs, so that its steps are written
// once for both instruction sets.
using byte_vector = __m128i;

inline byte_vector splat(char byte) { return _mm_set1_epi8(byte); }
inline byte_vector load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline byte_vector equal(byte_vector a, byte_vector b) { return _mm_cmpeq_epi8(a, b); }
inline byte_vector either(byte_vector a, byte_vector b) { return _mm_or_si128(a, b); }

// One bit per lane, in lane order; non-zero when any lane is all ones.
inline unsigned hit_mask(byte_vector hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }

// The first and the last all-ones lane of a vector that has one.
inline unsigned first_hit(byte_vector hits) { return lowest_bit(hit_mask(hits)); }
inline unsigned last_hit(byte_vector hits) { return highest_bit(hit_mask(hits)); }

// The first all-ones lane of four vectors, 64 lanes, that have one.
inline unsigned first_hit(byte_vector hits0, byte_vector hits1, byte_vector hits2, byte_vector hits3) {
    return lowest_bit(hit_mask(hits0) | hit_mask(hits1) << 16U, hit_mask(hits2) | hit_mask(hits3) << 16U);
}
#elif defined(CCOMMENTS_HAVE_NEON)
using byte_vector = uint8x16_t;

inline byte_vector splat(char byte) { return vdupq_n_u8(static_cast<std::uint8_t>(byte)); }
inline byte_vector load(const char* p) { return vld1q_u8(reinterpret_cast<const std::uint8_t*>(p)); }
inline byte_vector equal(byte_vector a, byte_vector b) { return vceqq_u8(a, b); }
inline byte_vector either(byte_vector a, byte_vector b) { return vorrq_u8(a, b); }

// NEON has no byte mask like SSE2's movemask. Narrowing each 16-bit lane by a
// shift of 4 keeps half of each byte: 4 bits per lane, in lane order, in a
// 64-bit mask that is all ones where a lane is.
inline std::uint64_t hit_mask(byte_vector hits) {
    const uint8x8_t halves = vshrn_n_u16(vreinterpretq_u16_u8(hits), 4);
    return vget_lane_u64(vreinterpret_u64_u8(halves), 0);
}

inline unsigned first_hit(byte_vector hits) { return lowest_bit(hit_mask(hits)) / 4; }
inline unsigned last_hit(byte_vector hits) { return highest_bit(hit_mask(hits)) / 4; }

inline unsigned first_hit(byte_vector hits0, byte_vector hits1, byte_vector hits2, byte_vector hits3) {
    unsigned offset = 0;
    for (const byte_vector hits : {hits0, hits1, hits2}) {
        if (hit_mask(hits) != 0) {
            return offset + first_hit(hits);
        }
        offset += 16;
    }
    return offset + first_hit(hits3);
}
#endif

template <std::size_t Size>
class byte_set {
public:
    template <typename... Members>
    explicit byte_set(Members... members) {
        const std::array<char, Size> bytes{members...};
        for (std::size_t i = 0; i < Size; ++i) {
            table_[static_cast<unsigned char>(bytes[i])] = true;
#ifdef CCOMMENTS_HAVE_VECTORS
            vectors_[i] = splat(bytes[i]);
#endif
        }
    }

    [[nodiscard]] bool contains(char byte) const { return table_[static_cast<unsigned char>(byte)]; }

    // The first position in [p, end) that holds a member, or end.
    [[nodiscard]] const char* find(const char* p, const char* end) const {
#ifdef CCOMMENTS_HAVE_VECTORS
        // Most matches are near: look at 16 bytes before taking 64 at a time.
        if (end - p >= 16) {
            const byte_vector hits = matches(p);
            if (hit_mask(hits) != 0) {
                return p + first_hit(hits);
            }
            p += 16;
        }
        while (end - p >= 64) {
            const byte_vector hits0 = matches(p);
            const byte_vector hits1 = matches(p + 16);
            const byte_vector hits2 = matches(p + 32);
            const byte_vector hits3 = matches(p + 48);
            if (hit_mask(either(either(hits0, hits1), either(hits2, hits3))) != 0) {
                return p + first_hit(hits0, hits1, hits2, hits3);
            }
            p += 64;
        }
        for (; end - p >= 16; p += 16) {
            const byte_vector hits = matches(p);
            if (hit_mask(hits) != 0) {
                return p + first_hit(hits);
            }
        }
#endif
        while (p != end && !contains(*p)) {
            ++p;
        }
        return p;
    }

private:
#ifdef CCOMMENTS_HAVE_VECTORS
    // All ones in each lane that holds a member.
    byte_vector matches(const char* p) const {
        const byte_vector bytes = load(p);
        byte_vector hits = equal(bytes, vectors_[0]);
        for (std::size_t i = 1; i < Size; ++i) {
            hits = either(hits, equal(bytes, vectors_[i]));
        }
        return hits;
    }

    // A plain array: a vector type as a template argument loses its attributes.
    byte_vector vectors_[Size]{};
#endif
    std::array<bool, 256> table_{};
};

template <typename... Members>
byte_set(Members...) -> byte_set<sizeof...(Members)>;

// The last LF in [begin, end), which holds one; with vectors, 16 bytes a step
// from the end.
inline const char* find_last_line_feed([[maybe_unused]] const char* begin, const char* end) {
#ifdef CCOMMENTS_HAVE_VECTORS
    const byte_vector lf = splat('\n');
    for (; end - begin >= 16; end -= 16) {
        const byte_vector hits = equal(load(end - 16), lf);
        if (hit_mask(hits) != 0) {
            return end - 16 + last_hit(hits);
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
