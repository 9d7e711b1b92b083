// ccomments_kernel FORM: the program with the given form of the block scanner
// (portable, sse2, avx2, neon) whatever the processor would choose, so that
// bench/run.sh can measure each form the processor runs. A benchmark tool
// only: the program itself always runs the fastest form.

#include <cstdio>
#include <string_view>

#include "library/scan_kernel.hpp"
#include "program/extract.hpp"
#include "program/filter.hpp"

int main(int argc, char** argv) {
    if (argc == 2) {
        for (const ccomments::scan_kernel kernel : ccomments::runnable_scan_kernels()) {
            if (ccomments::name_of(kernel) == std::string_view(argv[1])) {
                ccomments::use_scan_kernel(kernel);
                return ccomments::run_filter(ccomments::extract_comments);
            }
        }
    }
    std::fputs("usage: ccomments_kernel FORM < input, where FORM is one this processor runs\n", stderr);
    return 2;
}
