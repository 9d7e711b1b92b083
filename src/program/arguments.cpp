// The program's arguments in UTF-8: argv on POSIX systems, the UTF-16
// command line converted on Windows (see arguments.hpp).

#include "arguments.hpp"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#endif

namespace ccomments {

#ifdef _WIN32

namespace {

std::string to_utf8(const wchar_t* text) {
    const int length = static_cast<int>(std::wcslen(text));
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
    return result;
}

}  // namespace

// The C runtime's own reader of the command line (msvcrt.dll), in UTF-16,
// asked to expand wildcards; its headers do not declare it.
struct startup_info {
    int new_mode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expand_wildcards,
                              startup_info* startup);

program_arguments::program_arguments(int argc, char** argv) : count_(argc), values_(argv) {
    int wide_count = 0;
    wchar_t** wide_values = nullptr;
    wchar_t** environment = nullptr;
    startup_info startup{};
    if (__wgetmainargs(&wide_count, &wide_values, &environment, 1, &startup) != 0 || wide_values == nullptr) {
        return;  // keep the C runtime's argv
    }
    for (int i = 0; i < wide_count; ++i) {
        converted_.push_back(to_utf8(wide_values[i]));
    }
    for (std::string& argument : converted_) {
        pointers_.push_back(argument.data());
    }
    pointers_.push_back(nullptr);
    count_ = wide_count;
    values_ = pointers_.data();
}

#else

program_arguments::program_arguments(int argc, char** argv) : count_(argc), values_(argv) {}

#endif

}  // namespace ccomments
