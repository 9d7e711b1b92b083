// dump_cases: writes the table of cases (tests/common/comment_cases.hpp) to
// standard output for the Python module's tests, so that they check the
// module against the very table the C++ tests use. Each case is four
// netstrings ("LENGTH:BYTES,"): its name, input, the program's output and
// the positions, so any byte, NUL included, passes unchanged.

#include <cstdio>
#include <string_view>

#include "comment_cases.hpp"

namespace {

void write_netstring(std::string_view bytes) {
    std::printf("%zu:", bytes.size());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::putchar(',');
}

}  // namespace

int main() {
    for (const ccomments::testing::comment_case& test_case : ccomments::testing::comment_cases()) {
        write_netstring(test_case.name);
        write_netstring(test_case.input);
        write_netstring(test_case.output);
        write_netstring(test_case.positions);
    }
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
