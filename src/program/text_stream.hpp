#pragma once
// The text-mode stream layer.
//
// The filter reads and writes through the text conventions of its platform.
// Both forms live here, so that both are tested on every platform:
//   posix:   bytes pass unchanged both ways; end of input is sticky.
//   windows: input: a CR LF pair arrives as one LF; a CR not followed by LF
//            arrives as CR; a Ctrl-Z byte ends the input, and nothing after
//            it is read; end of input is sticky;
//            output: every LF goes out as CR LF.
// All other bytes, 0x00 and 0xFF included, pass through unchanged. Below this
// layer sit plain byte sources and sinks: descriptors in the program, memory in
// the tests.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace ccomments {

inline constexpr char carriage_return = '\r';
inline constexpr char line_feed = '\n';
inline constexpr char ctrl_z = '\x1a';

enum class text_mode { posix, windows };

// The form the program uses, fixed by the platform it is built for.
#ifdef _WIN32
inline constexpr text_mode native_text_mode = text_mode::windows;
#else
inline constexpr text_mode native_text_mode = text_mode::posix;
#endif

// What one raw read gave: `count` bytes, or nothing and the errno value of the
// failure. Nothing and no error is end of input.
struct read_result {
    std::size_t count = 0;
    int error = 0;
};

class byte_source {
public:
    byte_source() = default;
    byte_source(const byte_source&) = delete;
    byte_source& operator=(const byte_source&) = delete;
    virtual ~byte_source() = default;
    // Reads at least one byte unless the input has ended or failed.
    virtual read_result read_some(std::span<char> buffer) = 0;
};

class byte_sink {
public:
    byte_sink() = default;
    byte_sink(const byte_sink&) = delete;
    byte_sink& operator=(const byte_sink&) = delete;
    virtual ~byte_sink() = default;
    // Writes every byte; returns 0, or the errno value of the failure.
    virtual int write_all(std::span<const char> bytes) = 0;
};

// Thrown when the output cannot be written; nothing more is written after it.
struct write_error {
    int error;
};

class text_output {
public:
    static constexpr std::size_t capacity = std::size_t{128} * 1024;

    text_output(byte_sink& sink, text_mode mode);

    void put(char byte) {
        if (capacity - used_ < 2) {
            flush();
        }
        if (byte == line_feed && expands_line_feeds_) {
            buffer_[used_++] = carriage_return;
        }
        buffer_[used_++] = byte;
    }

    void write(const char* bytes, std::size_t count) {
        if (expands_line_feeds_) {
            write_expanding_line_feeds(bytes, count);
        } else {
            write_unchanged(bytes, count);
        }
    }

    // Hands everything buffered to the sink; throws write_error.
    void flush();

    // How many bytes have been written, buffered or handed on.
    [[nodiscard]] std::uint64_t bytes_written() const { return handed_on_ + used_; }

    // The last byte written; LF before any.
    [[nodiscard]] char last_byte() const { return used_ != 0 ? buffer_[used_ - 1] : last_handed_on_; }

private:
    void write_expanding_line_feeds(const char* bytes, std::size_t count);

    void write_unchanged(const char* bytes, std::size_t count) {
        if (count <= capacity - used_) {
            if (count <= short_copy_limit) {
                copy_short(buffer_.get() + used_, bytes, count);
            } else {
                std::memcpy(buffer_.get() + used_, bytes, count);
            }
            used_ += count;
            return;
        }
        write_unchanged_in_parts(bytes, count);
    }

    // Most comments are short. Copied as two fixed-size pieces that overlap,
    // which the compiler turns into a few moves, a short copy costs a third
    // of a call to the C library's memcpy.
    static constexpr std::size_t short_copy_limit = 64;
    static void copy_short(char* to, const char* from, std::size_t count) {
        if (count >= 32) {
            std::memcpy(to, from, 32);
            std::memcpy(to + count - 32, from + count - 32, 32);
        } else if (count >= 16) {
            std::memcpy(to, from, 16);
            std::memcpy(to + count - 16, from + count - 16, 16);
        } else if (count >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + count - 8, from + count - 8, 8);
        } else if (count >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + count - 4, from + count - 4, 4);
        } else if (count != 0) {
            to[0] = from[0];
            to[count / 2] = from[count / 2];
            to[count - 1] = from[count - 1];
        }
    }

    void write_unchanged_in_parts(const char* bytes, std::size_t count);

    byte_sink& sink_;
    bool expands_line_feeds_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t handed_on_ = 0;  // bytes flushed to the sink
    char last_handed_on_ = line_feed;
};

class text_input {
public:
    text_input(byte_source& source, text_mode mode) : source_(source), decodes_(mode == text_mode::windows) {}

    // Output tied to the input is flushed before every read, so that nothing
    // already decided waits in a buffer while the program waits for input.
    void tie(text_output& output) { tied_ = &output; }

    // Fills `buffer` (at least two bytes) with the next decoded bytes and
    // returns how many; 0 only at end of input, and from then on always.
    std::size_t read(std::span<char> buffer);

    // The errno value of the failed read that ended the input, or 0.
    [[nodiscard]] int error() const { return error_; }

private:
    std::size_t decode(char* bytes, std::size_t count);

    byte_source& source_;
    bool decodes_;
    text_output* tied_ = nullptr;
    bool pending_cr_ = false;
    bool ended_ = false;
    int error_ = 0;
};

// Text input one byte at a time: a byte 0 to 255, or -1 at end of input.
class char_input {
public:
    explicit char_input(text_input& input);

    int get() {
        if (next_ == filled_) {
            return refill();
        }
        return static_cast<unsigned char>(buffer_[next_++]);
    }

private:
    int refill();

    text_input& input_;
    std::unique_ptr<char[]> buffer_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace ccomments
