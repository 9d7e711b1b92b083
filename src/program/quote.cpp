// Quoting names and arguments for messages on standard error, so that no
// byte of them acts on a terminal (see quote.hpp).

#include "quote.hpp"

#include "encoding.hpp"

namespace ccomments {

namespace {

void append_octal_escape(std::string& out, unsigned char code) {
    out += "'$'\\";
    out += static_cast<char>('0' + (code >> 6U));
    out += static_cast<char>('0' + ((code >> 3U) & 7U));
    out += static_cast<char>('0' + (code & 7U));
    out += "''";
}

// A UTF-8 sequence that is not a C1 control (U+0080 to U+009F, C2 80 to
// C2 9F) can be shown; its length, or 0.
std::size_t printable_sequence_length(std::string_view bytes) {
    const std::size_t length = utf8_sequence_length(bytes);
    const bool is_c1 = length == 2 && static_cast<unsigned char>(bytes[1]) <= 0x9F;
    return is_c1 ? 0 : length;
}

bool is_plain_ascii(char byte) {
    constexpr std::string_view safe_punctuation = "%+,-./:=@^_~";
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           safe_punctuation.find(byte) != std::string_view::npos;
}

// True when each byte of `name` is a printable UTF-8 sequence, or ASCII that
// `is_shown` takes as it stands.
template <typename Predicate>
bool shows_as_it_stands(std::string_view name, Predicate is_shown) {
    while (!name.empty()) {
        std::size_t length = 1;
        if (static_cast<unsigned char>(name[0]) >= 0x80) {
            length = printable_sequence_length(name);
        } else if (!is_shown(name[0])) {
            length = 0;
        }
        if (length == 0) {
            return false;
        }
        name.remove_prefix(length);
    }
    return true;
}

}  // namespace

std::string quoted(std::string_view argument) {
    std::string result = "'";
    while (!argument.empty()) {
        const auto code = static_cast<unsigned char>(argument[0]);
        std::size_t length = 1;
        if (argument[0] == '\'') {
            result += "'\\''";
        } else if (code < 0x20 || code == 0x7f) {
            append_octal_escape(result, code);
        } else if (code < 0x80) {
            result += argument[0];
        } else if (length = printable_sequence_length(argument); length != 0) {
            result.append(argument.substr(0, length));
        } else {
            // A C1 control in UTF-8 is escaped whole, both bytes.
            length = utf8_sequence_length(argument) == 2 ? 2 : 1;
            for (const char byte : argument.substr(0, length)) {
                append_octal_escape(result, static_cast<unsigned char>(byte));
            }
        }
        argument.remove_prefix(length);
    }
    result += '\'';
    return result;
}

std::string quoted_if_needed(std::string_view name) {
    return !name.empty() && shows_as_it_stands(name, is_plain_ascii) ? std::string(name) : quoted(name);
}

std::string quoted_if_unprintable(std::string_view name) {
    const auto is_printable = [](char byte) { return byte >= 0x20 && byte != 0x7f; };
    return shows_as_it_stands(name, is_printable) ? std::string(name) : quoted(name);
}

std::string message_about(std::string_view name) { return "ccomments: " + quoted_if_needed(name) + ": "; }

}  // namespace ccomments
