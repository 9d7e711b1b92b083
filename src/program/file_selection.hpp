#pragma once
// Which files the program reads: under a folder -r walks,
// the C and C++ sources by their names and, for a name with no extension, by
// an editor's mode line on the first line; --include, --exclude and
// --exclude-dir as GNU grep has them, globs matched as fnmatch does, for the
// files and folders of the walk and for the names given (operands and
// listed names), which are otherwise read whatever they are called.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "command_line.hpp"

namespace ccomments {

class file_selection {
public:
    // What to do with a file the walk met.
    enum class verdict : std::uint8_t { take, leave, read_first_line };

    file_selection(std::span<const name_pattern> files, std::span<const std::string> folders);

    // A file the walk met, by its name in its folder: taken when the last
    // --include or --exclude that matches it is an --include; when none
    // matches, by its extension (or first line) when there is no --include,
    // else taken only if the first of them is an --exclude, as grep has it.
    [[nodiscard]] verdict walked_file(const char* name) const;
    // A folder the walk met, by its name in its folder.
    [[nodiscard]] bool walks_folder(const char* name) const;
    // A FILE operand or a listed name, as given: a folder unless an
    // --exclude-dir matches, a file unless --include and --exclude leave it,
    // a glob matching the whole name or what follows any of its slashes.
    [[nodiscard]] bool takes_named(const char* name, bool is_folder) const;

private:
    enum class match : std::uint8_t { included, excluded, none };
    [[nodiscard]] match file_match(const char* name, bool anchored) const;

    std::span<const name_pattern> files_;
    std::span<const std::string> folders_;
    bool any_include_ = false;
};

}  // namespace ccomments
