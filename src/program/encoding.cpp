#include "encoding.hpp"

#include <cstdint>

namespace ccomments {

namespace {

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

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = expected_length(lead);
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

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        if (static_cast<unsigned char>(bytes[0]) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        const std::size_t length = utf8_sequence_length(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && byte != '"' && byte != '\\') {
            out += byte;
            continue;
        }
        out += '\\';
        switch (byte) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\n': out += 'n'; break;
        case '\t': out += 't'; break;
        case '\r': out += 'r'; break;
        default:
            out += "u00";
            out += hex_digits[code >> 4U];
            out += hex_digits[code & 0xFU];
        }
    }
    out += '"';
}

void append_base64_string(std::string& out, std::string_view bytes) {
    out += '"';
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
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
        std::uint32_t group = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16U;
        if (left == 2) {
            group |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8U;
        }
        out += base64_digits[group >> 18U];
        out += base64_digits[(group >> 12U) & 63U];
        out += left == 2 ? base64_digits[(group >> 6U) & 63U] : '=';
        out += '=';
    }
    out += '"';
}

}  // namespace ccomments
