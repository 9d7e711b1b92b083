// The scanner for a language standard: see standard_scanner.hpp. The rules
// are those of the reference (reference/standard_reference.cpp), applied to a
// chunk of input at a time.

#include "standard_scanner.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "byte_search.hpp"
#include "trigraph.hpp"

namespace ccomments {

namespace {


constexpr bool is_horizontal_space(int ch) { return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v'; }
constexpr bool is_letter(int ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
constexpr bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }
constexpr bool is_identifier_start(int ch) { return is_letter(ch) || ch == '_' || ch == '$' || ch >= 0x80; }
constexpr bool is_identifier_continue(int ch) { return is_identifier_start(ch) || is_digit(ch); }
bool is_number_continue(int ch) { return is_letter(ch) || is_digit(ch) || ch == '_' || ch == '.' || ch >= 0x80; }
bool follows_digit_separator(int ch) { return is_letter(ch) || is_digit(ch) || ch == '_'; }

// The bytes that go on an identifier as they stand: none of them can begin a
// splice or a trigraph.
constexpr std::array<bool, 256> identifier_bytes = [] {
    std::array<bool, 256> table{};
    for (int ch = 0; ch != 256; ++ch) {
        table[static_cast<std::size_t>(ch)] = is_identifier_continue(ch);
    }
    return table;
}();

// The bytes that may stand in an identifier or a number ("+" and "-" after an
// exponent's letter): a word ends at any other byte of plain program text.
constexpr std::array<bool, 256> word_bytes = [] {
    std::array<bool, 256> table = identifier_bytes;
    for (const char ch : std::string_view(".+-")) {
        table[static_cast<unsigned char>(ch)] = true;
    }
    return table;
}();

// White space that leaves a line's start as it was: all but the line end.
constexpr bool is_blank(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v' || ch == '\r' || ch == '\0';
}

// The bytes of program text that change nothing outside a word when no
// directive or header name is under way: white space but the line end, and
// the punctuation that neither opens a comment, a literal or a number nor
// begins a splice or a trigraph.
constexpr std::array<bool, 256> neutral_bytes = [] {
    std::array<bool, 256> table{};
    for (const char ch : std::string_view(" \t\v\f\r;,(){}[]=+-*&|!~^%:<>#@`")) {
        table[static_cast<unsigned char>(ch)] = true;
    }
    return table;
}();

bool is_delimiter_char(char ch) {
    constexpr std::string_view punctuation = "_{}[]#<>%:;.?*+-/^&|~!=,\"'";
    const auto code = static_cast<unsigned char>(ch);
    return is_letter(code) || is_digit(code) || punctuation.find(ch) != std::string_view::npos;
}

bool is_raw_prefix(std::string_view word) {
    return word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
}

template <typename Set>
standard_scanner::searches searches_in(bool trigraphs) {
    if (trigraphs) {
        return {&Set::template find<'/', '\'', '"', '\\', '#', '<', '?'>, &Set::template find<'\n', '\\', '?'>,
                &Set::template find<'"', '\\', '\n', '?'>,       &Set::template find<'\'', '\\', '\n', '?'>,
                &Set::template find<'*'>,                        &Set::template find<')'>,
                &Set::template find<'"'>};
    }
    return {&Set::template find<'/', '\'', '"', '\\', '#', '<'>, &Set::template find<'\n', '\\'>,
            &Set::template find<'"', '\\', '\n'>,        &Set::template find<'\'', '\\', '\n'>,
            &Set::template find<'*'>,                    &Set::template find<')'>,
            &Set::template find<'"'>};
}

// A form this build lacks is the table walk's.
standard_scanner::searches searches_of(scan_kernel kernel, bool trigraphs) {
    switch (kernel) {
#ifdef CCOMMENTS_HAVE_SSE2
    case scan_kernel::sse2: return searches_in<sse2::search>(trigraphs);
#endif
#ifdef CCOMMENTS_HAVE_AVX2
    case scan_kernel::avx2: return searches_in<avx2::search>(trigraphs);
#endif
#ifdef CCOMMENTS_HAVE_NEON
    case scan_kernel::neon: return searches_in<neon::search>(trigraphs);
#endif
    default: return searches_in<portable::search>(trigraphs);
    }
}

}  // namespace

standard_scanner::standard_scanner(comment_handler& handler, scanner_options options, scan_kernel kernel)
    : handler_(handler),
      track_lines_(options.track_lines),
      rules_(rules_of(options.standard)),
      search_(searches_of(kernel, rules_.trigraphs)) {}

void standard_scanner::feed(const char* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    if (retry_size_ != 0) {
        feed_long_carry(data, size);
        return;
    }
    const char* resume = data;
    if (!carry_.empty()) {
        // The kept bytes with the chunk's first bytes behind them; when they
        // cannot be settled yet, with more of them.
        std::size_t taken = std::min(size, std::max<std::size_t>(64, carry_.size()));
        for (;;) {
            stitch_.assign(carry_);
            stitch_.append(data, taken);
            const char* const stitch_begin = stitch_.data();
            const char* const stitch_end = stitch_begin + stitch_.size();
            const char* const stop = scan(stitch_begin, stitch_end, fed_ - carry_.size(), false);
            count_lines_through(stop);
            const auto consumed = static_cast<std::size_t>(stop - stitch_begin);
            if (consumed >= carry_.size()) {
                resume = data + (consumed - carry_.size());
                carry_.clear();
                break;
            }
            if (taken == size) {
                carry_.assign(stop, stitch_end);
                retry_size_ = retry_factor * carry_.size();
                fed_ += size;
                return;
            }
            carry_.erase(0, consumed);
            taken = std::min(size, taken * 2);
        }
    }
    const char* const end = data + size;
    const char* const stop = scan(resume, end, fed_ + static_cast<std::uint64_t>(resume - data), false);
    count_lines_through(stop);
    fed_ += size;
    carry_.assign(stop, end);
}

// Kept bytes that could not be settled with a whole chunk behind them (a "/"
// and a long run of splices): the next chunks join them, and they are
// scanned again, in place, only once they have grown a few times over, so
// that a long undecided run costs time in proportion to its length.
void standard_scanner::feed_long_carry(const char* data, std::size_t size) {
    carry_.append(data, size);
    fed_ += size;
    if (carry_.size() < retry_size_) {
        return;
    }
    const char* const begin = carry_.data();
    const char* const stop = scan(begin, begin + carry_.size(), fed_ - carry_.size(), false);
    count_lines_through(stop);
    carry_.erase(0, static_cast<std::size_t>(stop - begin));
    retry_size_ = stop == begin ? retry_factor * carry_.size() : 0;
}

void standard_scanner::finish() {
    const char* const begin = carry_.data();
    const char* const stop = scan(begin, begin + carry_.size(), fed_ - carry_.size(), true);
    if (state_ == state::block_comment || state_ == state::line_comment) {
        report(stop, stop, true, false);
    }
    reset();
}

void standard_scanner::reset() {
    state_ = state::code;
    line_start_ = true;
    expecting_ = expecting::nothing;
    word_ = word::none;
    counted_through_ = 0;
    line_ = 1;
    line_start_offset_ = 0;
    fed_ = 0;
    carry_.clear();
    retry_size_ = 0;
}

const char* standard_scanner::scan(const char* begin, const char* end, std::uint64_t base, bool at_end) {
    begin_ = begin;
    end_ = end;
    base_ = base;
    at_end_ = at_end;
    const char* p = begin;
    for (;;) {
        bool left = false;
        switch (state_) {
        case state::code: left = run_code(p); break;
        case state::block_comment: left = run_block_comment(p, p); break;
        case state::line_comment: left = run_line_comment(p, p); break;
        case state::literal: left = run_literal(p); break;
        case state::raw_string: left = run_raw_string(p); break;
        case state::bad_raw_string: left = run_bad_raw_string(p); break;
        }
        if (!left) {
            return p;
        }
    }
}

std::size_t standard_scanner::splice_size(const char* p) const {
    const char* q = p;
    if (*q == '\\') {
        ++q;
    } else if (rules_.trigraphs && *q == '?') {
        const auto available = static_cast<std::size_t>(end_ - q);
        if (available >= 2 && q[1] != '?') {
            return 0;
        }
        if (available < 3) {
            return at_end_ ? 0 : undecided;
        }
        if (q[2] != '/') {
            return 0;
        }
        q += 3;
    } else {
        return 0;
    }
    while (q != end_ && is_horizontal_space(*q)) {
        ++q;
    }
    if (q == end_) {
        return at_end_ ? 0 : undecided;
    }
    if (*q == '\n') {
        return static_cast<std::size_t>(q + 1 - p);
    }
    if (*q != '\r') {
        return 0;
    }
    if (q + 1 == end_) {
        return at_end_ ? 0 : undecided;
    }
    return q[1] == '\n' ? static_cast<std::size_t>(q + 2 - p) : 0;
}

standard_scanner::logical_char standard_scanner::read(const char* p) const {
    std::size_t size = 0;
    for (;;) {
        size = static_cast<std::size_t>(past_line_feed_splices(p + size) - p);
        if (p + size == end_) {
            return at_end_ ? logical_char{end_of_input, size} : logical_char{need_more, 0};
        }
        const std::size_t splice = splice_size(p + size);
        if (splice == undecided) {
            return {need_more, 0};
        }
        if (splice == 0) {
            break;
        }
        size += splice;
    }
    const char* const first = p + size;
    if (rules_.trigraphs && *first == '?') {
        const auto available = static_cast<std::size_t>(end_ - first);
        if (available >= 3 && first[1] == '?') {
            const int replacement = trigraph_replacement(static_cast<unsigned char>(first[2]));
            if (replacement >= 0) {
                return {replacement, size + 3};
            }
        } else if (available < 3 && !at_end_ && (available == 1 || first[1] == '?')) {
            return {need_more, 0};
        }
    }
    return {static_cast<unsigned char>(*first), size + 1};
}

// Past the run of the usual splices, a backslash and LF each, that begins at
// p: they are taken at once.
const char* standard_scanner::past_line_feed_splices(const char* p) const {
    while (end_ - p >= 2 && p[0] == '\\' && p[1] == '\n') {
        p += 2;
    }
    return p;
}

// Most bytes are neither a backslash nor a "?": themselves, as read.
[[gnu::always_inline]] inline standard_scanner::logical_char standard_scanner::read_plain(const char* p) const {
    if (p != end_ && *p != '\\' && *p != '?') {
        return {static_cast<unsigned char>(*p), 1};
    }
    return read(p);
}

bool standard_scanner::run_code(const char*& p) {
    while (p != end_) {
        const step taken = word_ == word::none && expecting_ == expecting::nothing ? step_from_plain_text(p)
                                                                                   : step_code(p);
        if (taken == step::waiting) {
            return false;
        }
        if (taken == step::left_state) {
            return true;
        }
    }
    return false;
}

// Plain text in bulk, then the step at the byte it ends at.
[[gnu::always_inline]] inline standard_scanner::step standard_scanner::step_from_plain_text(const char*& p) {
    skip_plain_text(p);
    if (p == end_) {
        return step::waiting;
    }
    const step common = take_common_step(p);
    return common != step::not_taken ? common : step_code(p);
}

// One step of program text at p, a character as read.
[[gnu::always_inline]] inline standard_scanner::step standard_scanner::step_code(const char*& p) {
    // A splice changes nothing: taken alone, so that a long run of them is
    // not one character that waits on the next chunk.
    const std::size_t splice = *p == '\\' || *p == '?' ? splice_size(p) : 0;
    if (splice != 0) {
        if (splice == undecided) {
            return step::waiting;
        }
        p = past_line_feed_splices(p + splice);
        return step::taken;
    }
    const logical_char next = read_plain(p);
    if (next.ch == need_more) {
        return step::waiting;
    }
    if (next.ch == end_of_input) {
        p = end_;
        return step::waiting;
    }
    const step taken = word_ == word::none ? step::not_taken : step_in_word(p, next);
    return taken != step::not_taken ? taken : step_token(p, next);
}

// The most common steps after plain text, taken at once: a line comment
// (waiting when it runs on past the buffer) and the opening of a literal.
[[gnu::always_inline]] inline standard_scanner::step standard_scanner::take_common_step(const char*& p) {
    if (p[0] == '/' && p + 1 != end_ && p[1] == '/') {
        const char* const opening = p;
        open_comment(comment_kind::line, opening);
        state_ = state::line_comment;
        p += 2;
        return run_line_comment(opening, p) ? step::taken : step::waiting;
    }
    if ((p[0] == '"' || p[0] == '\'') && word_ == word::none) {
        quote_ = *p++;
        state_ = state::literal;
        line_start_ = false;
        return step::left_state;
    }
    return step::not_taken;
}

// Plain program text, from p up to the next byte that needs a step of its own
// or the end of the buffer, with the state there worked out from the bytes
// before it. A "<" needs its step only where a header name may follow. Every
// word in the text begins after a byte that ends words, or where the text
// begins, no word being under way there.
void standard_scanner::skip_plain_text(const char*& p) {
    const char* const run = p;
    const bool line_start_at_run = line_start_;
    const char* at = p;
    for (;; ++at) {
        at = search_.plain_text(at, end_);
        if (at == end_ || *at == '/' || *at == '\'' || *at == '"' || !passes_as_plain(run, at)) {
            break;
        }
    }
    if (at == end_ && at != run && at[-1] == '.' && !at_end_) {
        --at;  // whether it begins a number, the next byte tells
    }
    settle_at(run, line_start_at_run, at);
    p = at;
}

// The state at `at` as the steps would have left it, from the plain text
// [run, at), which began with no word under way and nothing expected.
void standard_scanner::settle_at(const char* run, bool line_start_at_run, const char* at) {
    if (at == run) {
        return;
    }
    const char stop = at != end_ ? *at : '\0';
    if (stop == '/' && at + 1 != end_ && at[1] == '/') {
        return;  // a line comment: the line end that ends it leaves no word and nothing expected
    }
    before_word_ = expecting::nothing;
    if (word_bytes[static_cast<unsigned char>(at[-1])]) {
        const word_before last = last_word(run, at);
        if (last.kind != word::none) {
            word_ = last.kind;
            line_start_ = false;
            expecting_ = expecting::nothing;
            word_length_ = static_cast<std::size_t>(at - last.begin);
            std::memcpy(word_text_, last.begin, std::min(word_length_, word_capacity));
            previous_in_number_ = static_cast<unsigned char>(at[-1]);
            hexadecimal_ = word_ == word::number && word_length_ >= 2 && last.begin[0] == '0' &&
                           (last.begin[1] == 'x' || last.begin[1] == 'X');
            return;
        }
    }
    if (stop == '\'' || stop == '"') {
        line_start_ = false;  // a literal's step resets the rest
        return;
    }
    const char* const blanks = blanks_before(run, at);
    line_start_ = blanks == run ? line_start_at_run : blanks[-1] == '\n';
    expecting_ = stop != '#' ? expecting_after(run, blanks) : expecting::nothing;
}

// The words of [run, end) lexed from the last byte before `end` that ends
// words: the tokens of program text but words are single bytes here, none of
// them a splice, a trigraph, or the start of a comment or literal.
standard_scanner::word_before standard_scanner::last_word(const char* run, const char* end) const {
    const char* q = end;
    while (q != run && word_bytes[static_cast<unsigned char>(q[-1])]) {
        --q;
    }
    word_before last{word::none, nullptr};
    bool hexadecimal = false;
    for (; q != end; ++q) {
        const int ch = static_cast<unsigned char>(*q);
        if (last.kind == word::identifier && is_identifier_continue(ch)) {
            continue;
        }
        if (last.kind == word::number && number_goes_on(last.begin, q, hexadecimal)) {
            continue;
        }
        hexadecimal = false;
        if (is_digit(ch) || (ch == '.' && q + 1 != end && is_digit(static_cast<unsigned char>(q[1])))) {
            last = {word::number, q};
        } else if (is_identifier_start(ch)) {
            last = {word::identifier, q};
        } else {
            last = {word::none, nullptr};
        }
    }
    return last;
}

// Whether the byte at `at`, which the search stopped at, is plain all the
// same: a "<" that opens no header name, a backslash that begins no splice, a
// "?" that begins no trigraph, a "#" after a token on its line.
bool standard_scanner::passes_as_plain(const char* run, const char* at) const {
    const auto available = end_ - at;  // fewer than a step needs: undecided, so not plain
    switch (*at) {
    case '<': return !may_open_header_name(run, at);
    case '\\': return available >= 2 && !is_blank(at[1]) && at[1] != '\n';
    case '?':
        return available >= 2 &&
               (at[1] != '?' || (available >= 3 && trigraph_replacement(static_cast<unsigned char>(at[2])) < 0));
    case '#': return at != run && !is_blank(at[-1]) && at[-1] != '\n';
    default: return false;  // "/" and the quotes: always a step
    }
}

// Whether the "<" at `at` follows "__has_include (" in the plain text [run, at).
bool standard_scanner::may_open_header_name(const char* run, const char* at) const {
    if (at == run || (at[-1] != '(' && !is_blank(at[-1]))) {
        return false;  // the usual "<": a template's, a comparison's, a shift's
    }
    const char* const blanks = blanks_before(run, at);
    return blanks != run && blanks[-1] == '(' && expecting_after(run, blanks) == expecting::header_name;
}

// Whether the number that begins at `begin` goes on at q, as step_in_number
// has it; `hexadecimal` says, and learns, whether it began "0x".
bool standard_scanner::number_goes_on(const char* begin, const char* q, bool& hexadecimal) const {
    const int ch = static_cast<unsigned char>(*q);
    const int previous = static_cast<unsigned char>(q[-1]);
    hexadecimal = hexadecimal || (q - begin == 1 && previous == '0' && (ch == 'x' || ch == 'X'));
    return continues_number(previous, ch, hexadecimal);
}

// Whether `ch` goes on a number whose last character is `previous`: a
// character of a pp-number, or the sign after an exponent's letter.
bool standard_scanner::continues_number(int previous, int ch, bool hexadecimal) const {
    const bool exponent_sign =
        (ch == '+' || ch == '-') &&
        (previous == 'e' || previous == 'E' ||
         ((previous == 'p' || previous == 'P') && (hexadecimal || rules_.any_number_takes_binary_exponent_sign)));
    return is_number_continue(ch) || exponent_sign;
}

// Whether the identifier that ends at `end` is "__has_include" or
// "__has_include_next".
bool standard_scanner::is_has_include_before(const char* run, const char* end) const {
    if (end == run || (end[-1] != 'e' && end[-1] != 't')) {
        return false;
    }
    const word_before last = last_word(run, end);
    if (last.kind != word::identifier) {
        return false;
    }
    const std::string_view name(last.begin, static_cast<std::size_t>(end - last.begin));
    return name == "__has_include" || name == "__has_include_next";
}

// Where the white space but line ends before `at` begins, in [run, at).
const char* standard_scanner::blanks_before(const char* run, const char* at) {
    while (at != run && is_blank(at[-1])) {
        --at;
    }
    return at;
}

// What plain text [run, end) leaves expected after it, when it ends with no
// word under way: a header name after "__has_include (", its parenthesis
// after "__has_include", else nothing.
standard_scanner::expecting standard_scanner::expecting_after(const char* run, const char* end) const {
    if (end == run) {
        return expecting::nothing;
    }
    if (end[-1] == '(') {
        return is_has_include_before(run, blanks_before(run, end - 1)) ? expecting::header_name : expecting::nothing;
    }
    return is_has_include_before(run, end) ? expecting::has_include_paren : expecting::nothing;
}

// The identifier or number goes on, opens a raw string, or ends before `next`.
[[gnu::always_inline]] inline standard_scanner::step standard_scanner::step_in_word(const char*& p, logical_char next) {
    return word_ == word::identifier ? step_in_identifier(p, next) : step_in_number(p, next);
}

[[gnu::always_inline]] inline standard_scanner::step standard_scanner::step_in_identifier(const char*& p,
                                                                                          logical_char next) {
    const int ch = next.ch;
    if (is_identifier_continue(ch)) {
        add_to_word(ch);
        p += next.size;
        // The rest of a run of plain bytes at once.
        for (; p != end_ && identifier_bytes[static_cast<unsigned char>(*p)]; ++p) {
            if (word_length_ < word_capacity) {
                word_text_[word_length_] = *p;
            }
            ++word_length_;
        }
        return step::taken;
    }
    if (ch == '"' && rules_.raw_strings && is_raw_prefix(word_text())) {
        return step_raw_string_opening(p, next) ? step::left_state : step::waiting;
    }
    end_word();
    return step::not_taken;
}

[[gnu::always_inline]] inline standard_scanner::step standard_scanner::step_in_number(const char*& p,
                                                                                      logical_char next) {
    const int ch = next.ch;
    if (continues_number(previous_in_number_, ch, hexadecimal_)) {
        add_to_word(ch);
        p += next.size;
        // The rest of a run of digits and letters at once.
        for (; p != end_ && word_length_ > 1 && identifier_bytes[static_cast<unsigned char>(*p)] && *p != '$'; ++p) {
            previous_in_number_ = static_cast<unsigned char>(*p);
            ++word_length_;
        }
        return step::taken;
    }
    if (ch == '\'' && rules_.digit_separators) {
        const logical_char after = read(p + next.size);
        if (after.ch == need_more) {
            return step::waiting;
        }
        if (follows_digit_separator(after.ch)) {
            word_length_ += 2;
            previous_in_number_ = 0;  // "1'e+5" ends before the "+"
            p += next.size + after.size;
            return step::taken;
        }
    }
    end_word();
    return step::not_taken;
}

// A character outside any identifier or number: white space, a line end, the
// start of a token.
[[gnu::always_inline]] inline standard_scanner::step standard_scanner::step_token(const char*& p, logical_char next) {
    const int ch = next.ch;
    if (skip_space(p, next)) {
        return step::taken;
    }
    if (ch == '/') {
        if (!step_slash(p, next)) {
            return step::waiting;
        }
        return state_ == state::code ? step::taken : step::left_state;
    }
    const expecting expected = expecting_;
    if (ch == '<' && expected == expecting::header_name) {
        if (!step_header_name(p, next)) {
            return step::waiting;
        }
        line_start_ = false;
        expecting_ = expecting::nothing;
        return step::taken;
    }
    bool number = is_digit(ch);
    if (ch == '.') {
        const logical_char after = read(p + next.size);
        if (after.ch == need_more) {
            return step::waiting;
        }
        number = is_digit(after.ch);
    }
    const bool was_line_start = line_start_;
    line_start_ = false;
    expecting_ = expecting::nothing;
    p += next.size;
    if (number) {
        start_word(word::number, ch, expected);
    } else if (is_identifier_start(ch)) {
        start_word(word::identifier, ch, expected);
    } else if (ch == '"' || ch == '\'') {
        quote_ = static_cast<char>(ch);
        state_ = state::literal;
        return step::left_state;
    } else if (ch == '#' && was_line_start) {
        expecting_ = expecting::directive_name;
    } else if (ch == '(' && expected == expecting::has_include_paren) {
        expecting_ = expecting::header_name;
    }
    return step::taken;
}

// White space, a line end, or a run of neutral bytes: true with p past it.
[[gnu::always_inline]] inline bool standard_scanner::skip_space(const char*& p, logical_char next) {
    const int ch = next.ch;
    if (!line_start_ && expecting_ == expecting::nothing && next.size == 1 && neutral_bytes[static_cast<unsigned char>(ch)]) {
        for (++p; p != end_ && neutral_bytes[static_cast<unsigned char>(*p)]; ++p) {
        }
        return true;
    }
    if (!is_blank(ch) && ch != '\n') {
        return false;
    }
    if (ch == '\n') {
        line_start_ = true;
        expecting_ = expecting::nothing;
    }
    p += next.size;
    while (p != end_ && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    return true;
}

void standard_scanner::start_word(word kind, int ch, expecting before) {
    word_ = kind;
    before_word_ = before;
    word_length_ = 0;
    previous_in_number_ = 0;
    hexadecimal_ = false;
    add_to_word(ch);
}

[[gnu::always_inline]] inline void standard_scanner::add_to_word(int ch) {
    if (word_length_ < word_capacity) {
        word_text_[word_length_] = static_cast<char>(ch);
    }
    hexadecimal_ = hexadecimal_ || (word_length_ == 1 && previous_in_number_ == '0' && (ch == 'x' || ch == 'X'));
    previous_in_number_ = ch;
    ++word_length_;
}

std::string_view standard_scanner::word_text() const {
    return word_length_ <= word_capacity ? std::string_view(word_text_, word_length_) : std::string_view();
}

// An identifier that ends may be a directive's name, or __has_include.
void standard_scanner::end_word() {
    if (word_ == word::identifier) {
        const std::string_view text = word_text();
        if (before_word_ == expecting::directive_name &&
            (text == "include" || text == "include_next" || text == "import")) {
            expecting_ = expecting::header_name;
        } else if (text == "__has_include" || text == "__has_include_next") {
            expecting_ = expecting::has_include_paren;
        }
    }
    word_ = word::none;
}

bool standard_scanner::step_slash(const char*& p, logical_char slash) {
    const logical_char second = read_plain(p + slash.size);
    if (second.ch == need_more) {
        return false;
    }
    const char* const opening = p + slash.size - 1;  // the "/" after any splices
    if (second.ch == '*') {
        open_comment(comment_kind::block, opening);
        state_ = state::block_comment;
        p += slash.size + second.size;
        run_block_comment(opening, p);
        return true;
    }
    if (second.ch == '/') {
        open_comment(comment_kind::line, opening);
        state_ = state::line_comment;
        p += slash.size + second.size;
        run_line_comment(opening, p);
        return true;
    }
    line_start_ = false;
    expecting_ = expecting::nothing;
    p += slash.size;
    return true;
}

bool standard_scanner::step_raw_string_opening(const char*& p, logical_char quote) {
    const char* const delimiter = p + quote.size;
    std::size_t length = 0;
    while (length != delimiter_capacity && delimiter + length != end_ && is_delimiter_char(delimiter[length])) {
        ++length;
    }
    const bool delimiter_ends = delimiter + length != end_;
    if (!delimiter_ends && !at_end_) {
        return false;
    }
    word_ = word::none;
    if (delimiter_ends && delimiter[length] == '(') {
        std::memcpy(delimiter_, delimiter, length);
        delimiter_length_ = length;
        state_ = state::raw_string;
        p = delimiter + length + 1;
    } else {
        // No valid delimiter: the compilers take everything up to the next
        // quote as one bad token.
        state_ = state::bad_raw_string;
        p = delimiter;
    }
    return true;
}

// A header name "<...>" on one line, its backslashes escaping; with none,
// the "<" alone.
bool standard_scanner::step_header_name(const char*& p, logical_char less) {
    const char* q = p + less.size;
    for (;;) {
        logical_char next = read_plain(q);
        const bool escaped = next.ch == '\\';
        if (escaped) {
            q += next.size;
            next = read_plain(q);
        }
        if (next.ch == need_more) {
            return false;
        }
        if (next.ch == end_of_input || next.ch == '\n') {
            p += less.size;
            return true;
        }
        q += next.size;
        if (next.ch == '>' && !escaped) {
            p = q;
            return true;
        }
    }
}

bool standard_scanner::run_block_comment(const char* run, const char*& p) {
    for (;;) {
        const char* const star = search_.block_comment(p, end_);
        if (star == end_) {
            report_run(run, end_);
            p = end_;
            return false;
        }
        const logical_char after = read_plain(star + 1);
        if (after.ch == need_more) {
            report_run(run, star);
            p = star;
            return false;
        }
        p = star + 1;
        if (after.ch == '/') {
            p += after.size;
            report(run, p, true, true);
            state_ = state::code;
            return true;
        }
    }
}

bool standard_scanner::run_line_comment(const char* run, const char*& p) {
    for (;;) {
        const char* const hit = search_.line_comment(p, end_);
        if (hit == end_) {
            report_run(run, end_);
            p = end_;
            return false;
        }
        if (*hit == '\n') {
            p = hit + 1;
            report(run, p, true, true);
            state_ = state::code;
            line_start_ = true;
            expecting_ = expecting::nothing;
            return true;
        }
        const std::size_t splice = splice_size(hit);
        if (splice == undecided) {
            report_run(run, hit);
            p = hit;
            return false;
        }
        p = hit + (splice != 0 ? splice : 1);
    }
}

const char* standard_scanner::find_in_literal(const char* p) const {
    // Most literals are short: their first bytes one at a time, before a search.
    for (const char* const near = p + std::min<std::ptrdiff_t>(end_ - p, 8); p != near; ++p) {
        if (*p == quote_ || *p == '\\' || *p == '\n' || (rules_.trigraphs && *p == '?')) {
            return p;
        }
    }
    return quote_ == '"' ? search_.string_literal(p, end_) : search_.character_literal(p, end_);
}

// An unterminated literal ends before its line end, which program text then
// reads.
bool standard_scanner::run_literal(const char*& p) {
    for (;;) {
        const char* const hit = find_in_literal(p);
        if (hit == end_) {
            p = end_;
            return false;
        }
        const logical_char next = read_plain(hit);
        if (next.ch == need_more) {
            p = hit;
            return false;
        }
        if (next.ch == end_of_input) {
            p = end_;
            return false;
        }
        if (next.ch == '\n' || next.ch == quote_) {
            p = next.ch == '\n' ? hit : hit + next.size;
            state_ = state::code;
            return true;
        }
        if (next.ch != '\\') {
            p = hit + next.size;
            continue;
        }
        // An escape takes the next character, whatever it is, but a line end.
        const logical_char escaped = read_plain(hit + next.size);
        if (escaped.ch == need_more) {
            p = hit;
            return false;
        }
        if (escaped.ch == end_of_input) {
            p = end_;
            return false;
        }
        p = hit + next.size;
        if (escaped.ch == '\n') {
            state_ = state::code;
            return true;
        }
        p += escaped.size;
    }
}

bool standard_scanner::run_raw_string(const char*& p) {
    for (;;) {
        const char* const paren = search_.raw_string(p, end_);
        if (paren == end_) {
            p = end_;
            return false;
        }
        if (static_cast<std::size_t>(end_ - paren) < delimiter_length_ + 2) {
            // Too few bytes to close here; at the end of the input, none come.
            p = at_end_ ? end_ : paren;
            return false;
        }
        p = paren + 1;
        if (std::memcmp(p, delimiter_, delimiter_length_) == 0 && p[delimiter_length_] == '"') {
            p += delimiter_length_ + 1;
            state_ = state::code;
            return true;
        }
    }
}

bool standard_scanner::run_bad_raw_string(const char*& p) {
    const char* const quote = search_.quote(p, end_);
    if (quote == end_) {
        p = end_;
        return false;
    }
    p = quote + 1;
    state_ = state::code;
    return true;
}

void standard_scanner::open_comment(comment_kind kind, const char* at) {
    piece_.kind = kind;
    piece_.first = true;
    piece_.start.offset = offset_of(at);
    if (track_lines_) {
        count_lines_through(at);
        piece_.start.line = line_;
        piece_.start.column = piece_.start.offset - line_start_offset_ + 1;
    }
}

void standard_scanner::report_run(const char* begin, const char* end) {
    if (end != begin) {
        report(begin, end, false, false);
    }
}

void standard_scanner::report(const char* begin, const char* end, bool last, bool closed) {
    piece_.text = {begin, static_cast<std::size_t>(end - begin)};
    piece_.last = last;
    piece_.closed = closed;
    handler_.on_piece(piece_);
    piece_.first = false;
}

void standard_scanner::count_lines_through(const char* p) {
    if (!track_lines_) {
        return;
    }
    const std::uint64_t target = offset_of(p);
    if (target <= counted_through_) {
        return;
    }
    const line_feeds found = count_line_feeds(begin_ + (counted_through_ - base_), p);
    if (found.count != 0) {
        line_ += found.count;
        line_start_offset_ = offset_of(found.last) + 1;
    }
    counted_through_ = target;
}

}  // namespace ccomments
