// Fuzz target: the block scanner against the byte-at-a-time reference, on the
// same bytes read at once and split into the reads the input chooses: the
// bytes the program writes, and the comments with their positions that the
// library reports, fed in those chunk sizes and whole. Any difference, or any
// piece that breaks the API's rules, aborts with both results.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "comment_records.hpp"
#include "fuzz_input.hpp"
#include "fuzz_report.hpp"
#include "memory_io.hpp"
#include "scanner.hpp"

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

void expect_same_comments(const char* what, const testing::scan_result& actual,
                          const std::vector<testing::comment_record>& expected) {
    expect_same(what, actual.faults, "");
    expect_same(what, describe(actual.records), describe(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const fuzz_input input = parse_fuzz_input(bytes, size);
    const std::string reference = testing::scan(extract_comments_reference, input.data);
    expect_same("reference, split into reads", testing::scan(extract_comments_reference, input.data, input.chunk_sizes),
                reference);
    expect_same("fast path", testing::scan(extract_comments, input.data), reference);
    expect_same("fast path, split into reads", testing::scan(extract_comments, input.data, input.chunk_sizes),
                reference);

    const testing::scan_result positions = testing::reference_records(input.data);
    expect_same("reference comments", positions.faults, "");
    const std::string delivered = testing::delivered(input.data);
    expect_same_comments("library comments", testing::fed_records(delivered), positions.records);
    expect_same_comments("library comments, in chunks", testing::fed_records(delivered, input.chunk_sizes),
                         positions.records);
    expect_same_comments("library comments without lines, in chunks",
                         testing::fed_records(delivered, input.chunk_sizes, false),
                         testing::without_lines(positions.records));
    std::vector<testing::comment_record> found;
    for (const comment& each : find_comments(delivered)) {
        expect_true("find_comments gives views into the input",
                    each.text.data() == delivered.data() + each.start.offset);
        found.push_back({each.kind, each.start.offset, each.start.line, each.start.column, std::string(each.text),
                         each.closed});
    }
    expect_same("find_comments", describe(found), describe(positions.records));
    return 0;
}
