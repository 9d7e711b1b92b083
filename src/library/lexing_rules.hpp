#pragma once
// What a language standard changes in the lexing of comments: the features
// the standard scanners (standard_scanner.inc and the reference's) switch on
// and off by it.

#include <ccomments/ccomments.hpp>

namespace ccomments {

struct lexing_rules {
    bool trigraphs = false;
    bool digit_separators = false;  // "'" inside a number
    bool raw_strings = false;
    // "p+" and "p-" continue every number, not only a hexadecimal one: C99
    // hexadecimal floating constants.
    bool any_number_takes_binary_exponent_sign = false;
    // "%:" for "#", so that "%:include" begins a directive: every standard
    // but C89 (they came with its 1994 amendment; gnu89 has them).
    bool digraphs = true;
    // "//" opens a line comment even before a "*". C89 and C94 have no line
    // comments: there "//*" is a "/" and then a block comment. Any other "//"
    // is a line comment all the same, as in clang's lexer (and GCC's, outside
    // directives): it could be nothing else in a program. As in clang's
    // lexer, the first line comment of an input turns line comments on for
    // the rest of it (the scanners' own copy of the rules).
    bool line_comments = true;
    // A line's first "import" (or "export import") holds a header name:
    // C++20's header units, "import <a.h>;".
    bool header_units = false;
    // "#embed" and "__has_embed(" hold header names: C23.
    bool embed = false;
};

constexpr lexing_rules rules_of(language_standard standard) {
    using enum language_standard;
    lexing_rules rules;
    switch (standard) {
    case c89: case c94: case c99: case c11: case c17: case cxx98: case cxx11: case cxx14:
        rules.trigraphs = true;
        break;
    default:
        break;
    }
    switch (standard) {
    case c23: case cxx14: case cxx17: case cxx20: case cxx23: case gnuxx14:
        rules.digit_separators = true;
        break;
    default:
        break;
    }
    switch (standard) {
    case cxx11: case cxx14: case cxx17: case cxx20: case cxx23: case gnuxx11: case gnuxx14:
        rules.raw_strings = true;
        break;
    default:
        break;
    }
    switch (standard) {
    case c99: case c11: case c17: case c23: case gnu99: case gnu11: case gnu17:
        rules.any_number_takes_binary_exponent_sign = true;
        break;
    default:
        break;
    }
    rules.digraphs = standard != c89;
    rules.line_comments = standard != c89 && standard != c94;
    rules.header_units = standard == cxx20 || standard == cxx23;
    rules.embed = standard == c23;
    return rules;
}

}  // namespace ccomments
