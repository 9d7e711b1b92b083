// ccomments: writes the comments of the C or C++ source on standard input to
// standard output. Arguments and environment are ignored.
//
// Exit status 0 when all input was read and all output written; otherwise one
// line on standard error ("ccomments: read error: ..." or "ccomments: write
// error: ...") and status 1. A failed read still leaves the comments found
// before it on standard output.

#include "os_io.hpp"
#include "scanner.hpp"
#include "text_stream.hpp"

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;

}  // namespace

int main() {
    using namespace ccomments;
    use_binary_standard_streams();
    descriptor_source source(standard_input);
    descriptor_sink sink(standard_output);
    text_input input(source);
    text_output output(sink);
    input.tie(output);
    try {
        extract_comments(input, output);
        output.flush();
    } catch (const write_error& failure) {
        report_error("write error", failure.error);
        return 1;
    }
    if (const int error = sink.close(); error != 0) {
        report_error("write error", error);
        return 1;
    }
    if (input.error() != 0) {
        report_error("read error", input.error());
        return 1;
    }
    return 0;
}
