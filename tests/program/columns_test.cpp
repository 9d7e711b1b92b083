// Display widths against glibc's wcwidth in the C.UTF-8 locale, which the
// table was made from and which terminals on Linux follow: every code point,
// so that an edit of the table or of its lookup shows.

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

#include "program/columns.hpp"

namespace ccomments::testing {
namespace {

TEST(DisplayWidth, IsGlibcsForEveryCodePoint) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no C.UTF-8 locale here";
    }
    int differences = 0;
    for (char32_t code = 1; code < 0x110000 && differences < 10; ++code) {
        const int glibc = wcwidth(static_cast<wchar_t>(code));
        const int expected = glibc < 0 ? 1 : glibc;  // what has no width is one cell of its escape
        if (display_width(code) != expected) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(code) << ": " << display_width(code)
                          << ", glibc " << glibc;
            ++differences;
        }
    }
    EXPECT_NE(std::setlocale(LC_CTYPE, previous.c_str()), nullptr);
}

}  // namespace
}  // namespace ccomments::testing
