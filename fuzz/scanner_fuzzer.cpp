// Fuzz target: the block scanner, in each form the processor runs (the table
// walk, SSE2, AVX2, AVX-512BW, NEON), against the byte-at-a-time reference,
// on the same bytes read at once and split into the reads the input chooses,
// through the streams of each platform form: the bytes the program writes,
// and the comments with their positions that the library reports, fed in
// those chunk sizes and whole. Then the scanner for each group of language standards, in
// each form, against the reference for standards, fed whole and in those
// chunk sizes.
// Any difference, or any piece that breaks the API's rules, aborts with both
// results.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "comment_records.hpp"
#include "fuzz_input.hpp"
#include "fuzz_report.hpp"
#include "kernel_choice.hpp"
#include "memory_io.hpp"
#include "program/extract.hpp"
#include "reference/reference_scanner.hpp"

namespace {

using namespace ccomments;
using namespace ccomments::fuzzing;

std::string describe(const std::vector<testing::comment_record>& records) {
    std::ostringstream text;
    for (const testing::comment_record& record : records) {
        text << record << " [" << record.text << "]\n";
    }
    return text.str();
}

void expect_same_comments(const std::string& what, const testing::scan_result& actual,
                          const std::vector<testing::comment_record>& expected) {
    expect_same(what, actual.faults, "");
    expect_same(what, describe(actual.records), describe(expected));
}

// The library's comments and positions on the bytes the reference saw: fed
// whole, in the input's chunk sizes with and without lines, and at once.
void check_positions(const fuzz_input& input, text_mode mode, scan_kernel kernel) {
    const auto label = [mode, kernel](const char* what) {
        return std::string(testing::name_of(mode)) + ", " + std::string(name_of(kernel)) + ": " + what;
    };
    const testing::scan_result reference = testing::reference_records(input.data, {}, mode);
    expect_same(label("reference comments"), reference.faults, "");
    const std::string delivered = testing::delivered(input.data, mode);
    expect_same_comments(label("library comments"), testing::fed_records(delivered), reference.records);
    expect_same_comments(label("library comments, in chunks"), testing::fed_records(delivered, input.chunk_sizes),
                         reference.records);
    expect_same_comments(label("library comments without lines, in chunks"),
                         testing::fed_records(delivered, input.chunk_sizes, false),
                         testing::without_lines(reference.records));
    std::vector<testing::comment_record> found;
    for (const comment& each : find_comments(delivered)) {
        expect_true("find_comments gives views into the input",
                    each.text.data() == delivered.data() + each.start.offset);
        found.push_back({each.kind, each.start.offset, each.start.line, each.start.column, std::string(each.text),
                         each.closed});
    }
    expect_same(label("find_comments"), describe(found), describe(reference.records));
}

// The standards, one of each group that lexes alike, and a GNU dialect, in
// each form of the byte search.
void check_standards(const fuzz_input& input, const std::vector<scan_kernel>& kernels) {
    for (const char* name : {"c89", "iso9899:199409", "gnu89", "c17", "c23", "c++11", "c++14", "c++20", "gnu17"}) {
        const language_standard standard = parse_language_standard(name).value();
        const testing::scan_result reference = testing::standard_reference_records(input.data, standard);
        expect_same(std::string(name) + ": reference comments", reference.faults, "");
        for (const scan_kernel kernel : kernels) {
            const testing::kernel_choice choice(kernel);
            const std::string label = std::string(name) + ", " + std::string(name_of(kernel)) + ": library comments";
            expect_same_comments(label, testing::fed_records(input.data, {}, true, standard), reference.records);
            expect_same_comments(label + ", in chunks",
                                 testing::fed_records(input.data, input.chunk_sizes, true, standard),
                                 reference.records);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const std::vector<scan_kernel> kernels = runnable_scan_kernels();
    const fuzz_input input = parse_fuzz_input(bytes, size);
    for (const text_mode mode : {text_mode::posix, text_mode::windows}) {
        const std::string reference = testing::scan(extract_comments_reference, input.data, {}, mode);
        expect_same(std::string(testing::name_of(mode)) + ": reference, split into reads",
                    testing::scan(extract_comments_reference, input.data, input.chunk_sizes, mode), reference);
        for (const scan_kernel kernel : kernels) {
            const testing::kernel_choice choice(kernel);
            const auto label = [mode, kernel](const char* what) {
                return std::string(testing::name_of(mode)) + ", " + std::string(name_of(kernel)) + ": " + what;
            };
            expect_same(label("fast path"), testing::scan(extract_comments, input.data, {}, mode), reference);
            expect_same(label("fast path, split into reads"),
                        testing::scan(extract_comments, input.data, input.chunk_sizes, mode), reference);
            check_positions(input, mode, kernel);
        }
    }
    check_standards(input, kernels);
    return 0;
}
