#pragma once
// The forms of the block scanner: one per instruction set that this build
// compiles. A scanner uses the fastest form the processor runs, chosen once;
// the tests, benchmarks and fuzz targets choose each form in turn, so that
// every form is checked whatever the machine would choose.

#include <cstdint>
#include <string_view>
#include <vector>

namespace ccomments {

enum class scan_kernel : std::uint8_t {
    portable,  // the table walk, one byte per step
    sse2,
    avx2,
    neon,
    avx512,  // AVX-512BW
};

// The forms this build has that this processor runs, the fastest last.
std::vector<scan_kernel> runnable_scan_kernels();

// Makes scanners created from now on use `kernel`, which must be runnable.
void use_scan_kernel(scan_kernel kernel);

// The form scanners created now use.
scan_kernel current_scan_kernel();

std::string_view name_of(scan_kernel kernel);

}  // namespace ccomments
