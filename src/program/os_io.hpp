#pragma once
// The program's standard streams as raw descriptors: reads and writes straight
// to the operating system, with interrupted calls retried and partial writes
// completed, so that only a real failure reaches the caller.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "text_stream.hpp"

namespace ccomments {

// What the program needs to know of an open file.
struct file_status {
    int error = 0;  // the errno value of a failed look, and nothing else is set
    bool is_directory = false;
    bool is_regular = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;  // 0 where the platform has none (Windows)
    std::uint64_t size = 0;
};

class descriptor_source final : public byte_source {
public:
    explicit descriptor_source(int descriptor) : descriptor_(descriptor) {}
    // An input as `status`, looked at when it was opened, says it is. A
    // regular file, perhaps opened with O_NONBLOCK, which is cleared if a
    // read ever says it matters, ends with a read that comes short once its
    // size is read: the read that would return 0 is not made, which on small
    // files is one system call in five. Anything else is read to its end.
    descriptor_source(int descriptor, const file_status& status)
        : descriptor_(descriptor), size_(status.is_regular ? std::optional(status.size) : std::nullopt) {}
    read_result read_some(std::span<char> buffer) override;

private:
    int descriptor_;
    std::optional<std::uint64_t> size_;
    std::uint64_t read_ = 0;
    bool ended_ = false;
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

file_status status_of(int descriptor);

// True when standard output, as `output_status` says, is a regular file and
// `input_status` is that same file (device and inode).
bool is_output_file(const file_status& input_status, const file_status& output_status);

// Said of an input, or a list of names, that is the file standard output
// writes to.
inline constexpr std::string_view also_the_output = "input file is also the output";

// True when `input`, being read, is the file standard output writes to, which
// would feed the program its own output: a regular file whose bytes are not
// all read yet, as GNU cat refuses it.
bool is_standard_output(int input, const file_status& input_status, const file_status& output_status);

// Opens `name` for reading, bytes unchanged; returns the descriptor, or -1
// with errno set: EISDIR for a folder on Windows, which opens none.
int open_for_reading(const char* name);

void close_descriptor(int descriptor);

// How many files the process may have open at once (its soft limit); none
// where the platform says none (Windows).
std::optional<std::uint64_t> open_files_allowed();

// An open descriptor, closed with its owner. The close says nothing of a
// failure: where one matters (a file written), close_checked() is called.
class owned_descriptor {
public:
    owned_descriptor() = default;
    explicit owned_descriptor(int descriptor) : descriptor_(descriptor) {}
    owned_descriptor(owned_descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    owned_descriptor& operator=(owned_descriptor&& other) noexcept {
        if (this != &other) {
            close_quietly();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    owned_descriptor(const owned_descriptor&) = delete;
    owned_descriptor& operator=(const owned_descriptor&) = delete;
    ~owned_descriptor() { close_quietly(); }

    // The descriptor, or -1 when none is open.
    [[nodiscard]] int get() const { return descriptor_; }
    [[nodiscard]] bool is_open() const { return descriptor_ >= 0; }

    // The descriptor, handed on to whatever closes it now; none is left.
    int release() { return std::exchange(descriptor_, -1); }

    // Closes the descriptor; 0, or the errno value of a failure, which may
    // concern bytes written before.
    int close_checked();

    // Closes the descriptor, if one is open, before its owner goes.
    void close_quietly() {
        if (descriptor_ >= 0) {
            close_descriptor(std::exchange(descriptor_, -1));
        }
    }

private:
    int descriptor_ = -1;
};

// Writes "ccomments: <what>: <reason>" and a newline to standard error.
void report_error(const char* what, int error);

}  // namespace ccomments
