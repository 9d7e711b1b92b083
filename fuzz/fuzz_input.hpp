#pragma once
// How the fuzz targets read their input: a few leading bytes choose how the
// rest is split into reads, so that the fuzzer explores read boundaries as
// well as bytes.
//
//   byte 0, bits 0-1:  n, the number of read-size bytes that follow (0 to 3);
//   byte 0, bits 2-7:  the size of the caller's read buffer, 2 to 65 bytes;
//   bytes 1 to n:      read sizes, taken in turn: 1 to 255, or 0xff for as
//                      much as each read asks for;
//   the rest:          the raw input.
// No read sizes at all is one read of everything. Inputs too short for their
// header are read as if the header were zero.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ccomments::fuzzing {

struct fuzz_input {
    std::vector<std::size_t> chunk_sizes;
    std::size_t buffer_size = 2;
    std::string data;
};

inline fuzz_input parse_fuzz_input(const std::uint8_t* bytes, std::size_t size) {
    fuzz_input input;
    if (size == 0) {
        return input;
    }
    const std::size_t count = bytes[0] & 3U;
    input.buffer_size = 2 + (bytes[0] >> 2U);
    std::size_t next = 1;
    for (; next <= count && next < size; ++next) {
        input.chunk_sizes.push_back(bytes[next] == 0xff ? std::numeric_limits<std::size_t>::max() : bytes[next] + 1U);
    }
    input.data.assign(reinterpret_cast<const char*>(bytes) + next, size - next);
    return input;
}

}  // namespace ccomments::fuzzing
