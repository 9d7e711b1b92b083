// The text-mode stream layer: reading and writing with the text conventions
// of the platform (see text_stream.hpp).

#include "text_stream.hpp"

#include <cstdio>
#include <cstring>

#include "byte_buffer.hpp"
#include "library/byte_search.hpp"  // lowest_bit, CCOMMENTS_HAVE_SSE2

namespace ccomments {

namespace {

constexpr std::size_t char_input_capacity = std::size_t{64} * 1024;

// Copies `count` bytes to `out`, each LF as CR LF; returns the bytes stored.
// `out` has room for twice `count` bytes. The vector loop stores 16 bytes at a
// time, some of them to be overwritten, but never past that room: it runs only
// while 16 input bytes remain, and each of those may take two bytes of room.
std::size_t expand_line_feeds(const char* in, std::size_t count, char* out) {
    const char* const end = in + count;
    char* const out_begin = out;
#ifdef CCOMMENTS_HAVE_SSE2
    const __m128i lf = _mm_set1_epi8(line_feed);
    while (end - in >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
        if (mask == 0) {
            in += 16;
            out += 16;
            continue;
        }
        const unsigned before = lowest_bit(mask);
        out += before;
        in += before + 1;
        *out++ = carriage_return;
        *out++ = line_feed;
    }
#endif
    while (in != end) {
        const auto* lf_at = static_cast<const char*>(std::memchr(in, line_feed, static_cast<std::size_t>(end - in)));
        const char* run_end = lf_at != nullptr ? lf_at : end;
        std::memcpy(out, in, static_cast<std::size_t>(run_end - in));
        out += run_end - in;
        in = run_end;
        if (lf_at != nullptr) {
            *out++ = carriage_return;
            *out++ = line_feed;
            ++in;
        }
    }
    return static_cast<std::size_t>(out - out_begin);
}

}  // namespace

text_output::text_output(byte_sink& sink, text_mode mode)
    : sink_(sink),
      expands_line_feeds_(mode == text_mode::windows),
      buffer_(make_byte_buffer(capacity)) {}

void text_output::write_expanding_line_feeds(const char* bytes, std::size_t count) {
    while (count != 0) {
        // Every byte may double, so take no more than half the free room.
        std::size_t room = (capacity - used_) / 2;
        if (room == 0) {
            flush();
            room = capacity / 2;
        }
        const std::size_t taken = count < room ? count : room;
        used_ += expand_line_feeds(bytes, taken, buffer_.get() + used_);
        bytes += taken;
        count -= taken;
    }
}

void text_output::write_unchanged_in_parts(const char* bytes, std::size_t count) {
    while (count != 0) {
        if (used_ == capacity) {
            flush();
        }
        const std::size_t room = capacity - used_;
        const std::size_t taken = count < room ? count : room;
        std::memcpy(buffer_.get() + used_, bytes, taken);
        used_ += taken;
        bytes += taken;
        count -= taken;
    }
}

void text_output::flush() {
    if (used_ == 0) {
        return;
    }
    const int error = sink_.write_all({buffer_.get(), used_});
    handed_on_ += used_;
    last_handed_on_ = buffer_[used_ - 1];
    used_ = 0;
    if (error != 0) {
        throw write_error{error};
    }
}

std::size_t text_input::read(std::span<char> buffer) {
    while (!ended_) {
        if (tied_ != nullptr) {
            tied_->flush();
        }
        // A CR held back from the last read waits for the byte that decides it.
        std::size_t held = 0;
        if (pending_cr_) {
            buffer[0] = carriage_return;
            held = 1;
            pending_cr_ = false;
        }
        const read_result result = source_.read_some(buffer.subspan(held));
        if (result.count == 0) {
            ended_ = true;
            error_ = result.error;
            return held;
        }
        const std::size_t decoded = decodes_ ? decode(buffer.data(), held + result.count) : result.count;
        if (decoded != 0) {
            return decoded;
        }
    }
    return 0;
}

// Decodes in place: CR LF to LF, and the end of input at a Ctrl-Z. A CR as the
// last byte is held back until the next read tells what follows it.
std::size_t text_input::decode(char* bytes, std::size_t count) {
    if (const void* stop = std::memchr(bytes, ctrl_z, count); stop != nullptr) {
        count = static_cast<std::size_t>(static_cast<const char*>(stop) - bytes);
        ended_ = true;
    }
    const char* in = bytes;
    const char* const end = bytes + count;
    char* out = bytes;
    for (;;) {
        const auto* cr = static_cast<const char*>(std::memchr(in, carriage_return, static_cast<std::size_t>(end - in)));
        const char* const run_end = cr != nullptr ? cr : end;
        const auto run = static_cast<std::size_t>(run_end - in);
        if (out != in) {
            std::memmove(out, in, run);
        }
        out += run;
        if (cr == nullptr) {
            break;
        }
        if (cr + 1 == end) {
            // Before a Ctrl-Z the CR is final; otherwise the next read decides.
            if (ended_) {
                *out++ = carriage_return;
            } else {
                pending_cr_ = true;
            }
            break;
        }
        const bool pair = cr[1] == line_feed;
        *out++ = pair ? line_feed : carriage_return;
        in = cr + (pair ? 2 : 1);
    }
    return static_cast<std::size_t>(out - bytes);
}

char_input::char_input(text_input& input)
    : input_(input), buffer_(make_byte_buffer(char_input_capacity)) {}

int char_input::refill() {
    filled_ = input_.read({buffer_.get(), char_input_capacity});
    next_ = 0;
    if (filled_ == 0) {
        return EOF;
    }
    return static_cast<unsigned char>(buffer_[next_++]);
}

}  // namespace ccomments
