#pragma once
// In-memory byte sources and sinks, so that the stream layer and the scanners
// can be driven with any chunking of the input and any failure of the output.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "program/text_stream.hpp"

namespace ccomments::testing {

// Delivers `data` in reads of the given sizes, taken in turn; an empty list
// means as much as each read asks for. After the data, end of input, or the
// `error` given.
class memory_source final : public byte_source {
public:
    explicit memory_source(std::string data, std::vector<std::size_t> chunk_sizes = {}, int error = 0)
        : data_(std::move(data)), chunk_sizes_(std::move(chunk_sizes)), error_(error) {}

    read_result read_some(std::span<char> buffer) override {
        ++reads_;
        if (offset_ == data_.size()) {
            ++reads_after_end_;
            return {0, error_};
        }
        std::size_t count = std::min(buffer.size(), data_.size() - offset_);
        if (!chunk_sizes_.empty()) {
            count = std::min(count, chunk_sizes_[next_chunk_++ % chunk_sizes_.size()]);
        }
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(offset_), count, buffer.begin());
        offset_ += count;
        return {count, 0};
    }

    std::size_t reads_after_end() const { return reads_after_end_; }

private:
    std::string data_;
    std::vector<std::size_t> chunk_sizes_;
    int error_;
    std::size_t offset_ = 0;
    std::size_t next_chunk_ = 0;
    std::size_t reads_ = 0;
    std::size_t reads_after_end_ = 0;
};

class string_sink final : public byte_sink {
public:
    int write_all(std::span<const char> bytes) override {
        written.append(bytes.data(), bytes.size());
        return 0;
    }

    std::string written;
};

using scanner_function = std::function<void(text_input&, text_output&)>;

// Runs a scanner over `input` delivered in the given chunks, through the
// streams of `mode`; returns the bytes it wrote, CR LF included.
inline std::string scan(const scanner_function& scanner, const std::string& input,
                        std::vector<std::size_t> chunk_sizes = {}, text_mode mode = text_mode::posix) {
    memory_source source(input, std::move(chunk_sizes));
    string_sink sink;
    text_input text_in(source, mode);
    text_output text_out(sink, mode);
    scanner(text_in, text_out);
    text_out.flush();
    return sink.written;
}

// Each LF as CR LF: what the stream layer makes of scanner output.
inline std::string with_crlf(const std::string& text) {
    std::string result;
    for (const char byte : text) {
        if (byte == '\n') {
            result += '\r';
        }
        result += byte;
    }
    return result;
}

// The scanner's output as the output stream of `mode` writes it.
inline std::string as_written(const std::string& text, text_mode mode) {
    return mode == text_mode::windows ? with_crlf(text) : text;
}

inline const char* name_of(text_mode mode) { return mode == text_mode::windows ? "windows" : "posix"; }

}  // namespace ccomments::testing
