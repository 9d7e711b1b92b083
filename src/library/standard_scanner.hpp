#pragma once
// The scanner for a language standard (scanner_options::standard): comments
// lexed as a compiler lexes them, with line splices, trigraphs where the
// standard has them, digit separators, raw strings and header names. It is
// fed chunks as the block scanner is, and reports pieces in the same way.
//
// Program text is searched in bulk for the few bytes that need a step of their
// own: those that may open a comment, a literal, a raw string or a header
// name, or begin a splice, a trigraph or a directive. The state at such a byte
// (the identifier or number it ends, whether its line has had a token, whether
// a header name may follow) is worked out from the bytes just before it. From
// there, every character is read through `read`, which folds line splices and
// trigraphs in, as a compiler's lexer does, until the text is plain again.
// Comments, literals and raw strings are searched in bulk for the few bytes
// that can end them.
//
// Each step decides from the bytes it needs and changes nothing until it has
// them: where they run past the chunk, scanning stops before the step, and
// the bytes from there are kept and scanned again, with the next chunk's
// first bytes behind them. A step needs a few bytes, except after a backslash
// followed by a long run of spaces, after a "/" followed by a run of splices,
// which needs the character after them, and after "#include <", which needs
// the rest of its line. Kept bytes that a whole chunk did not settle are
// scanned again only once they have grown a few times over.
//
// performance-critical; please benchmark (bench/scanner_benchmark.cpp).

#include <ccomments/ccomments.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lexing_rules.hpp"
#include "scan_kernel.hpp"

namespace ccomments {

class standard_scanner {
public:
    // Searches with the byte search of `kernel`'s instruction set.
    standard_scanner(comment_handler& handler, scanner_options options, scan_kernel kernel);

    void feed(const char* data, std::size_t size);
    void finish();
    [[nodiscard]] std::uint64_t offset() const { return fed_; }
    [[nodiscard]] std::uint64_t settled() const { return fed_ - carry_.size(); }

    // The searches the scanner makes, in one instruction set: for each state,
    // the first byte that may change it, or the end.
    using find_function = const char* (*)(const char* p, const char* end);
    struct searches {
        find_function plain_text;
        find_function line_comment;
        find_function string_literal;
        find_function character_literal;
        find_function block_comment;  // its "*"
        find_function raw_string;     // its ")"
        find_function quote;          // that ends a bad raw string
    };

private:
    enum class state : std::uint8_t { code, block_comment, line_comment, literal, raw_string, bad_raw_string };
    // The program-text token the last character belongs to, when it can go on.
    enum class word : std::uint8_t { none, identifier, number };
    // Where a header name may come: after "#include" and the like, or after
    // "__has_include(".
    enum class expecting : std::uint8_t { nothing, directive_name, header_name, has_include_paren };

    // A character after line splices and trigraphs, and the bytes it takes,
    // the splices before it included; or, as `ch`, one of these two.
    static constexpr int end_of_input = -1;
    static constexpr int need_more = -2;
    struct logical_char {
        int ch;
        std::size_t size;
    };
    static constexpr std::size_t undecided = ~std::size_t{0};

    void feed_long_carry(const char* data, std::size_t size);
    const char* scan(const char* begin, const char* end, std::uint64_t base, bool at_end);

    // The size of the splice at p, 0 when there is none, or `undecided`.
    [[nodiscard]] std::size_t splice_size(const char* p) const;
    [[nodiscard]] logical_char read(const char* p) const;
    [[nodiscard]] logical_char read_plain(const char* p) const;
    [[nodiscard]] const char* past_line_feed_splices(const char* p) const;

    // Each run goes on from p; true when it left its state with p past what
    // it took, false when it stopped at the end of the buffer or before bytes
    // it cannot yet decide, with p there.
    bool run_code(const char*& p);
    void skip_plain_text(const char*& p);

    // The identifier or number that ends at `end` in plain text that began at
    // `run`, or none.
    struct word_before {
        word kind;
        const char* begin;
    };
    [[nodiscard]] word_before last_word(const char* run, const char* end) const;
    [[nodiscard]] bool number_goes_on(const char* begin, const char* q, bool& hexadecimal) const;
    [[nodiscard]] bool continues_number(int previous, int ch, bool hexadecimal) const;
    [[nodiscard]] bool is_has_include_before(const char* run, const char* end) const;
    [[nodiscard]] static const char* blanks_before(const char* run, const char* at);
    [[nodiscard]] expecting expecting_after(const char* run, const char* end) const;
    [[nodiscard]] bool may_open_header_name(const char* run, const char* at) const;
    [[nodiscard]] bool passes_as_plain(const char* run, const char* at) const;
    void settle_at(const char* run, bool line_start_at_run, const char* at);
    bool run_block_comment(const char* run, const char*& p);
    bool run_line_comment(const char* run, const char*& p);
    bool run_literal(const char*& p);
    bool run_raw_string(const char*& p);
    bool run_bad_raw_string(const char*& p);

    // A step of program text at `next`, read at p: what came of it.
    enum class step : std::uint8_t {
        taken,       // p is past what it took
        not_taken,   // the word ended before `next`, which is still to take
        waiting,     // it needs bytes beyond the buffer; nothing changed
        left_state,  // a comment, literal or raw string began
    };
    step step_from_plain_text(const char*& p);
    step step_code(const char*& p);
    step take_common_step(const char*& p);
    step step_in_word(const char*& p, logical_char next);
    step step_in_identifier(const char*& p, logical_char next);
    step step_in_number(const char*& p, logical_char next);
    step step_token(const char*& p, logical_char next);
    bool skip_space(const char*& p, logical_char next);

    // Steps that look ahead: false, with nothing changed, when the bytes they
    // need are not here yet.
    bool step_slash(const char*& p, logical_char slash);
    bool step_raw_string_opening(const char*& p, logical_char quote);
    bool step_header_name(const char*& p, logical_char less);
    [[nodiscard]] const char* find_in_literal(const char* p) const;

    void start_word(word kind, int ch, expecting before);
    void add_to_word(int ch);
    void end_word();
    [[nodiscard]] std::string_view word_text() const;

    void open_comment(comment_kind kind, const char* at);
    void report(const char* begin, const char* end, bool last, bool closed);
    void report_run(const char* begin, const char* end);
    void count_lines_through(const char* p);
    [[nodiscard]] std::uint64_t offset_of(const char* p) const {
        return base_ + static_cast<std::uint64_t>(p - begin_);
    }
    void reset();

    comment_handler& handler_;
    bool track_lines_;
    lexing_rules rules_;
    searches search_;

    state state_ = state::code;
    char quote_ = 0;
    // Program text.
    bool line_start_ = true;
    expecting expecting_ = expecting::nothing;
    word word_ = word::none;
    expecting before_word_ = expecting::nothing;
    static constexpr std::size_t word_capacity = 20;  // "__has_include_next" fits
    char word_text_[word_capacity]{};
    std::size_t word_length_ = 0;
    int previous_in_number_ = 0;
    bool hexadecimal_ = false;
    // A raw string's delimiter.
    static constexpr std::size_t delimiter_capacity = 16;
    char delimiter_[delimiter_capacity]{};
    std::size_t delimiter_length_ = 0;

    // The buffer being scanned.
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
    std::uint64_t base_ = 0;
    bool at_end_ = false;

    comment_piece piece_;
    std::uint64_t counted_through_ = 0;
    std::uint64_t line_ = 1;
    std::uint64_t line_start_offset_ = 0;

    std::uint64_t fed_ = 0;
    std::string carry_;
    // Kept bytes that could not be settled: the size to try again at, or 0.
    static constexpr std::size_t retry_factor = 4;
    std::size_t retry_size_ = 0;
    std::string stitch_;
};

}  // namespace ccomments
