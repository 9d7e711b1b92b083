// The language standards: the reference and the library's scanner for them
// against the table of standard cases, column by column; the library against
// the reference, in each form of the byte search, on random text built from
// the bytes that steer them, in many chunkings; the names --std takes.

#include <ccomments/ccomments.hpp>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "comment_cases.hpp"
#include "comment_records.hpp"
#include "kernel_choice.hpp"

namespace ccomments::testing {
namespace {

language_standard standard_named(const char* name) { return parse_language_standard(name).value(); }

// The bytes the program writes for these comments.
std::string written(const std::vector<comment_record>& records) {
    std::string text;
    for (const comment_record& record : records) {
        text += record.text;
        if (record.kind == comment_kind::block) {
            text += '\n';
        }
    }
    return text;
}

// The library in each form of the byte search against the reference.
::testing::AssertionResult library_matches(const std::string& bytes, const std::vector<std::size_t>& chunking,
                                           language_standard standard, bool track_lines = true) {
    const scan_result reference = standard_reference_records(bytes, standard);
    const auto expected = track_lines ? reference.records : without_lines(reference.records);
    for (const scan_kernel kernel : runnable_scan_kernels()) {
        const kernel_choice choice(kernel);
        const scan_result library = fed_records(bytes, chunking, track_lines, standard);
        if (!reference.faults.empty() || !library.faults.empty()) {
            return ::testing::AssertionFailure() << name_of(kernel) << ": pieces: " << reference.faults << library.faults;
        }
        if (library.records != expected) {
            return ::testing::AssertionFailure() << name_of(kernel) << ": reported "
                                                 << ::testing::PrintToString(library.records) << ", the reference "
                                                 << ::testing::PrintToString(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

class StandardCase : public ::testing::TestWithParam<standard_case> {};

TEST_P(StandardCase, ReferenceWritesEachColumn) {
    for (const auto& [name, output] : standard_outputs(GetParam())) {
        const scan_result reference = standard_reference_records(GetParam().input, standard_named(name.c_str()));
        EXPECT_EQ(reference.faults, "") << name;
        EXPECT_EQ(written(reference.records), output) << name;
    }
}

TEST_P(StandardCase, LibraryWritesEachColumn) {
    for (const auto& [name, output] : standard_outputs(GetParam())) {
        const scan_result library = fed_records(GetParam().input, {}, true, standard_named(name.c_str()));
        EXPECT_EQ(library.faults, "") << name;
        EXPECT_EQ(written(library.records), output) << name;
    }
}

TEST_P(StandardCase, FindCommentsWritesEachColumn) {
    for (const auto& [name, output] : standard_outputs(GetParam())) {
        std::string text;
        for (const comment& found : find_comments(GetParam().input, standard_named(name.c_str()))) {
            text.append(found.text);
            if (found.kind == comment_kind::block) {
                text += '\n';
            }
        }
        EXPECT_EQ(text, output) << name;
    }
}

// Fed a byte or a few at a time, in every split into two chunks, and after
// padding that moves each byte to every offset within a chunk.
TEST_P(StandardCase, LibraryMatchesReferenceInEveryChunking) {
    const std::string& input = GetParam().input;
    for (const auto& column : standard_outputs(GetParam())) {
        const std::string& name = column.first;
        const language_standard standard = standard_named(name.c_str());
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            ASSERT_TRUE(library_matches(input, {chunk}, standard)) << name << ", chunk " << chunk;
        }
        for (std::size_t split = 0; split <= input.size(); ++split) {
            ASSERT_TRUE(library_matches(input, {split, input.size()}, standard)) << name << ", split " << split;
        }
        for (std::size_t padding = 0; padding <= 40; ++padding) {
            const std::string padded = std::string(padding, ' ') + "\n" + input;
            ASSERT_TRUE(library_matches(padded, {7}, standard)) << name << ", padding " << padding;
            ASSERT_TRUE(library_matches(padded, {64}, standard, false)) << name << ", padding " << padding;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Standards, StandardCase, ::testing::ValuesIn(standard_cases()),
                         [](const ::testing::TestParamInfo<standard_case>& info) {
                             return std::string(info.param.name);
                         });

// The classic table is unchanged by the reference's entry for standards.
TEST(StandardReference, ClassicIsTheClassicRules) {
    for (const comment_case& each : comment_cases()) {
        EXPECT_EQ(written(standard_reference_records(each.input, language_standard::classic).records), each.output)
            << each.name;
    }
}

// Random text of the pieces that steer the standards' rules.
std::string random_source(std::mt19937_64& random, std::size_t pieces) {
    static const std::vector<std::string> alphabet = {
        "'", "\"", "\\", "/", "*", "?", "??/", "??=", "??'", "??)", "R", "u8R", "LR", "R\"x(", ")x\"", "(", ")",
        "0x1'0", "1", "e+", "p-", ".", "a", "_", " ", "\t", "\n", "\n", "\r\n", "\r", "\\\n", "\\ \n", "\\\r\n",
        "#include <", "#", "include", "<", ">", "__has_include(", std::string(1, '\0'), "\xff", "//", "/*", "*/",
        // Words and what ends them, in program text between the bytes above.
        "__has_include", "__has_include_next", "include_next", "import", "%:", "%", ":", " (", "0", "x", "$", "+", "-", "\f", "/**/", "u8", "'a'", "\"s\"",
        // Header units, "#if" lines, "#embed", universal character names.
        "import ", "export ", "\nimport <", "#if ", "#elif ", "if", "elif", "#embed <", "embed", "__has_embed(", "\\u00e9",
        "\\U0001F600", "u", "e9", "//*"};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) {
        text += alphabet[pick(random)];
    }
    return text;
}

std::vector<std::size_t> random_chunking(std::mt19937_64& random) {
    static const std::vector<std::size_t> sizes = {1, 2, 3, 5, 7, 16, 63, 64, 65, 200, 4096};
    std::uniform_int_distribution<std::size_t> pick(0, sizes.size() - 1);
    std::vector<std::size_t> chunking(1 + pick(random) % 4);
    for (std::size_t& size : chunking) {
        size = sizes[pick(random)];
    }
    return chunking;
}

const char* const random_standards[] = {"c89",   "iso9899:199409", "gnu89", "c17",   "c23",
                                        "c++98", "c++11",          "c++14", "c++20", "gnu17", "gnu++14"};

TEST(StandardLibrary, MatchesReferenceOnRandomText) {
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<std::size_t> pieces(0, 80);
    for (const char* name : random_standards) {
        for (int round = 0; round < 1500; ++round) {
            const std::string input = random_source(random, pieces(random));
            ASSERT_TRUE(library_matches(input, random_chunking(random), standard_named(name), round % 4 != 0))
                << name << ", round " << round << ": " << ::testing::PrintToString(input);
        }
    }
}

TEST(StandardLibrary, MatchesReferenceOnLongRandomText) {
    std::mt19937_64 random(18);
    for (const char* name : random_standards) {
        const std::string input = random_source(random, 40000);
        ASSERT_TRUE(library_matches(input, {}, standard_named(name))) << name;
        ASSERT_TRUE(library_matches(input, random_chunking(random), standard_named(name))) << name;
    }
}

// What waits on bytes to come can be long: a backslash and many spaces, the
// rest of an "#include <" line; fed a byte at a time, it is settled all the
// same.
TEST(StandardLibrary, LongUndecidedRunsSettle) {
    const std::string spaces(5000, ' ');
    for (const std::string& input : {"// a\\" + spaces + "\nb\n/* c */", "/\\" + spaces + "\n* c */",
                                     "#include <a" + spaces + "// b\n/* c */",
                                     "#include <a" + spaces + "// b>\n/* c */"}) {
        ASSERT_TRUE(library_matches(input, {1}, language_standard::cxx20));
        ASSERT_TRUE(library_matches(input, {100, 3}, language_standard::cxx20));
    }
}

TEST(StandardNames, TakesTheNamesAndAliasesOfTheCompilers) {
    using enum language_standard;
    const std::pair<const char*, language_standard> names[] = {
        {"classic", classic}, {"c89", c89},         {"c90", c89},         {"iso9899:1990", c89},
        {"c99", c99},         {"c9x", c99},         {"c11", c11},         {"c1x", c11},
        {"c17", c17},         {"c18", c17},         {"iso9899:2018", c17}, {"c23", c23},
        {"c2x", c23},         {"gnu2x", c23},       {"c++98", cxx98},     {"c++03", cxx98},
        {"c++11", cxx11},     {"c++0x", cxx11},     {"c++14", cxx14},     {"c++1y", cxx14},
        {"c++17", cxx17},     {"c++1z", cxx17},     {"gnu++17", cxx17},   {"c++20", cxx20},
        {"c++2a", cxx20},     {"c++23", cxx23},     {"c++2b", cxx23},     {"gnu89", gnu89},
        {"gnu90", gnu89},     {"gnu99", gnu99},     {"gnu11", gnu11},     {"gnu17", gnu17},
        {"gnu18", gnu17},     {"gnu++98", gnuxx98}, {"gnu++03", gnuxx98}, {"gnu++11", gnuxx11},
        {"gnu++14", gnuxx14}, {"gnu++2b", cxx23},     {"iso9899:199409", c94}, {"c2y", c23},
        {"gnu2y", c23},       {"c++26", cxx23},     {"c++2c", cxx23},     {"gnu++26", cxx23},
        {"gnu++2c", cxx23},
    };
    for (const auto& [name, standard] : names) {
        EXPECT_EQ(parse_language_standard(name), standard) << name;
        EXPECT_EQ(parse_language_standard(name_of(standard)), standard) << name;
    }
    for (const char* name : {"", "c++", "C++20", "c++20 ", "c21", "gnu", "c++29", "classic2"}) {
        EXPECT_EQ(parse_language_standard(name), std::nullopt) << name;
    }
}

// A GNU dialect is its ISO standard without trigraphs.
TEST(StandardNames, GnuDialectsHaveNoTrigraphs) {
    const std::string input = "// a ??/\nb\n\"??/\"/*x*/\" 1'0 /*c*/";
    const std::pair<const char*, const char*> pairs[] = {
        {"gnu89", "c89"}, {"gnu99", "c99"}, {"gnu17", "c17"}, {"gnu++98", "c++98"}, {"gnu++14", "c++14"}};
    for (const auto& [gnu, iso] : pairs) {
        const auto with_gnu = written(standard_reference_records(input, standard_named(gnu)).records);
        const auto with_iso = written(standard_reference_records(input, standard_named(iso)).records);
        EXPECT_NE(with_gnu, with_iso) << gnu;
        EXPECT_EQ(with_gnu.find("b\n"), std::string::npos) << gnu;
    }
}

}  // namespace
}  // namespace ccomments::testing
