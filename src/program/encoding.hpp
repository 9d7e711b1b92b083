#pragma once
// The byte encodings the program's messages and JSON output need: telling
// valid UTF-8, JSON string escapes, and base64 for bytes that are not text (written in
// --json, read back in --apply's edits).
// The program stays one static binary on every platform, the Windows
// cross-builds included, so these few functions are its own rather than a
// library's; the tests check what they write with Python's json and base64.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ccomments {

// The length of the well-formed UTF-8 sequence at the start of `bytes` (no
// overlong form, no surrogate, nothing above U+10FFFF), or 0 when it is not
// one. `bytes` is not empty.
std::size_t utf8_sequence_length(std::string_view bytes);

// Appends `text` as a JSON string with its quotes, when it is valid UTF-8;
// otherwise returns false and leaves `out` as it was.
bool append_json_string(std::string& out, std::string_view text);

// Appends `bytes` in base64 (RFC 4648, with padding) between double quotes.
void append_base64_string(std::string& out, std::string_view bytes);

// The bytes that `text`, base64 (RFC 4648: its alphabet, with padding, no
// line breaks), stands for; nothing when it is not such base64.
std::optional<std::string> decode_base64(std::string_view text);

// The two above in parts, for a text too long to hold: the inside of a JSON
// string for `text`, known to be valid UTF-8 as a whole (a part may begin or
// end inside a sequence), and the base64 of `bytes`, whose size must be a
// multiple of 3 in every part but the last.
void append_json_escaped(std::string& out, std::string_view text);
void append_base64(std::string& out, std::string_view bytes);

// Whether bytes fed in parts are valid UTF-8 as a whole: a sequence may
// straddle two parts.
class utf8_validator {
public:
    void feed(std::string_view bytes);
    // True when every byte fed since the last finish forms a whole,
    // well-formed sequence; then starts over.
    bool finish();

private:
    std::array<char, 4> partial_{};  // a sequence the last part cut off
    std::size_t partial_size_ = 0;
    bool valid_ = true;
};

}  // namespace ccomments
