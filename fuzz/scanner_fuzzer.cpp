// Fuzz target: the block scanner against the byte-at-a-time reference, on the
// same bytes read at once and split into the reads the input chooses. Any
// difference aborts with both outputs.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "fuzz_report.hpp"
#include "memory_io.hpp"
#include "scanner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace ccomments;
    using namespace ccomments::fuzzing;
    const fuzz_input input = parse_fuzz_input(bytes, size);
    const std::string reference = testing::scan(extract_comments_reference, input.data);
    expect_same("reference, split into reads", testing::scan(extract_comments_reference, input.data, input.chunk_sizes),
                reference);
    expect_same("fast path", testing::scan(extract_comments, input.data), reference);
    expect_same("fast path, split into reads", testing::scan(extract_comments, input.data, input.chunk_sizes),
                reference);
    return 0;
}
