#pragma once
// What the standard scanner (standard_scanner.inc) knows of characters and
// of its own steps, the same in every form it is compiled in: the classes of
// bytes a compiler's lexer tells apart, and the types the scanner's steps
// pass between them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ccomments::standard_lexing {

constexpr bool is_horizontal_space(int ch) { return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v'; }
constexpr bool is_letter(int ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
constexpr bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }
constexpr bool is_hex_digit(int ch) { return is_digit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }
constexpr bool is_identifier_start(int ch) { return is_letter(ch) || ch == '_' || ch == '$' || ch >= 0x80; }
constexpr bool is_identifier_continue(int ch) { return is_identifier_start(ch) || is_digit(ch); }
constexpr bool is_number_continue(int ch) {
    return is_letter(ch) || is_digit(ch) || ch == '_' || ch == '.' || ch >= 0x80;
}
constexpr bool follows_digit_separator(int ch) { return is_letter(ch) || is_digit(ch) || ch == '_'; }

// White space that leaves a line's start as it was: all but the line end.
constexpr bool is_blank(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v' || ch == '\r' || ch == '\0';
}

// The bytes that go on an identifier as they stand: none of them can begin a
// splice or a trigraph.
inline constexpr std::array<bool, 256> identifier_bytes = [] {
    std::array<bool, 256> table{};
    for (int ch = 0; ch != 256; ++ch) {
        table[static_cast<std::size_t>(ch)] = is_identifier_continue(ch);
    }
    return table;
}();

// The bytes that go on a number whatever it ends with: all but an exponent's
// sign and a digit separator, which depend on the bytes around them.
inline constexpr std::array<bool, 256> number_bytes = [] {
    std::array<bool, 256> table{};
    for (int ch = 0; ch != 256; ++ch) {
        table[static_cast<std::size_t>(ch)] = is_number_continue(ch);
    }
    return table;
}();

// The bytes that may stand in an identifier or a number ("+" and "-" after an
// exponent's letter): a word ends at any other byte of plain program text.
inline constexpr std::array<bool, 256> word_bytes = [] {
    std::array<bool, 256> table = identifier_bytes;
    for (const char ch : std::string_view(".+-")) {
        table[static_cast<unsigned char>(ch)] = true;
    }
    return table;
}();

// The bytes of program text that change nothing outside a word when no
// directive or header name is under way: white space but the line end, and
// the punctuation that neither opens a comment, a literal or a number nor
// begins a splice or a trigraph.
inline constexpr std::array<bool, 256> neutral_bytes = [] {
    std::array<bool, 256> table{};
    for (const char ch : std::string_view(" \t\v\f\r;,(){}[]=+-*&|!~^%:<>#@`")) {
        table[static_cast<unsigned char>(ch)] = true;
    }
    return table;
}();

// The bytes that stand for themselves in a literal: none ends it, escapes,
// nor begins a splice or a trigraph.
inline constexpr std::array<bool, 256> plain_literal_bytes = [] {
    std::array<bool, 256> table{};
    for (int ch = 0; ch != 256; ++ch) {
        table[static_cast<std::size_t>(ch)] = ch != '\'' && ch != '\\' && ch != '\n' && ch != '?';
    }
    return table;
}();

// The bytes after which a "<" may open a header name: the "(" of
// "__has_include (", and the blanks between.
inline constexpr std::array<bool, 256> opens_header_name_after = [] {
    std::array<bool, 256> table{};
    for (int ch = 0; ch != 256; ++ch) {
        table[static_cast<std::size_t>(ch)] = ch == '(' || is_blank(ch);
    }
    return table;
}();

constexpr bool is_delimiter_char(char ch) {
    constexpr std::string_view punctuation = "_{}[]#<>%:;.?*+-/^&|~!=,\"'";
    const auto code = static_cast<unsigned char>(ch);
    return is_letter(code) || is_digit(code) || punctuation.find(ch) != std::string_view::npos;
}

// The bytes that may stand in a raw string's delimiter, one lookup each.
inline constexpr std::array<bool, 256> delimiter_bytes = [] {
    std::array<bool, 256> table{};
    for (int ch = 0; ch != 256; ++ch) {
        table[static_cast<std::size_t>(ch)] = is_delimiter_char(static_cast<char>(ch));
    }
    return table;
}();

constexpr bool is_raw_prefix(std::string_view word) {
    return word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
}

enum class state : std::uint8_t { code, block_comment, line_comment, literal, raw_string, bad_raw_string };

// The program-text token the last character belongs to, when it can go on.
enum class word : std::uint8_t { none, identifier, number };

// Where a header name may come: after "#include" and the like, or after
// "__has_include(". A word that begins a line where the standard has header
// units may be the "import" or "export" of one (module_import); after a
// line's first "export", an "import" may follow (import_after_export).
enum class expecting : std::uint8_t {
    nothing,
    directive_name,
    header_name,
    has_include_paren,
    module_import,
    import_after_export,
};

// A character after line splices and trigraphs, and the bytes it takes, the
// splices before it included; or, as `ch`, one of these two.
constexpr int end_of_input = -1;
constexpr int need_more = -2;
struct logical_char {
    int ch;
    std::size_t size;
};

// A size that the bytes at hand cannot yet tell.
constexpr std::size_t undecided = ~std::size_t{0};

// The identifier or number that ends where a search stopped, or none.
struct word_before {
    word kind;
    const char* begin;
};

// A step of program text: what came of it.
enum class step : std::uint8_t {
    taken,       // p is past what it took
    not_taken,   // the word ended before the next character, which is still to take
    waiting,     // it needs bytes beyond the buffer; nothing changed
    left_state,  // a comment, literal or raw string began
    // Of plain text's stops alone:
    passed,       // the stop is plain: the search goes on past it
    plain_again,  // p is past what it took, after which plain text goes on
                  // with no word under way and nothing expected
};

}  // namespace ccomments::standard_lexing
