// The names of the language standards, as GCC's and Clang's -std= take them.

#include <array>
#include <ccomments/ccomments.hpp>
#include <utility>

namespace ccomments {

namespace {

using enum language_standard;

// Every name taken, the usual one of each standard first.
constexpr auto names = std::to_array<std::pair<std::string_view, language_standard>>({
    {"classic", classic},
    {"c89", c89},           {"c90", c89},         {"iso9899:1990", c89},
    {"iso9899:199409", c94},
    {"c99", c99},           {"c9x", c99},         {"iso9899:1999", c99},  {"iso9899:199x", c99},
    {"c11", c11},           {"c1x", c11},         {"iso9899:2011", c11},
    {"c17", c17},           {"c18", c17},         {"iso9899:2017", c17},  {"iso9899:2018", c17},
    {"c23", c23},           {"c2x", c23},
    // The standards to come, with the latest rules known here.
    {"c2y", c23},           {"gnu2y", c23},
    {"c++98", cxx98},       {"c++03", cxx98},
    {"c++11", cxx11},       {"c++0x", cxx11},
    {"c++14", cxx14},       {"c++1y", cxx14},
    {"c++17", cxx17},       {"c++1z", cxx17},
    {"c++20", cxx20},       {"c++2a", cxx20},
    {"c++23", cxx23},       {"c++2b", cxx23},
    {"gnu89", gnu89},       {"gnu90", gnu89},
    {"gnu99", gnu99},       {"gnu9x", gnu99},
    {"gnu11", gnu11},       {"gnu1x", gnu11},
    {"gnu17", gnu17},       {"gnu18", gnu17},
    {"gnu23", c23},         {"gnu2x", c23},
    {"gnu++98", gnuxx98},   {"gnu++03", gnuxx98},
    {"gnu++11", gnuxx11},   {"gnu++0x", gnuxx11},
    {"gnu++14", gnuxx14},   {"gnu++1y", gnuxx14},
    {"gnu++17", cxx17},     {"gnu++1z", cxx17},
    {"gnu++20", cxx20},     {"gnu++2a", cxx20},
    {"gnu++23", cxx23},     {"gnu++2b", cxx23},
    {"c++26", cxx23},       {"c++2c", cxx23},     {"gnu++26", cxx23},     {"gnu++2c", cxx23},
});

}  // namespace

// Compares the whole name exactly, case included, so "C17" and an empty name both give nullopt,
// which the Python binding's options_for turns into a ValueError. Different names can give one
// value: "gnu++17" yields cxx17, just as "c++17" does, so the caller can't tell afterwards which
// was asked for.
std::optional<language_standard> parse_language_standard(std::string_view name) {
    for (const auto& [known, standard] : names) {
        if (known == name) {
            return standard;
        }
    }
    return std::nullopt;
}

// The inverse of parse_language_standard, but not an exact one: "gnu2x" parses to c23, and c23
// comes back as "c23". The view returned points at a string literal, so it never dangles.
std::string_view name_of(language_standard standard) {
    for (const auto& [known, named] : names) {
        // Several rows can hold the same standard and the first one wins, so an alias placed above
        // "c17" would change the name reported for c17.
        if (named == standard) {
            return known;
        }
    }
    // Reached only by a value that has no row in the table; parse_language_standard does not take
    // this word back.
    return "unknown";
}

}  // namespace ccomments
