#pragma once
// Glob matching for --include, --exclude and --exclude-dir where the C
// library has no fnmatch (MinGW-w64): the rules of fnmatch with no flags in
// the C locale, as glibc applies them, byte by byte. POSIX builds call
// fnmatch itself; the tests hold the two to the same answers.

#include <string_view>

namespace ccomments {

// True when `name` matches `glob`: "*" any bytes ("/" and a leading "."
// among them), "?" any one byte, "[...]" one byte of a set ("[!...]" or
// "[^...]" one outside it) with ranges, "[:alpha:]" and the other classes,
// "[=c=]" and "[.c.]"; "\" takes the next byte as it is. A "[" with no "]"
// to close it is itself; a set naming an unknown class, or a trailing "\",
// matches nothing.
bool glob_matches(std::string_view glob, std::string_view name);

}  // namespace ccomments
