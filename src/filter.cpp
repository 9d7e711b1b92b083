/*
 * Runs the given extractor from standard input to standard output, returning 0 on success or 1
 * after reporting a write or read error.
 */
#include "filter.hpp"

#include "os_io.hpp"

namespace ccomments {

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;

}  // namespace

int run_filter(comment_extractor extract) {
    use_binary_standard_streams();
    descriptor_source source(standard_input);
    descriptor_sink sink(standard_output);
    text_input input(source);
    text_output output(sink);
    input.tie(output);
    try {
        extract(input, output);
        // Inside the try, so that a write_error thrown here is reported too.
        output.flush();
    } catch (const write_error& failure) {
        report_error("write error", failure.error);
        return 1;
    }
    // Comes before the read check: if both fail, only the write error is reported.
    if (const int error = sink.close(); error != 0) {
        report_error("write error", error);
        return 1;
    }
    // The comments found before a failed read are out by now.
    if (input.error() != 0) {
        report_error("read error", input.error());
        return 1;
    }
    return 0;
}

}  // namespace ccomments
