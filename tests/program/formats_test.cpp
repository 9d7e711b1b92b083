// The program's output formats in process, over inputs delivered in chunks
// of every small size: what a pipe that gives a few bytes at a time makes
// the program see. The process tests check each format's bytes on whole
// files; here no format may depend on where the reads fall.

#include <gtest/gtest.h>

#include <ccomments/ccomments.hpp>

#include <string>
#include <vector>

#include "comment_cases.hpp"
#include "memory_io.hpp"
#include "program/formats.hpp"

namespace ccomments::testing {
namespace {

std::string run_format(const settings& chosen, const std::string& input, const std::vector<std::size_t>& chunks) {
    return scan(
        [&chosen](text_input& in, text_output& out) {
            const std::unique_ptr<input_format> format = make_format(chosen, out);
            format->scan(in, "a.c");
            format->scan(in, "again.c");  // at the end of input: nothing, from a fresh start
        },
        input, chunks);
}

// The input with every byte of every comment but its line ends (LF, and a CR
// before an LF) made a space, worked out from the comments the library's
// scanner finds in the whole input.
std::string stripped(const std::string& input, language_standard standard = language_standard::classic) {
    struct blanker final : comment_handler {
        std::string text;
        std::size_t at = 0;
        void on_piece(const comment_piece& piece) override {
            if (piece.first) {
                at = static_cast<std::size_t>(piece.start.offset);
            }
            for (std::size_t end = at + piece.text.size(); at < end; ++at) {
                const bool line_end = text[at] == '\n' || (text[at] == '\r' && text[at + 1] == '\n');
                if (!line_end) {
                    text[at] = ' ';
                }
            }
        }
    } blanked;
    blanked.text = input;
    scanner scan(blanked, {.standard = standard});
    scan.feed(input);
    scan.finish();
    return blanked.text;
}

// Each input behind padding of 0 to 9 bytes and a comment over lines, so
// that the chunk edges meet every byte of it.
std::vector<std::string> inputs_of(const std::string& input) {
    std::vector<std::string> inputs;
    for (std::size_t padding = 0; padding < 10; ++padding) {
        inputs.push_back(std::string(padding, 'x') + " /* a\nb */ " + input);
    }
    return inputs;
}

const std::vector<std::vector<std::size_t>> chunkings = {{1}, {2}, {3}, {5}, {1, 7}, {6, 1, 1}};

class Formats : public ::testing::TestWithParam<comment_case> {};

TEST_P(Formats, StripBlanksEachCommentWhereverTheReadsFall) {
    settings chosen;
    chosen.format = output_format::strip;
    for (const std::string& input : inputs_of(GetParam().input)) {
        for (const auto& chunks : chunkings) {
            ASSERT_EQ(run_format(chosen, input, chunks), stripped(input)) << "chunks of " << chunks[0];
        }
    }
}

TEST_P(Formats, JsonAndPlacesDoNotDependOnTheReads) {
    settings json;
    json.format = output_format::json;
    settings located;
    located.line_numbers = true;
    located.file_names = true;
    for (const std::string& input : inputs_of(GetParam().input)) {
        const std::string whole_json = run_format(json, input, {});
        const std::string whole_located = run_format(located, input, {});
        for (const auto& chunks : chunkings) {
            ASSERT_EQ(run_format(json, input, chunks), whole_json) << "chunks of " << chunks[0];
            ASSERT_EQ(run_format(located, input, chunks), whole_located) << "chunks of " << chunks[0];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Formats, ::testing::ValuesIn(comment_cases()),
                         [](const ::testing::TestParamInfo<comment_case>& info) { return std::string(info.param.name); });

// A standard's scanner can hold back more than a few bytes (a header name
// waits for its line's end): the stripped copy holds them as long.
class StandardFormats : public ::testing::TestWithParam<standard_case> {};

TEST_P(StandardFormats, StripBlanksEachCommentWhereverTheReadsFall) {
    for (const char* name : {"c17", "c++14", "c++20"}) {
        settings chosen;
        chosen.format = output_format::strip;
        chosen.standard = *parse_language_standard(name);
        for (const std::string& input : inputs_of(GetParam().input)) {
            const std::string expected = stripped(input, chosen.standard);
            for (const auto& chunks : chunkings) {
                ASSERT_EQ(run_format(chosen, input, chunks), expected) << name << ", chunks of " << chunks[0];
            }
        }
    }
}

// Comments that begin well after the first byte the scanner holds back: the
// bytes before them must not be written twice, nor the comment left whole.
TEST(StandardStrip, WaitsForTheScannersDecisions) {
    settings chosen;
    chosen.format = output_format::strip;
    chosen.standard = language_standard::cxx20;
    const std::string spaces(40, ' ');
    for (const std::string& input : {"#include <a" + spaces + "// b\n/* c */", "/\\" + spaces + "\n* a */ b",
                                     "x \\" + spaces + "\n// a \\" + spaces + "\nb\nc"}) {
        const std::string expected = stripped(input, chosen.standard);
        for (const auto& chunks : chunkings) {
            ASSERT_EQ(run_format(chosen, input, chunks), expected) << "chunks of " << chunks[0];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Standards, StandardFormats, ::testing::ValuesIn(standard_cases()),
                         [](const ::testing::TestParamInfo<standard_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ccomments::testing
