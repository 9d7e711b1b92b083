// Which files are C or C++ source by their names (see
// include/ccomments/file_names.hpp); their first lines are read in
// mode_line.cpp.

#include <ccomments/file_names.hpp>

#include <algorithm>
#include <array>

#ifdef _WIN32
#include "glob_match.hpp"
#else
#include <fnmatch.h>
#endif

namespace ccomments {

bool is_source_name(std::string_view name) {
    static constexpr std::array<std::string_view, 27> extensions = {
        ".c",   ".h",   ".cc",  ".cpp", ".cxx", ".c++", ".hh",   ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tcc", ".inc",
        ".cu",  ".cuh", ".m",   ".mm",  ".ixx", ".cppm", ".ccm", ".cxxm", ".c++m", ".mpp", ".tpp", ".txx", ".ino"};
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 &&
           std::find(extensions.begin(), extensions.end(), name.substr(dot)) != extensions.end();
}

#ifdef _WIN32
bool name_matches(const char* glob, const char* name) { return glob_matches(glob, name); }
#else
bool name_matches(const char* glob, const char* name) { return fnmatch(glob, name, 0) == 0; }
#endif

}  // namespace ccomments
