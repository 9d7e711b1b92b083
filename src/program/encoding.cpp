// UTF-8 validation, JSON string escapes and base64, as the messages and the
// JSON output need them (see encoding.hpp).

#include "encoding.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace ccomments {

namespace {

// Holds for 0x80 to 0xBF, the bytes whose top two bits are 10: 0x82 & 0xC0 is 0x80, while the lead
// byte 0xE2 gives 0xC0.
bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The second byte's range narrows after E0, ED, F0 and F4, to rule out
// overlong forms, surrogates and code points above U+10FFFF.
bool second_byte_fits(unsigned char lead, unsigned char second) {
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return is_continuation(second);
    }
}

// The sequence length a lead byte announces, judged from that byte alone, or 0 for one that can
// start no sequence: a continuation byte, 0xC0 and 0xC1 (overlong forms only), and 0xF5 upward
// (above U+10FFFF). The validator also uses it to tell how many bytes to wait for.
std::size_t expected_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

constexpr std::string_view hex_digits = "0123456789abcdef";

constexpr std::string_view base64_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The bytes that pass into a JSON string as they stand: ASCII but for the
// controls, the quote and the backslash.
constexpr auto plain_in_json = [] {
    // All entries start false, so the controls and everything from 0x80 up stay false without
    // being set; 0x7F counts as plain.
    std::array<bool, 256> plain{};
    for (unsigned code = 0x20; code < 0x80; ++code) {
        plain.at(code) = code != '"' && code != '\\';
    }
    return plain;
}();

// Eight bytes at a time, the length of the run of plain bytes at the start
// of `text`: a word holds none to escape when no byte in it is below 0x20, at
// or above 0x80, a quote or a backslash.
std::size_t plain_run_length(std::string_view text) {
    constexpr std::uint64_t ones = 0x0101010101010101U;
    constexpr std::uint64_t highs = 0x8080808080808080U;
    // Nonzero exactly when some byte of the word is zero. A borrow can also mark a byte above a
    // real zero, so the result tells whether there is one, not where.
    const auto has_zero_byte = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
    std::size_t length = 0;
    while (text.size() - length >= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        // Copied rather than read through a cast pointer, since the text may start at any
        // alignment.
        std::memcpy(&word, text.data() + length, sizeof word);
        // Each test turns a byte to look for into zero: clearing the low five bits does so for
        // bytes below 0x20 (0x0A becomes 0), and XOR with a repeated quote or backslash does so
        // for that character. The word itself contributes the high bits of non-ASCII bytes.
        const std::uint64_t special = (word | has_zero_byte(word & ~(ones * 0x1FU)) | has_zero_byte(word ^ (ones * '"')) |
                                       has_zero_byte(word ^ (ones * '\\'))) &
                                      highs;
        if (special != 0) {
            break;
        }
        length += sizeof word;
    }
    // Finds the exact stop inside the word that ended the loop above, and handles a tail shorter
    // than eight bytes.
    while (length < text.size() && plain_in_json[static_cast<unsigned char>(text[length])]) {
        ++length;
    }
    return length;
}

// Eight bytes at a time, the length of the run of ASCII bytes at the start
// of `bytes`.
std::size_t ascii_run_length(std::string_view bytes) {
    constexpr std::uint64_t highs = 0x8080808080808080U;
    std::size_t length = 0;
    while (bytes.size() - length >= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + length, sizeof word);
        if ((word & highs) != 0) {
            break;
        }
        length += sizeof word;
    }
    while (length < bytes.size() && static_cast<unsigned char>(bytes[length]) < 0x80) {
        ++length;
    }
    return length;
}

void append_escape(std::string& out, char byte) {
    out += '\\';
    switch (byte) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '\n': out += 'n'; break;
    case '\t': out += 't'; break;
    case '\r': out += 'r'; break;
    default: {
        const auto code = static_cast<unsigned char>(byte);
        out += "u00";
        out += hex_digits[code >> 4U];
        out += hex_digits[code & 0xFU];
    }
    }
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = expected_length(lead);
    // A sequence cut short by the end of `bytes` gives 0, just as a malformed one does: E2 82 AC
    // gives 3, E2 82 gives 0. A caller that must tell them apart compares the size with
    // expected_length, as feed does.
    if (length <= 1 || bytes.size() < length) {
        return length <= 1 ? length : 0;
    }
    if (!second_byte_fits(lead, static_cast<unsigned char>(bytes[1]))) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(static_cast<unsigned char>(bytes[i]))) {
            return 0;
        }
    }
    return length;
}

// performance-critical: comment text goes through here byte by byte under
// --json; the plain runs between escapes are appended whole.
bool append_json_string(std::string& out, std::string_view text) {
    const std::size_t restore = out.size();
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t run = plain_run_length(text.substr(at));
        out.append(text.substr(at, run));
        at += run;
        if (at == text.size()) {
            break;
        }
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            append_escape(out, text[at]);
            ++at;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text.substr(at));
        if (length == 0) {
            // Drops the opening quote and whatever was appended before the bad byte was met.
            out.resize(restore);
            return false;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    out += '"';
    return true;
}

void append_base64(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make 24 bits, read as four 6-bit digits: "Man" is 0x4D616E, digits 19, 22, 5
        // and 46, so "TWFu".
        const std::uint32_t group = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16U) |
                                    (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8U) |
                                    std::uint32_t{static_cast<unsigned char>(bytes[i + 2])};
        out += base64_digits[group >> 18U];
        out += base64_digits[(group >> 12U) & 63U];
        out += base64_digits[(group >> 6U) & 63U];
        out += base64_digits[group & 63U];
    }
    const std::size_t left = bytes.size() - i;
    if (left != 0) {
        // The one or two bytes left keep their places at the top of the group, with zeros below:
        // "M" gives 0x4D0000, digits 19 and 16, then "==". This padding would land in mid-text if
        // an earlier part were not a multiple of 3 long.
        std::uint32_t group = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16U;
        if (left == 2) {
            group |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8U;
        }
        out += base64_digits[group >> 18U];
        out += base64_digits[(group >> 12U) & 63U];
        out += left == 2 ? base64_digits[(group >> 6U) & 63U] : '=';
        out += '=';
    }
}

std::optional<std::string> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    // "==" is tried first, because such a text also ends with a single "=". Empty text has no
    // padding and decodes to an empty string.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Padding positions count as zero digits. An "=" anywhere else is not in the alphabet, so
        // the search fails and the text is refused.
        const std::size_t digit = i < text.size() - padding ? base64_digits.find(text[i]) : 0;
        if (digit == std::string_view::npos) {
            return std::nullopt;
        }
        group = (group << 6U) | static_cast<std::uint32_t>(digit);
        if (i % 4 == 3) {
            bytes += static_cast<char>(group >> 16U);
            bytes += static_cast<char>((group >> 8U) & 0xFFU);
            bytes += static_cast<char>(group & 0xFFU);
            group = 0;
        }
    }
    // Removes the zero bytes the padding produced: "TQ==" decodes to 4D 00 00 and keeps 4D.
    // Padding implies at least one full group, so the size cannot go below zero.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

// The base64 alphabet and "=" hold nothing that JSON must escape, so plain quotes are enough.
void append_base64_string(std::string& out, std::string_view bytes) {
    out += '"';
    append_base64(out, bytes);
    out += '"';
}

void append_json_escaped(std::string& out, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t run = plain_run_length(text.substr(at));
        out.append(text.substr(at, run));
        at += run;
        if (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
            append_escape(out, text[at]);
            ++at;
        }
        // Non-ASCII bytes are copied without a check, which lets a part begin or end inside a
        // sequence; validity must be settled beforehand, as by utf8_validator.
        const std::size_t multibyte = at;
        while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80) {
            ++at;
        }
        out.append(text.substr(multibyte, at - multibyte));
    }
}

void utf8_validator::feed(std::string_view bytes) {
    // Once a bad sequence is seen, further parts are ignored until finish resets the state.
    if (!valid_) {
        return;
    }
    if (partial_size_ != 0) {
        // The first held byte is a valid lead of a sequence of two to four bytes, since only
        // unfinished sequences are stored, so the array is large enough.
        const std::size_t wanted = expected_length(static_cast<unsigned char>(partial_[0]));
        while (partial_size_ < wanted && !bytes.empty()) {
            partial_.at(partial_size_++) = bytes.front();
            bytes.remove_prefix(1);
        }
        // This part ran out too, so the bytes gathered so far wait for the next one.
        if (partial_size_ < wanted) {
            return;
        }
        valid_ = utf8_sequence_length({partial_.data(), wanted}) == wanted;
        partial_size_ = 0;
        if (!valid_) {
            return;
        }
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        at += ascii_run_length(bytes.substr(at));
        if (at == bytes.size()) {
            return;
        }
        const std::size_t length = utf8_sequence_length(bytes.substr(at));
        if (length != 0) {
            at += length;
            continue;
        }
        // Invalid, or a sequence that goes on in the next part.
        const std::size_t left = bytes.size() - at;
        // With E2 82 at the end, two bytes are left of the three expected, so they are held. A
        // byte that starts no sequence expects 0 and fails here at once. A held sequence with a
        // wrong second byte is rejected when completed, or by finish.
        if (left >= expected_length(static_cast<unsigned char>(bytes[at]))) {
            valid_ = false;
            return;
        }
        std::memcpy(partial_.data(), bytes.data() + at, left);
        partial_size_ = left;
        return;
    }
}

bool utf8_validator::finish() {
    // Bytes still held mean the input ended inside a sequence, which is invalid. The answer is
    // taken before the reset; with nothing fed it is true.
    const bool valid = valid_ && partial_size_ == 0;
    valid_ = true;
    partial_size_ = 0;
    return valid;
}

}  // namespace ccomments
