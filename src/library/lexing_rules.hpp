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
    // but C89 (they came with its 1994 amendment).
    bool digraphs = true;
};

constexpr lexing_rules rules_of(language_standard standard) {
    using enum language_standard;
    lexing_rules rules;
    switch (standard) {
    case c89: case c99: case c11: case c17: case cxx98: case cxx11: case cxx14:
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
    rules.digraphs = standard != c89 && standard != gnu89;
    return rules;
}

}  // namespace ccomments
