#pragma once
// Whether a file's first line says it is C or C++ source the way editors
// read it: an Emacs mode line or a Vim modeline. -r reads the first line of
// each file whose name has no extension (the standard C++ headers, <vector>
// and the like, are named so) and takes it when this says yes.

#include <cstddef>
#include <string_view>

namespace ccomments {

// The most of a file's start read to find its first line: a mode line
// further on is not seen.
inline constexpr std::size_t first_line_limit = 512;

// True when the first line of `start` (the bytes up to the first newline)
// holds
//  - an Emacs mode line naming the mode c, c++ or objc, in any case:
//    "-*- C++ -*-", or "-*- mode: c; tab-width: 8 -*-" (a "mode" variable
//    among others);
//  - or a Vim modeline setting ft or filetype to c, cpp, objc or objcpp:
//    "vim: ft=cpp", "vi: set filetype=c:", "/* vim: set ts=4 ft=c : */",
//    its marker (vi:, vim:, "Vim: set", a version's vim600: or vim<600:,
//    or ex: after other text) at the line's start or after a space or a
//    tab, as Vim has it.
bool declares_c_or_cpp(std::string_view start);

}  // namespace ccomments
