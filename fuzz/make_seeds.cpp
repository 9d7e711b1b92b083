// Writes the seed corpus of the fuzz targets into the directory named on the
// command line: each input of the comment table in a few readings, so that
// fuzzing starts from every rule and every chunking in fuzz_input.hpp, and
// each input of the standards' table.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "comment_cases.hpp"
#include "memory_io.hpp"

namespace {

struct reading {
    const char* suffix;
    std::string header;  // as fuzz_input.hpp reads it
    bool crlf_and_ctrl_z;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds DIRECTORY\n";
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    using namespace std::string_literals;
    const reading readings[] = {
        {"whole", "\x00"s, false},
        {"bytes", "\x05\x00"s, false},                 // one byte per read, a 3-byte buffer
        {"split", "\x0e\x02\xff"s, true},              // 3 bytes, then the rest; a 5-byte buffer
    };
    for (const auto& test_case : ccomments::testing::comment_cases()) {
        for (const reading& each : readings) {
            const std::string text =
                each.crlf_and_ctrl_z ? ccomments::testing::with_crlf(test_case.input) + "\x1a/* after the end */" : test_case.input;
            std::ofstream(directory / (std::string(test_case.name) + "-" + each.suffix), std::ios::binary)
                << each.header << text;
        }
    }
    for (const auto& test_case : ccomments::testing::standard_cases()) {
        std::ofstream(directory / ("std-" + std::string(test_case.name)), std::ios::binary) << "\x05\x00"s << test_case.input;
    }
    return 0;
}
