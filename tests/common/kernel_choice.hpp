#pragma once
// Choosing the form of the block scanner that new scanners use (the table
// walk, SSE2, AVX2, AVX-512BW, NEON), so that tests and fuzz targets check each form the
// processor runs, whichever the library would choose.

#include "library/scan_kernel.hpp"

namespace ccomments::testing {

// New scanners use `kernel` while this lives.
class kernel_choice {
public:
    explicit kernel_choice(scan_kernel kernel) : before_(current_scan_kernel()) { use_scan_kernel(kernel); }
    kernel_choice(const kernel_choice&) = delete;
    kernel_choice& operator=(const kernel_choice&) = delete;
    ~kernel_choice() { use_scan_kernel(before_); }

private:
    scan_kernel before_;
};

}  // namespace ccomments::testing
