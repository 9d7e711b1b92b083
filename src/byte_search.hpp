#pragma once
// Finding the next byte that matters, in bulk.
//
// The scanner spends nearly all its time looking for one of two to four byte
// values in a long run of bytes that need no action. `byte_set` answers "where
// is the first byte from this set?" sixteen bytes per step with SSE2 (present on
// every x86-64, and on x86 when the compiler is told it may use it), and one
// byte per step through a 256-entry table everywhere else.
//
// performance-critical; please benchmark (bench/scanner_benchmark.cpp).

#include <array>
#include <cstddef>
#include <initializer_list>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define CCOMMENTS_HAVE_SSE2 1
#include <emmintrin.h>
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

class byte_set {
public:
    // Up to four distinct byte values.
    byte_set(std::initializer_list<char> members) {
        std::size_t slot = 0;
        for (const char member : members) {
            table_[static_cast<unsigned char>(member)] = true;
#ifdef CCOMMENTS_HAVE_SSE2
            vectors_[slot] = _mm_set1_epi8(member);
#endif
            ++slot;
        }
#ifdef CCOMMENTS_HAVE_SSE2
        // Repeating the first member keeps the vector loop branch-free.
        for (; slot < max_members; ++slot) {
            vectors_[slot] = vectors_[0];
        }
#endif
    }

    bool contains(char byte) const { return table_[static_cast<unsigned char>(byte)]; }

    // The first position in [p, end) that holds a member, or end.
    const char* find(const char* p, const char* end) const {
#ifdef CCOMMENTS_HAVE_SSE2
        for (; end - p >= 16; p += 16) {
            const unsigned mask = match_mask(p);
            if (mask != 0) {
                return p + lowest_bit(mask);
            }
        }
#endif
        while (p != end && !contains(*p)) {
            ++p;
        }
        return p;
    }

private:
    static constexpr std::size_t max_members = 4;

#ifdef CCOMMENTS_HAVE_SSE2
    unsigned match_mask(const char* p) const {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, vectors_[0]), _mm_cmpeq_epi8(bytes, vectors_[1])),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, vectors_[2]), _mm_cmpeq_epi8(bytes, vectors_[3])));
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }

    // A plain array: a vector type as a template argument loses its attributes.
    __m128i vectors_[max_members]{};  // NOLINT(*-avoid-c-arrays)
#endif
    std::array<bool, 256> table_{};
};

}  // namespace ccomments
