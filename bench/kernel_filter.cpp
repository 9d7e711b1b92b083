// ccomments_kernel FORM [STANDARD]: the program with the given form of the
// scanners (portable, sse2, avx2, avx512, neon) whatever the processor would
// choose, by the classic rules or by a language standard's (c17, c++20, ...), so that
// bench/run.sh can measure each form the processor runs. A benchmark tool
// only: the program itself always runs the fastest form.

#include <cstdio>
#include <optional>
#include <string_view>

#include "library/scan_kernel.hpp"
#include "program/extract.hpp"
#include "program/filter.hpp"

int main(int argc, char** argv) {
    const std::optional<ccomments::language_standard> standard =
        argc == 3 ? ccomments::parse_language_standard(argv[2]) : ccomments::language_standard::classic;
    if ((argc == 2 || argc == 3) && standard.has_value()) {
        for (const ccomments::scan_kernel kernel : ccomments::runnable_scan_kernels()) {
            if (ccomments::name_of(kernel) == std::string_view(argv[1])) {
                ccomments::use_scan_kernel(kernel);
                if (*standard == ccomments::language_standard::classic) {
                    return ccomments::run_filter(ccomments::extract_comments);
                }
                return ccomments::run_filter([&standard](ccomments::text_input& input, ccomments::text_output& output) {
                    ccomments::extract_standard_comments(input, output, *standard);
                });
            }
        }
    }
    std::fputs("usage: ccomments_kernel FORM [STANDARD] < input, where FORM is one this processor runs\n", stderr);
    return 2;
}
