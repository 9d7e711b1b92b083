// The filter over the process's standard streams: wiring, error messages
// and exit status (see filter.hpp).

#include "filter.hpp"

#include "os_io.hpp"

namespace ccomments {

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;

// Runs `produce` with standard output as a text stream, then flushes and
// closes it. Returns 0, or 1 after reporting a failed write.
template <typename Producer>
int write_standard_output(Producer produce) {
    descriptor_sink sink(standard_output);
    try {
        text_output output(sink, native_text_mode);
        produce(output);
        output.flush();
    } catch (const write_error& failure) {
        report_error("write error", failure.error);
        return 1;
    }
    if (const int error = sink.close(); error != 0) {
        report_error("write error", error);
        return 1;
    }
    return 0;
}

}  // namespace

int run_filter(const comment_extractor& extract) {
    use_binary_standard_streams();
    if (is_standard_output(standard_input, status_of(standard_input), status_of(standard_output))) {
        write_to_standard_error("ccomments: -: input file is output file\n");
        return 1;
    }
    descriptor_source source(standard_input);
    text_input input(source, native_text_mode);
    const int write_status = write_standard_output([&](text_output& output) {
        input.tie(output);
        extract(input, output);
    });
    if (write_status != 0) {
        return write_status;
    }
    // The comments found before a failed read are out by now.
    if (input.error() != 0) {
        report_error("read error", input.error());
        return 1;
    }
    return 0;
}

int write_to_standard_output(const std::function<void(text_output&)>& produce) {
    use_binary_standard_streams();
    return write_standard_output(produce);
}

int print(std::string_view text) {
    use_binary_standard_streams();
    return write_standard_output([text](text_output& output) { output.write(text.data(), text.size()); });
}

}  // namespace ccomments
