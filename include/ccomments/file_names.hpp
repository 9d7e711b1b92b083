#pragma once
// Which files are C or C++ source: the choices the program's -r makes about
// each file it meets, for whatever walks a tree of its own (the Python
// module's source_files does): a name by its extension, a name with none by
// an editor's mode line on its first line, and the globs of --include,
// --exclude and --exclude-dir.
//
//     if (ccomments::is_source_name(name)) take(path);
//     else if (name.find('.') == std::string_view::npos &&
//              ccomments::declares_c_or_cpp(first_bytes(path, ccomments::first_line_limit)))
//         take(path);

#include <cstddef>
#include <string_view>

namespace ccomments {

// True when `name`, a file's name without its folder, ends in a C or C++
// extension after something else: .c .h .cc .cpp .cxx .c++ .hh .hpp .hxx
// .h++ .inl .ipp .tcc .inc .cu .cuh .m .mm .ixx .cppm .ccm .cxxm .c++m .mpp
// .tpp .txx .ino, in that case only (".c" alone, or "a.C", is not one).
bool is_source_name(std::string_view name);

// The most of a file's start that -r reads to find its first line: a mode
// line further on is not seen.
inline constexpr std::size_t first_line_limit = 512;

// True when the first line of `start` (the bytes up to the first newline;
// give it a file's first first_line_limit bytes, or fewer) holds
//  - an Emacs mode line naming the mode c, c++ or objc, in any case:
//    "-*- C++ -*-", or "-*- mode: c; tab-width: 8 -*-" (a "mode" variable
//    among others);
//  - or a Vim modeline setting ft or filetype to c, cpp, objc or objcpp:
//    "vim: ft=cpp", "vi: set filetype=c:", "/* vim: set ts=4 ft=c : */",
//    its marker (vi:, vim:, "Vim: set", a version's vim600: or vim<600:,
//    or ex: after other text) at the line's start or after a space or a
//    tab, as Vim has it.
// -r asks this of a file whose name has no "." at all (the standard C++
// headers, <vector> and the like, are named so).
bool declares_c_or_cpp(std::string_view start);

// True when `name` matches the glob `glob`, both ended by a NUL byte, as
// fnmatch with no flags has it in the C locale: "*" any bytes ("/" and a
// leading "." among them), "?" any one byte, "[...]" one byte of a set,
// "\" the next byte as it is. The C library's fnmatch where there is one,
// the same rules written out on Windows.
bool name_matches(const char* glob, const char* name);

}  // namespace ccomments
