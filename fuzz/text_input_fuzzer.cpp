// Fuzz target: the stream layer in both forms. The raw bytes, split into the
// reads the input chooses and taken through a read buffer of the size it
// chooses, must decode exactly as one read of everything does, and as the
// rules of the form say: unchanged for posix; for windows CR LF to LF, a lone
// CR kept, nothing from a Ctrl-Z on. A read error after the bytes must end
// them the same way, and be reported. The decoded text then goes back out
// through text_output, which must write it unchanged (posix) or with each LF
// as CR LF (windows).

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "fuzz_report.hpp"
#include "memory_io.hpp"
#include "program/text_stream.hpp"

namespace {

using namespace ccomments;
using namespace ccomments::fuzzing;

// The input rules one byte at a time, with the whole input in view.
std::string decode_by_rule(const std::string& raw, text_mode mode) {
    if (mode == text_mode::posix) {
        return raw;
    }
    std::string decoded;
    for (std::size_t i = 0; i < raw.size() && raw[i] != ctrl_z; ++i) {
        if (raw[i] != carriage_return || i + 1 == raw.size() || raw[i + 1] != line_feed) {
            decoded += raw[i];
        }
    }
    return decoded;
}

struct decode_result {
    std::string text;
    std::size_t reads_after_end = 0;
    int error = 0;
};

// Reads everything; after the raw bytes the source ends, or fails with
// `error`.
decode_result decode_in_blocks(const std::string& raw, const std::vector<std::size_t>& chunk_sizes,
                               std::size_t buffer_size, text_mode mode, int error = 0) {
    testing::memory_source source(raw, chunk_sizes, error);
    text_input input(source, mode);
    std::vector<char> buffer(buffer_size);
    decode_result result;
    while (const std::size_t count = input.read(buffer)) {
        expect_true("read stays within the buffer", count <= buffer.size());
        result.text.append(buffer.data(), count);
    }
    expect_true("end of input is sticky", input.read(buffer) == 0);
    result.reads_after_end = source.reads_after_end();
    result.error = input.error();
    return result;
}

std::string decode_by_char(const std::string& raw, const std::vector<std::size_t>& chunk_sizes, text_mode mode) {
    testing::memory_source source(raw, chunk_sizes);
    text_input input(source, mode);
    char_input chars(input);
    std::string decoded;
    for (int c = chars.get(); c >= 0; c = chars.get()) {
        decoded += static_cast<char>(c);
    }
    expect_true("end of input is sticky for char_input", chars.get() < 0);
    return decoded;
}

// Writes `text` in pieces of the chunk sizes, by turns through write and put.
std::string encode_in_pieces(const std::string& text, const std::vector<std::size_t>& chunk_sizes, text_mode mode) {
    testing::string_sink sink;
    text_output output(sink, mode);
    std::size_t offset = 0;
    for (std::size_t piece = 0; offset < text.size(); ++piece) {
        const std::size_t wanted = chunk_sizes.empty() ? text.size() : chunk_sizes[piece % chunk_sizes.size()];
        const std::size_t count = std::min(wanted, text.size() - offset);
        if (piece % 2 == 0) {
            output.write(text.data() + offset, count);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                output.put(text[offset + i]);
            }
        }
        offset += count;
    }
    output.flush();
    return sink.written;
}

void check_form(const fuzz_input& input, text_mode mode) {
    const auto label = [mode](const char* what) { return std::string(testing::name_of(mode)) + ": " + what; };
    const std::string expected = decode_by_rule(input.data, mode);
    const bool ends_at_ctrl_z = mode == text_mode::windows && input.data.find(ctrl_z) != std::string::npos;

    const decode_result one_shot = decode_in_blocks(input.data, {}, input.data.size() + 2, mode);
    expect_same(label("one read"), one_shot.text, expected);
    const decode_result split = decode_in_blocks(input.data, input.chunk_sizes, input.buffer_size, mode);
    expect_same(label("split into reads"), split.text, expected);
    // Past a Ctrl-Z the source is never asked again; otherwise exactly once
    // to learn that it has ended.
    expect_true(label("reads after the end"), split.reads_after_end == (ends_at_ctrl_z ? 0U : 1U));
    // A failing read ends the input like its end does, a held CR included,
    // and is reported unless a Ctrl-Z ended the input first.
    const decode_result failed = decode_in_blocks(input.data, input.chunk_sizes, input.buffer_size, mode, EIO);
    expect_same(label("split into reads, then a read error"), failed.text, expected);
    expect_true(label("the read error is reported"), failed.error == (ends_at_ctrl_z ? 0 : EIO));
    expect_same(label("char_input"), decode_by_char(input.data, input.chunk_sizes, mode), expected);

    expect_same(label("text_output"), encode_in_pieces(expected, input.chunk_sizes, mode),
                testing::as_written(expected, mode));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const fuzz_input input = parse_fuzz_input(bytes, size);
    check_form(input, text_mode::posix);
    check_form(input, text_mode::windows);
    return 0;
}
