// Which files the program reads (see file_selection.hpp).
//
// --include and --exclude decide as gnulib's exclude module decides for
// grep: the last option whose glob matches says include or exclude; when
// none matches, the file is taken if the first option is an --exclude. A
// file the walk met is matched by its name in its folder; a name given is
// matched whole and from after each of its slashes (grep's unanchored
// match), so that --exclude='*.c' leaves "src/a.c" and --exclude-dir=src
// leaves "./src". fnmatch without flags: "*" matches a leading "." and "/".
// The library's name_matches is fnmatch, or its rules on Windows, where a
// name given is matched after each "\\" too, as after each "/".

#include "file_selection.hpp"

#include <ccomments/file_names.hpp>

#include <algorithm>
#include <string_view>

namespace ccomments {

namespace {

#ifdef _WIN32
bool is_separator(char byte) { return byte == '/' || byte == '\\'; }
#else
bool is_separator(char byte) { return byte == '/'; }
#endif

// `glob` matches `name`, or, unless anchored, what follows a slash in it
// (not a slash itself), as gnulib's exclude_fnmatch tries.
bool pattern_matches(const char* glob, const char* name, bool anchored) {
    if (name_matches(glob, name)) {
        return true;
    }
    if (anchored) {
        return false;
    }
    for (const char* at = name; *at != '\0'; ++at) {
        if (is_separator(*at) && !is_separator(at[1]) && name_matches(glob, at + 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace

file_selection::file_selection(std::span<const name_pattern> files, std::span<const std::string> folders)
    : files_(files),
      folders_(folders),
      any_include_(std::any_of(files.begin(), files.end(), [](const name_pattern& pattern) { return pattern.include; })) {}

file_selection::match file_selection::file_match(const char* name, bool anchored) const {
    // The last pattern that matches decides. Reverse iterators, not
    // std::views::reverse, which clang 14 cannot read in libstdc++ 12.
    const auto last = std::find_if(files_.rbegin(), files_.rend(), [&](const name_pattern& pattern) {
        return pattern_matches(pattern.glob, name, anchored);
    });
    if (last == files_.rend()) {
        return match::none;
    }
    return last->include ? match::included : match::excluded;
}

file_selection::verdict file_selection::walked_file(const char* name) const {
    switch (file_match(name, true)) {
    case match::included: return verdict::take;
    case match::excluded: return verdict::leave;
    case match::none: break;
    }
    if (any_include_) {
        return files_.front().include ? verdict::leave : verdict::take;
    }
    if (is_source_name(name)) {
        return verdict::take;
    }
    // No extension: a mode line may say. (A name starting with "." is
    // hidden, and never met.)
    return std::string_view(name).find('.') == std::string_view::npos ? verdict::read_first_line : verdict::leave;
}

bool file_selection::walks_folder(const char* name) const {
    return std::none_of(folders_.begin(), folders_.end(),
                        [&](const std::string& glob) { return pattern_matches(glob.c_str(), name, true); });
}

bool file_selection::takes_named(const char* name, bool is_folder) const {
    if (is_folder) {
        return std::none_of(folders_.begin(), folders_.end(),
                            [&](const std::string& glob) { return pattern_matches(glob.c_str(), name, false); });
    }
    switch (file_match(name, false)) {
    case match::included: return true;
    case match::excluded: return false;
    case match::none: break;
    }
    return files_.empty() || !files_.front().include;
}

}  // namespace ccomments
