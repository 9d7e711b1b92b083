// ccomments_reference: the program with the byte-at-a-time reference scanner
// in place of the block scanner, so that whole streams can be checked against
// the reference (fuzz/stress.sh). Same streams, same errors, same status.

#include "os_io.hpp"
#include "scanner.hpp"
#include "text_stream.hpp"

int main() {
    using namespace ccomments;
    use_binary_standard_streams();
    descriptor_source source(0);
    descriptor_sink sink(1);
    text_input input(source);
    text_output output(sink);
    input.tie(output);
    try {
        extract_comments_reference(input, output);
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
