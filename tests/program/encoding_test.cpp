// UTF-8 told in parts and JSON text escaped in parts, as --json does for a
// comment too long to hold: every split of each input, two splits at every
// pair of places, must give what the whole does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/encoding.hpp"

namespace ccomments::testing {
namespace {

using namespace std::string_literals;

const std::vector<std::string> texts = {
    "plain ascii, long enough for a word at a time",
    "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 \x01\"\\\r\n\x7f",
    "\xc3",                        // cut off
    "a\xe2\x82",                   // cut off
    "\xf0\x9f\x98",                // cut off
    "\xc3\xa9\xff",                // not UTF-8 at the end
    "\xe0\x80\x80",                // overlong
    "\xed\xa0\x80",                // surrogate
    "\xf4\x90\x80\x80",            // above U+10FFFF
    "\x80 continuation alone",     // no lead
    "\xc3\xa9\xc3(\xc3\xa9",       // a lead with no continuation
    "ab\0cd\xf0\x9f\x98\x80\0"s,  // NUL
};

bool valid_in_parts(const std::vector<std::string_view>& parts) {
    utf8_validator validator;
    for (const std::string_view part : parts) {
        validator.feed(part);
    }
    return validator.finish();
}

TEST(Utf8InParts, AgreesWithTheWholeWhereverItIsSplit) {
    for (const std::string& text : texts) {
        std::string whole;
        const bool valid = append_json_string(whole, text);
        for (std::size_t first = 0; first <= text.size(); ++first) {
            for (std::size_t second = first; second <= text.size(); ++second) {
                const std::string_view view(text);
                const std::vector<std::string_view> parts = {view.substr(0, first), view.substr(first, second - first),
                                                             view.substr(second)};
                ASSERT_EQ(valid_in_parts(parts), valid) << ::testing::PrintToString(text) << " split at " << first
                                                        << " and " << second;
                if (valid) {
                    std::string escaped = "\"";
                    for (const std::string_view part : parts) {
                        append_json_escaped(escaped, part);
                    }
                    ASSERT_EQ(escaped + '"', whole) << " split at " << first << " and " << second;
                }
            }
        }
    }
}

TEST(Utf8InParts, StartsOverAfterEachFinish) {
    utf8_validator validator;
    validator.feed("\xff");
    EXPECT_FALSE(validator.finish());
    validator.feed("\xc3");
    EXPECT_FALSE(validator.finish());
    validator.feed("\xa9 a");
    EXPECT_FALSE(validator.finish());  // a continuation byte alone
    validator.feed("\xc3\xa9");
    EXPECT_TRUE(validator.finish());
}

// Base64 in parts of a multiple of 3 bytes but the last is the base64 of
// the whole.
TEST(Base64InParts, AgreesWithTheWhole) {
    const std::string bytes = "\xff\x00\x01 any bytes at all \xfe"s;
    std::string whole;
    append_base64_string(whole, bytes);
    for (std::size_t part = 3; part < bytes.size(); part += 3) {
        std::string in_parts = "\"";
        for (std::size_t at = 0; at < bytes.size(); at += part) {
            append_base64(in_parts, std::string_view(bytes).substr(at, part));
        }
        EXPECT_EQ(in_parts + '"', whole) << "parts of " << part;
    }
}

// Base64 read back gives the bytes written, whatever their count modulo 3;
// anything but padded RFC 4648 base64 is no base64.
TEST(Base64Decoding, ReadsBackWhatIsWrittenAndNothingElse) {
    const std::string bytes = "\xff\x00\x01 any bytes \xfe"s;
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        std::string written;
        append_base64(written, std::string_view(bytes).substr(0, size));
        EXPECT_EQ(decode_base64(written), bytes.substr(0, size)) << written;
    }
    for (const char* invalid : {"QQ", "QQ=", "Q===", "QQ=A", "QQ==QQ==", "QUJD\n", "QU*D", "QUJD "}) {
        EXPECT_EQ(decode_base64(invalid), std::nullopt) << invalid;
    }
}

}  // namespace
}  // namespace ccomments::testing
