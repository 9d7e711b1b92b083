/*
 * Feeds the program's text layer from memory and compares the bytes that come out, for input in
 * posix and windows mode and for output in both. Whole-stream tests go through decode_all and
 * encode, while tests that care about counts, errors or how often the source is asked call read or
 * flush themselves. The sinks defined here stand at the far end of text_output to report a failure
 * or to count writes. The last test ties an output to an input and checks the order of writing and
 * reading.
 */
#include "program/text_stream.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "memory_io.hpp"

namespace ccomments::testing {
namespace {

// Everything the input layer delivers, read through the block interface.
std::string decode_all(const std::string& raw, std::vector<std::size_t> chunk_sizes = {},
                       text_mode mode = text_mode::windows) {
    memory_source source(raw, std::move(chunk_sizes));
    text_input input(source, mode);
    std::string decoded;
    std::vector<char> buffer(64);
    // A count of 0 ends the loop, so read may return 0 only at the end. If a lone held-back CR
    // came back as 0 bytes, the rest of the input would be lost and the comparison would fail.
    while (const std::size_t count = input.read(buffer)) {
        decoded.append(buffer.data(), count);
    }
    return decoded;
}

struct decode_case {
    const char* name;
    std::string raw;
    std::string decoded;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const decode_case& test_case, std::ostream* out) { *out << test_case.name; }

// Size 1 puts CR and LF in different reads, and the mixed lists shift the boundary from one read
// to the next.
const std::vector<std::vector<std::size_t>> chunkings = {{}, {1}, {2}, {3}, {1, 2}, {2, 1, 5}};

class InputDecoding : public ::testing::TestWithParam<decode_case> {};

// Every case holds for every way of splitting the input into reads; the posix
// form passes every input unchanged.
TEST_P(InputDecoding, IsTheSameForEveryChunking) {
    for (const auto& chunking : chunkings) {
        EXPECT_EQ(decode_all(GetParam().raw, chunking), GetParam().decoded)
            << "first chunk size " << (chunking.empty() ? 0 : chunking.front());
        EXPECT_EQ(decode_all(GetParam().raw, chunking, text_mode::posix), GetParam().raw)
            << "posix, first chunk size " << (chunking.empty() ? 0 : chunking.front());
    }
}

// In "\r\r\n" only the second CR pairs with the LF, so one CR stays. The literals are split after
// \x1a because a hex escape takes every hex digit that follows, and "\x1ab" would be one escape.
// The explicit length 4 keeps the leading NUL, which would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    TextMode, InputDecoding,
    ::testing::Values(decode_case{"plain", "a\nb", "a\nb"},
                      decode_case{"crlf_becomes_lf", "a\r\nb\r\n", "a\nb\n"},
                      decode_case{"lone_cr_stays", "a\rb", "a\rb"},
                      decode_case{"cr_at_end_stays", "a\r", "a\r"},
                      decode_case{"cr_cr_lf", "\r\r\n", "\r\n"},
                      decode_case{"lf_cr", "\n\r", "\n\r"},
                      decode_case{"ctrl_z_ends_input", "a\x1a" "b\r\nc", "a"},
                      decode_case{"cr_before_ctrl_z", "a\r\x1a\n", "a\r"},
                      decode_case{"ctrl_z_first", "\x1a" "abc", ""},
                      decode_case{"bytes_pass_through", std::string("\0\xff\x7f\t", 4), std::string("\0\xff\x7f\t", 4)},
                      decode_case{"many_crlf", "\r\n\r\n\r\n\r\n\r\n", "\n\n\n\n\n"}),
    [](const ::testing::TestParamInfo<decode_case>& info) { return std::string(info.param.name); });

TEST(InputDecoding, CrAtTheEndOfAReadPairsWithLfAtTheStartOfTheNext) {
    // The reads deliver "ab\r" and then "\ncd", so the CR cannot be passed on until the next read
    // shows what follows it.
    EXPECT_EQ(decode_all("ab\r\ncd", {3, 3}), "ab\ncd");
}

TEST(InputDecoding, EndOfInputIsStickyAndTheSourceIsNotAskedAgain) {
    for (const text_mode mode : {text_mode::posix, text_mode::windows}) {
        memory_source source("a");
        text_input input(source, mode);
        std::vector<char> buffer(8);
        EXPECT_EQ(input.read(buffer), 1U);
        EXPECT_EQ(input.read(buffer), 0U);
        EXPECT_EQ(input.read(buffer), 0U);
        EXPECT_EQ(input.read(buffer), 0U);
        // Three reads returned 0, yet the source was asked only once at its end. The input has to
        // remember the end, since a terminal asked again would wait for more typing.
        EXPECT_EQ(source.reads_after_end(), 1U) << name_of(mode);
    }
}

TEST(InputDecoding, NothingAfterCtrlZIsRead) {
    // The first chunk holds both the 'a' and the Ctrl-Z. Reading on through "bcdef" would reach
    // the end of the source, so a count of 0 below shows that the input stopped at the Ctrl-Z.
    memory_source source("a\x1a" "bcdef", {2});
    text_input input(source, text_mode::windows);
    std::vector<char> buffer(8);
    EXPECT_EQ(input.read(buffer), 1U);
    EXPECT_EQ(input.read(buffer), 0U);
    EXPECT_EQ(source.reads_after_end(), 0U);
}

TEST(InputDecoding, ReadErrorEndsTheInputAndIsKept) {
    memory_source source("ab\r", {}, EIO);
    text_input input(source, text_mode::windows);
    std::vector<char> buffer(8);
    // Only "ab" comes out at first, because an LF could still follow the CR. The failing read
    // settles that, and the CR is delivered as it is before the input ends.
    EXPECT_EQ(input.read(buffer), 2U);
    EXPECT_EQ(input.read(buffer), 1U);  // the held-back CR
    EXPECT_EQ(buffer[0], '\r');
    EXPECT_EQ(input.read(buffer), 0U);
    EXPECT_EQ(input.error(), EIO);
}

TEST(InputDecoding, ReadErrorEndsPosixInputAndIsKept) {
    memory_source source("ab\r", {}, EIO);
    text_input input(source, text_mode::posix);
    std::vector<char> buffer(8);
    // Posix mode has no pairs to wait for, so the CR comes out at once with the other two bytes.
    EXPECT_EQ(input.read(buffer), 3U);
    EXPECT_EQ(input.read(buffer), 0U);
    EXPECT_EQ(input.read(buffer), 0U);
    EXPECT_EQ(input.error(), EIO);
    EXPECT_EQ(source.reads_after_end(), 1U);
}

TEST(CharInput, DeliversBytesAsUnsignedThenEndOfInput) {
    memory_source source("\xff\r\n", {1});
    text_input text(source, text_mode::windows);
    char_input chars(text);
    // As a signed char, 0xff would be -1 and look like the end of input, so bytes have to arrive
    // as 0 to 255.
    EXPECT_EQ(chars.get(), 255);
    EXPECT_EQ(chars.get(), '\n');
    EXPECT_EQ(chars.get(), -1);
    EXPECT_EQ(chars.get(), -1);
}

// Sends the text through put byte by byte or through a single write, two paths that must give the
// same bytes. The flush has to come before the sink is looked at, as the output may still hold
// bytes in its buffer.
std::string encode(const std::string& text, bool bytewise, text_mode mode = text_mode::windows) {
    string_sink sink;
    text_output output(sink, mode);
    if (bytewise) {
        for (const char byte : text) {
            output.put(byte);
        }
    } else {
        output.write(text.data(), text.size());
    }
    output.flush();
    return sink.written;
}

TEST(OutputEncoding, EveryLineFeedGoesOutAsCrLf) {
    // Long enough to cross the buffer several times, with LF at every offset
    // of the vector copy.
    std::string text;
    for (std::size_t i = 0; i < 3 * text_output::capacity; ++i) {
        // Multiples of 17 fall at offsets 0, 1, 2 and so on modulo 16, so line feeds reach each
        // position of a 16-byte block. Those at multiples of 29 vary the distance between
        // neighbours.
        text += (i % 17 == 0 || i % 29 == 0) ? '\n' : static_cast<char>('a' + i % 26);
    }
    text += std::string("\r\0\xff", 3);
    const std::string expected = with_crlf(text);
    EXPECT_EQ(encode(text, false), expected);
    EXPECT_EQ(encode(text, true), expected);
    EXPECT_EQ(encode(text, false, text_mode::posix), text);
    EXPECT_EQ(encode(text, true, text_mode::posix), text);
}

TEST(OutputEncoding, AllLineFeedsDoubleWithoutOverflow) {
    // Each byte becomes two, so capacity + 3 line feeds make 2 * capacity + 6 bytes. Room in the
    // buffer must be reckoned by the bytes written, not by the bytes taken in.
    const std::string text(text_output::capacity + 3, '\n');
    EXPECT_EQ(encode(text, false), with_crlf(text));
}

// Refuses every write. write_all reports failure by returning an errno value, and 0 means success.
class failing_sink final : public byte_sink {
public:
    int write_all(std::span<const char> /*bytes*/) override {
        ++calls;
        return ENOSPC;
    }
    int calls = 0;
};

TEST(OutputEncoding, WriteFailureIsThrownWithItsReason) {
    failing_sink sink;
    text_output output(sink, text_mode::posix);
    output.put('x');
    try {
        output.flush();
        FAIL() << "no write_error";
    } catch (const write_error& failure) {
        EXPECT_EQ(failure.error, ENOSPC);
    }
    // One call in all: put only stored the byte, and flush did not try again after the failure.
    EXPECT_EQ(sink.calls, 1);
}

class counting_sink final : public byte_sink {
public:
    int write_all(std::span<const char> bytes) override {
        // The span only views the caller's memory, so the bytes are copied to be compared later.
        written += std::string(bytes.data(), bytes.size());
        ++writes;
        return 0;
    }
    std::string written;
    int writes = 0;
};

TEST(TiedOutput, IsFlushedBeforeEachRead) {
    memory_source source("abc", {1});
    counting_sink sink;
    text_input input(source, text_mode::posix);
    text_output output(sink, text_mode::posix);
    // From here on, a read first writes out what the output holds, so that pending text is seen
    // before the program waits for input.
    input.tie(output);
    std::vector<char> buffer(8);
    output.put('x');
    EXPECT_EQ(input.read(buffer), 1U);
    EXPECT_EQ(sink.written, "x");
    EXPECT_EQ(input.read(buffer), 1U);
    EXPECT_EQ(sink.writes, 1);  // nothing pending, nothing written
}

}  // namespace
}  // namespace ccomments::testing
