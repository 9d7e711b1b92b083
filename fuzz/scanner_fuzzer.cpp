// Fuzz target: the block scanner against the byte-at-a-time reference, on the
// same bytes read at once and split into the reads the input chooses, through
// the streams of each platform form. Any difference aborts with both outputs.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"
#include "fuzz_report.hpp"
#include "memory_io.hpp"
#include "scanner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace ccomments;
    using namespace ccomments::fuzzing;
    const fuzz_input input = parse_fuzz_input(bytes, size);
    for (const text_mode mode : {text_mode::posix, text_mode::windows}) {
        const auto label = [mode](const char* what) { return std::string(testing::name_of(mode)) + ": " + what; };
        const std::string reference = testing::scan(extract_comments_reference, input.data, {}, mode);
        expect_same(label("reference, split into reads"),
                    testing::scan(extract_comments_reference, input.data, input.chunk_sizes, mode), reference);
        expect_same(label("fast path"), testing::scan(extract_comments, input.data, {}, mode), reference);
        expect_same(label("fast path, split into reads"),
                    testing::scan(extract_comments, input.data, input.chunk_sizes, mode), reference);
    }
    return 0;
}
