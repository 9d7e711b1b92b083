#pragma once
// The program's standard streams as raw descriptors: reads and writes straight
// to the operating system, with interrupted calls retried and partial writes
// completed, so that only a real failure reaches the caller.

#include <string_view>

#include "text_stream.hpp"

namespace ccomments {

class descriptor_source final : public byte_source {
public:
    explicit descriptor_source(int descriptor) : descriptor_(descriptor) {}
    read_result read_some(std::span<char> buffer) override;

private:
    int descriptor_;
};

class descriptor_sink final : public byte_sink {
public:
    explicit descriptor_sink(int descriptor) : descriptor_(descriptor) {}
    int write_all(std::span<const char> bytes) override;

    // Closes the descriptor; returns 0, or the errno value of a failure that
    // may concern bytes written before.
    int close();

private:
    int descriptor_;
    bool written_ = false;
};

// Makes the standard streams pass bytes unchanged where the platform would
// translate them; the text conventions are the program's own.
void use_binary_standard_streams();

// Writes `text` to standard error, each LF as the platform ends a line.
void write_to_standard_error(std::string_view text);

// Writes "ccomments: <what>: <reason>" and a newline to standard error.
void report_error(const char* what, int error);

}  // namespace ccomments
