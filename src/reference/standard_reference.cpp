// The reference for the language standards: the whole input in memory, lexed
// a token at a time in the manner of a compiler's lexer, where every
// character is read through line splices and trigraphs (`read`). Slow and
// plain on purpose; the library's standard scanner, which streams, is tested
// against it.

#include <string>
#include <string_view>

#include "library/lexing_rules.hpp"
#include "library/trigraph.hpp"
#include "reference_scanner.hpp"

namespace ccomments {

namespace {

constexpr int end_of_input = -1;

// A character after phases 1 and 2, and the bytes it takes, the splices
// before it included.
struct logical_char {
    int ch;
    std::size_t size;
};

bool is_horizontal_space(int ch) { return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v'; }
bool is_letter(int ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }
bool is_identifier_start(int ch) { return is_letter(ch) || ch == '_' || ch == '$' || ch >= 0x80; }
bool is_identifier_continue(int ch) { return is_identifier_start(ch) || is_digit(ch); }
bool is_number_continue(int ch) { return is_letter(ch) || is_digit(ch) || ch == '_' || ch == '.' || ch >= 0x80; }
bool follows_digit_separator(int ch) { return is_letter(ch) || is_digit(ch) || ch == '_'; }

// The characters a raw string's delimiter may hold.
bool is_delimiter_char(int ch) {
    return is_letter(ch) || is_digit(ch) || std::string_view("_{}[]#<>%:;.?*+-/^&|~!=,\"'").find(static_cast<char>(ch)) !=
                                                std::string_view::npos;
}

bool is_raw_prefix(const std::string& word) {
    return word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
}

bool is_hex_digit(int ch) { return is_digit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

class standard_lexer {
public:
    standard_lexer(std::string_view text, lexing_rules rules, comment_handler& handler)
        : text_(text), rules_(rules), handler_(handler) {}

    void run();

private:
    // Where a header name may stand next: after "#include" and the like, or
    // after "__has_include(" on an "#if" line; and, where the standard has
    // header units, after a line's first "import" or its "export import".
    enum class expecting { nothing, directive_name, header_name, has_include_paren, module_import, import_after_export };

    [[nodiscard]] int byte(std::size_t at) const {
        return at < text_.size() ? static_cast<unsigned char>(text_[at]) : end_of_input;
    }
    [[nodiscard]] std::size_t line_end_size(std::size_t at) const;
    [[nodiscard]] std::size_t splice_size(std::size_t at) const;
    [[nodiscard]] logical_char read(std::size_t at) const;
    [[nodiscard]] std::size_t hash_size(logical_char next) const;
    [[nodiscard]] std::size_t universal_character_name_size(std::size_t at) const;
    [[nodiscard]] bool names_header_directive(const std::string& word) const;
    [[nodiscard]] bool names_has_include(const std::string& word) const;

    void lex_comment_or_slash(logical_char slash);
    void lex_identifier(bool line_start, expecting expected);
    void lex_number();
    void lex_literal(int quote);
    void lex_raw_string(std::size_t quote_at);
    bool lex_header_name(logical_char less);
    void report(comment_kind kind, std::size_t begin, std::size_t end, bool closed);

    std::string_view text_;
    lexing_rules rules_;  // line_comments turned on by the first line comment
    comment_handler& handler_;
    std::size_t at_ = 0;
    bool line_start_ = true;
    expecting expecting_ = expecting::nothing;
    // On an "#if" or "#elif" line, the only one where "__has_include(" takes
    // a header name: the preprocessor reads it as such nowhere else.
    bool if_line_ = false;
    // Lines, counted up to each comment as it is reported.
    std::size_t counted_to_ = 0;
    std::uint64_t line_ = 1;
    std::size_t line_begin_ = 0;
};

std::size_t standard_lexer::line_end_size(std::size_t at) const {
    if (byte(at) == '\n') {
        return 1;
    }
    return byte(at) == '\r' && byte(at + 1) == '\n' ? 2 : 0;
}

// A backslash (or "??/" where trigraphs are on), optional horizontal space,
// a line end: its size, or 0.
std::size_t standard_lexer::splice_size(std::size_t at) const {
    std::size_t end = at;
    if (byte(end) == '\\') {
        end += 1;
    } else if (rules_.trigraphs && byte(end) == '?' && byte(end + 1) == '?' && byte(end + 2) == '/') {
        end += 3;
    } else {
        return 0;
    }
    while (is_horizontal_space(byte(end))) {
        ++end;
    }
    const std::size_t line_end = line_end_size(end);
    return line_end == 0 ? 0 : end + line_end - at;
}

logical_char standard_lexer::read(std::size_t at) const {
    std::size_t size = 0;
    while (const std::size_t splice = splice_size(at + size)) {
        size += splice;
    }
    const std::size_t first = at + size;
    if (rules_.trigraphs && byte(first) == '?' && byte(first + 1) == '?') {
        if (const int replacement = trigraph_replacement(byte(first + 2)); replacement >= 0) {
            return {replacement, size + 3};
        }
    }
    return {byte(first), size + (first < text_.size() ? 1 : 0)};
}

// The size of the "#" that `next` begins, or of "%:", its digraph, where the
// standard has digraphs; 0 when it begins neither.
std::size_t standard_lexer::hash_size(logical_char next) const {
    if (next.ch == '#') {
        return next.size;
    }
    if (next.ch != '%' || !rules_.digraphs) {
        return 0;
    }
    const logical_char colon = read(at_ + next.size);
    return colon.ch == ':' ? next.size + colon.size : 0;
}

// The size of the universal character name "\uXXXX" or "\UXXXXXXXX" that
// follows a backslash at `at`, or 0.
std::size_t standard_lexer::universal_character_name_size(std::size_t at) const {
    const logical_char kind = read(at);
    const int digits = kind.ch == 'u' ? 4 : kind.ch == 'U' ? 8 : 0;
    if (digits == 0) {
        return 0;
    }
    std::size_t size = kind.size;
    for (int i = 0; i != digits; ++i) {
        const logical_char digit = read(at + size);
        if (!is_hex_digit(digit.ch)) {
            return 0;
        }
        size += digit.size;
    }
    return size;
}

bool standard_lexer::names_header_directive(const std::string& word) const {
    return word == "include" || word == "include_next" || word == "import" || (rules_.embed && word == "embed");
}

bool standard_lexer::names_has_include(const std::string& word) const {
    return word == "__has_include" || word == "__has_include_next" || (rules_.embed && word == "__has_embed");
}

void standard_lexer::run() {
    for (;;) {
        const logical_char next = read(at_);
        const int ch = next.ch;
        if (ch == end_of_input) {
            return;
        }
        if (is_horizontal_space(ch) || ch == '\r' || ch == 0) {
            at_ += next.size;
            continue;
        }
        if (ch == '\n') {
            at_ += next.size;
            line_start_ = true;
            expecting_ = expecting::nothing;
            if_line_ = false;
            continue;
        }
        if (ch == '/') {
            lex_comment_or_slash(next);
            continue;
        }
        const bool was_line_start = line_start_;
        const expecting expected = expecting_;
        line_start_ = false;
        expecting_ = expecting::nothing;
        if (is_identifier_start(ch)) {
            lex_identifier(was_line_start, expected);
        } else if (is_digit(ch) || (ch == '.' && is_digit(read(at_ + next.size).ch))) {
            lex_number();
        } else if (ch == '"' || ch == '\'') {
            at_ += next.size;
            lex_literal(ch);
        } else if (const std::size_t hash = hash_size(next); hash != 0 && was_line_start) {
            at_ += hash;
            expecting_ = expecting::directive_name;
        } else if (ch == '(' && expected == expecting::has_include_paren) {
            at_ += next.size;
            expecting_ = expecting::header_name;
        } else if (ch == '<' && expected == expecting::header_name && lex_header_name(next)) {
            continue;
        } else {
            at_ += next.size;
        }
    }
}

void standard_lexer::lex_comment_or_slash(logical_char slash) {
    const std::size_t begin = at_ + slash.size - 1;  // the "/" after any splices
    const logical_char second = read(at_ + slash.size);
    std::size_t at = at_ + slash.size + second.size;
    if (second.ch == '*') {
        for (;;) {
            const logical_char next = read(at);
            if (next.ch == end_of_input) {
                report(comment_kind::block, begin, text_.size(), false);
                at_ = text_.size();
                return;
            }
            at += next.size;
            if (next.ch == '*') {
                const logical_char after = read(at);
                if (after.ch == '/') {
                    at_ = at + after.size;
                    report(comment_kind::block, begin, at_, true);
                    return;
                }
            }
        }
    }
    // Where the standard has no line comments, "//*" is a "/" and a block
    // comment, until a line comment turns them on, as in clang's lexer.
    if (second.ch == '/' && (rules_.line_comments || read(at).ch != '*')) {
        rules_.line_comments = true;
        for (;;) {
            const logical_char next = read(at);
            if (next.ch == end_of_input) {
                report(comment_kind::line, begin, text_.size(), false);
                at_ = text_.size();
                return;
            }
            at += next.size;
            if (next.ch == '\n') {
                report(comment_kind::line, begin, at, true);
                at_ = at;
                line_start_ = true;
                expecting_ = expecting::nothing;
                if_line_ = false;
                return;
            }
        }
    }
    at_ += slash.size;
    line_start_ = false;
    expecting_ = expecting::nothing;
}

// An identifier, and what may follow it: a raw string, a header name after
// "#include" or a header unit's "import", the "(" of "__has_include" on an
// "#if" line.
void standard_lexer::lex_identifier(bool line_start, expecting expected) {
    const expecting before = line_start && rules_.header_units ? expecting::module_import : expected;
    std::string word;
    for (logical_char next = read(at_); is_identifier_continue(next.ch); next = read(at_)) {
        word += static_cast<char>(next.ch);
        at_ += next.size;
    }
    const logical_char after = read(at_);
    if (rules_.raw_strings && after.ch == '"' && is_raw_prefix(word)) {
        lex_raw_string(at_ + after.size - 1);
    } else if (before == expecting::directive_name) {
        if_line_ = word == "if" || word == "elif";
        if (names_header_directive(word)) {
            expecting_ = expecting::header_name;
        }
    } else if ((before == expecting::module_import || before == expecting::import_after_export) &&
               word == "import") {
        expecting_ = expecting::header_name;
    } else if (before == expecting::module_import && word == "export") {
        expecting_ = expecting::import_after_export;
    } else if (if_line_ && names_has_include(word)) {
        expecting_ = expecting::has_include_paren;
    }
}

void standard_lexer::lex_number() {
    bool hexadecimal = false;
    int previous = 0;
    std::size_t length = 0;
    for (;;) {
        const logical_char next = read(at_);
        const bool exponent_sign =
            (next.ch == '+' || next.ch == '-') &&
            (previous == 'e' || previous == 'E' ||
             ((previous == 'p' || previous == 'P') && (hexadecimal || rules_.any_number_takes_binary_exponent_sign)));
        // A universal character name goes on a number as a letter does.
        const std::size_t name = next.ch == '\\' ? universal_character_name_size(at_ + next.size) : 0;
        if (name != 0) {
            previous = 0;
            length += 2;
            at_ += next.size + name;
            continue;
        }
        if (is_number_continue(next.ch) || exponent_sign) {
            hexadecimal = hexadecimal || (length == 1 && previous == '0' && (next.ch == 'x' || next.ch == 'X'));
            previous = next.ch;
            ++length;
            at_ += next.size;
            continue;
        }
        if (next.ch == '\'' && rules_.digit_separators) {
            const logical_char digit = read(at_ + next.size);
            if (follows_digit_separator(digit.ch)) {
                previous = 0;  // "1'e+5" ends before the "+"
                length += 2;
                at_ += next.size + digit.size;
                continue;
            }
        }
        return;
    }
}

void standard_lexer::lex_literal(int quote) {
    for (;;) {
        logical_char next = read(at_);
        const bool escaped = next.ch == '\\';
        if (escaped) {
            at_ += next.size;
            next = read(at_);
        }
        if (next.ch == end_of_input || next.ch == '\n') {
            return;  // unterminated: it ends before its line end
        }
        at_ += next.size;
        if (next.ch == quote && !escaped) {
            return;
        }
    }
}

// Raw bytes from the opening quote on: neither splices nor trigraphs.
void standard_lexer::lex_raw_string(std::size_t quote_at) {
    const std::size_t delimiter_at = quote_at + 1;
    std::size_t length = 0;
    while (length != 16 && is_delimiter_char(byte(delimiter_at + length))) {
        ++length;
    }
    if (byte(delimiter_at + length) != '(') {
        // No valid delimiter: the compilers take everything up to the next
        // quote as one bad token.
        const std::size_t quote = text_.find('"', delimiter_at);
        at_ = quote == std::string_view::npos ? text_.size() : quote + 1;
        return;
    }
    std::string closing(1, ')');
    closing.append(text_.substr(delimiter_at, length)).push_back('"');
    const std::size_t end = text_.find(closing, delimiter_at + length + 1);
    at_ = end == std::string_view::npos ? text_.size() : end + closing.size();
}

// A header name "<...>", its backslashes escaping, on one line; false, and
// nothing read, when there is none: the "<" is then an ordinary character.
bool standard_lexer::lex_header_name(logical_char less) {
    std::size_t at = at_ + less.size;
    for (;;) {
        logical_char next = read(at);
        const bool escaped = next.ch == '\\';
        if (escaped) {
            at += next.size;
            next = read(at);
        }
        if (next.ch == end_of_input || next.ch == '\n') {
            return false;
        }
        at += next.size;
        if (next.ch == '>' && !escaped) {
            at_ = at;
            return true;
        }
    }
}

void standard_lexer::report(comment_kind kind, std::size_t begin, std::size_t end, bool closed) {
    for (; counted_to_ < begin; ++counted_to_) {
        if (text_[counted_to_] == '\n') {
            ++line_;
            line_begin_ = counted_to_ + 1;
        }
    }
    comment_piece piece;
    piece.kind = kind;
    piece.start = {begin, line_, begin - line_begin_ + 1};
    piece.text = text_.substr(begin, end - begin);
    piece.first = true;
    piece.last = true;
    piece.closed = closed;
    handler_.on_piece(piece);
}

}  // namespace

void find_comments_in_standard(std::string_view input, language_standard standard, comment_handler& handler) {
    standard_lexer(input, rules_of(standard), handler).run();
}

}  // namespace ccomments
