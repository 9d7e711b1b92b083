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

// The input with every byte of every comment but LF made a space, worked
// out from the library's whole comments.
std::string stripped(const std::string& input) {
    std::string result = input;
    for (const comment& found : find_comments(input)) {
        for (std::size_t at = found.start.offset; at < found.start.offset + found.text.size(); ++at) {
            if (result[at] != '\n') {
                result[at] = ' ';
            }
        }
    }
    return result;
}

// Each case behind padding of 0 to 9 bytes and a comment over lines, so
// that the chunk edges meet every byte of it.
std::vector<std::string> inputs_of(const comment_case& test_case) {
    std::vector<std::string> inputs;
    for (std::size_t padding = 0; padding < 10; ++padding) {
        inputs.push_back(std::string(padding, 'x') + " /* a\nb */ " + test_case.input);
    }
    return inputs;
}

const std::vector<std::vector<std::size_t>> chunkings = {{1}, {2}, {3}, {5}, {1, 7}, {6, 1, 1}};

class Formats : public ::testing::TestWithParam<comment_case> {};

TEST_P(Formats, StripBlanksEachCommentWhereverTheReadsFall) {
    settings chosen;
    chosen.format = output_format::strip;
    for (const std::string& input : inputs_of(GetParam())) {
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
    for (const std::string& input : inputs_of(GetParam())) {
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

}  // namespace
}  // namespace ccomments::testing
