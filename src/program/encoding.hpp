#pragma once
// The byte encodings the program's messages and JSON output need: telling
// valid UTF-8, JSON string escapes, and base64 for bytes that are not text.
// The program stays one static binary on every platform, the Windows
// cross-builds included, so these few functions are its own rather than a
// library's; the tests check what they write with Python's json and base64.

#include <cstddef>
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

}  // namespace ccomments
