// The block scanner behind the public API (include/ccomments/ccomments.hpp):
// the same rules as the reference in scanner.cpp, applied to a chunk of input
// at a time.
//
// Each state looks for the next byte that can change something, in bulk:
//   program text:   a quote, "/" or "?" (a trigraph can swallow a quote or "/");
//   a literal:      its quote, a backslash or "?" (for "??/");
//   block comment:  "/", closing when a "*" stands before it;
//   line comment:   LF.
// In program text and literals the byte where a search would start is looked
// up in a table first: in dense text (escapes, short literals) it is often the
// event itself. A run of "?" takes one step, as only its last two "?" can
// begin a trigraph.
// Comments are reported a run at a time, as views into the chunk. Where a
// decision needs bytes beyond the chunk ("/" or "??" or a backslash at its
// end), scanning stops before them and those few bytes are kept; the next feed
// copies them and the first bytes of its chunk into a small stitch buffer and
// scans that first, so that every rule sees contiguous bytes, then goes on in
// the chunk itself. At the end of input a missing byte counts as end of input.
//
// Lines, when tracked, are counted lazily: LF bytes are counted from where
// counting stopped up to each comment's start, and up to where each feed's
// scan stopped, so the scan itself never looks at them.
//
// performance-critical; please benchmark (bench/scanner_benchmark.cpp).

#include <ccomments/ccomments.hpp>
#include <cstring>
#include <memory>

#include "byte_search.hpp"
#include "trigraph.hpp"

namespace ccomments {

namespace {

// The bytes kept from one chunk for the next: at most five, a "??/" escape
// followed by a "??" that may begin the escaped trigraph.
constexpr std::size_t carry_capacity = 8;

// Bytes of the next chunk scanned together with the kept ones: enough to
// settle anything the kept bytes began, with bytes to spare, so the scan
// leaves the stitch buffer only for the chunk.
constexpr std::size_t stitch_lookahead = 16;

// The scanner's state and steps. Its functions have internal linkage, so the
// compiler may inline them into the scan loop, as it must for speed; as
// members of scanner::impl they would be exported, and in position-independent
// code that stops inlining.
class block_scanner {
public:
    block_scanner(comment_handler& handler, scanner_options options)
        : handler_(handler), track_lines_(options.track_lines) {}

    void feed(const char* data, std::size_t size);
    void finish();
    [[nodiscard]] std::uint64_t offset() const { return fed_; }

private:
    enum class state { code, literal, block_comment, line_comment };

    // Scans [begin, end), whose first byte is at input offset `base`; `at_end`
    // says that the input ends at `end`. Returns where scanning stopped: `end`,
    // or the first of a few bytes that cannot be classified before more input
    // arrives.
    const char* scan(const char* begin, const char* end, std::uint64_t base, bool at_end);

    // Each step handles the next event of its state, and returns false, with
    // `p` at the event, when that needs bytes the buffer does not hold.
    bool step_code(const char*& p);
    bool step_slash(const char*& p);
    bool step_literal(const char*& p);
    bool step_escape(const char*& p, std::size_t escape_length);
    // The comment steps report the bytes from `run` and move `p`, where the
    // search starts, past what they report. They and `report` are forced
    // inline: a call at every piece of a comment costs a measurable share of
    // the whole scan.
    void step_block_comment(const char* run, const char*& p);
    void step_line_comment(const char* run, const char*& p);

    // Bytes taken by the character at p when read with trigraph translation:
    // 3 for a trigraph, 1 otherwise, 0 when that depends on bytes to come.
    [[nodiscard]] std::size_t translated_length(const char* p) const;

    // A run of "?" ends before the first other byte; of the run, only its
    // last two "?" and the byte after them can form a trigraph.
    [[nodiscard]] const char* end_of_question_marks(const char* p) const;
    // Moves p, at a "?" of the run that ends at run_end, to the run's last
    // two "?" and returns the bytes from there that are settled: up to the
    // run's end, the trigraph that its last two "?" begin, or 0 when that
    // depends on bytes to come.
    std::size_t question_marks_length(const char*& p, const char* run_end) const;

    void open_comment(comment_kind kind, const char* at);
    void report(const char* begin, const char* end, bool last, bool closed);
    void reset();

    // Brings the line count up to `p` in the buffer being scanned.
    void count_lines_through(const char* p);
    [[nodiscard]] std::uint64_t offset_of(const char* p) const {
        return base_ + static_cast<std::uint64_t>(p - begin_);
    }

    // Keeps [stop, end) for the next feed.
    void keep(const char* stop, const char* end);

    comment_handler& handler_;
    bool track_lines_;

    state state_ = state::code;
    char quote_ = 0;
    bool after_star_ = false;  // in a block comment, the last byte was "*"

    // The buffer being scanned.
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
    std::uint64_t base_ = 0;
    bool at_end_ = false;

    // The comment being reported: its kind and start, and whether the next
    // piece is its first.
    comment_piece piece_;

    // Lines: LF bytes are counted up to input offset counted_through_.
    std::uint64_t counted_through_ = 0;
    std::uint64_t line_ = 1;
    std::uint64_t line_start_ = 0;  // the offset of the current line's first byte

    std::uint64_t fed_ = 0;
    char carry_[carry_capacity]{};
    std::size_t carried_ = 0;
    char stitch_[carry_capacity + stitch_lookahead]{};
};

void block_scanner::feed(const char* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    const char* resume = data;
    if (carried_ != 0) {
        const std::size_t taken = size < stitch_lookahead ? size : stitch_lookahead;
        std::memcpy(stitch_, carry_, carried_);
        std::memcpy(stitch_ + carried_, data, taken);
        const char* const stitch_end = stitch_ + carried_ + taken;
        const char* const stop = scan(stitch_, stitch_end, fed_ - carried_, false);
        if (taken == size) {
            // The whole chunk was in the stitch buffer.
            count_lines_through(stop);
            fed_ += size;
            keep(stop, stitch_end);
            return;
        }
        // With stitch_lookahead bytes of the chunk behind them, the kept bytes
        // are settled: the scan stopped inside the chunk's part, where the
        // scan of the chunk itself takes over.
        count_lines_through(stop);
        resume = data + (stop - stitch_ - static_cast<std::ptrdiff_t>(carried_));
        carried_ = 0;
    }
    const char* const end = data + size;
    const char* const stop = scan(resume, end, fed_ + static_cast<std::uint64_t>(resume - data), false);
    count_lines_through(stop);
    fed_ += size;
    keep(stop, end);
}

void block_scanner::keep(const char* stop, const char* end) {
    carried_ = static_cast<std::size_t>(end - stop);
    std::memmove(carry_, stop, carried_);
}

void block_scanner::finish() {
    const char* const end = carry_ + carried_;
    const char* const stop = scan(carry_, end, fed_ - carried_, true);
    if (state_ == state::block_comment || state_ == state::line_comment) {
        report(stop, stop, true, false);
    }
    reset();
}

void block_scanner::reset() {
    state_ = state::code;
    after_star_ = false;
    counted_through_ = 0;
    line_ = 1;
    line_start_ = 0;
    fed_ = 0;
    carried_ = 0;
}

const char* block_scanner::scan(const char* begin, const char* end, std::uint64_t base, bool at_end) {
    begin_ = begin;
    end_ = end;
    base_ = base;
    at_end_ = at_end;
    const char* p = begin;
    while (p != end) {
        switch (state_) {
        case state::code:
            if (!step_code(p)) {
                return p;
            }
            break;
        case state::literal:
            if (!step_literal(p)) {
                return p;
            }
            break;
        case state::block_comment:
            step_block_comment(p, p);
            break;
        case state::line_comment:
            step_line_comment(p, p);
            break;
        }
    }
    return p;
}

std::size_t block_scanner::translated_length(const char* p) const {
    if (p[0] != '?') {
        return 1;
    }
    const auto available = static_cast<std::size_t>(end_ - p);
    if (available >= 2 && p[1] != '?') {
        return 1;
    }
    if (available >= 3) {
        return trigraph_replacement(static_cast<unsigned char>(p[2])) >= 0 ? 3 : 1;
    }
    return at_end_ ? 1 : 0;
}

const char* block_scanner::end_of_question_marks(const char* p) const {
    while (p != end_ && *p == '?') {
        ++p;
    }
    return p;
}

std::size_t block_scanner::question_marks_length(const char*& p, const char* run_end) const {
    if (run_end - p > 2) {
        p = run_end - 2;
    }
    const std::size_t length = translated_length(p);
    if (length == 1) {
        return static_cast<std::size_t>(run_end - p);
    }
    return length;
}

bool block_scanner::step_code(const char*& p) {
    static const byte_set code_events{'"', '\'', '/', '?'};
    // Dense text puts the next event at p itself, which the table tells for
    // less than a vector step.
    if (!code_events.contains(*p)) {
        p = code_events.find(p + 1, end_);
    }
    if (p == end_) {
        return true;
    }
    switch (*p) {
    case '/':
        return step_slash(p);
    case '?': {
        // A trigraph in program text is dropped like any other character.
        const char* const run_end = end_of_question_marks(p);
        const std::size_t length = question_marks_length(p, run_end);
        p += length;
        return length != 0;
    }
    default:
        quote_ = *p++;
        state_ = state::literal;
        return true;
    }
}

bool block_scanner::step_slash(const char*& p) {
    if (p + 1 == end_) {
        if (at_end_) {
            ++p;
        }
        return at_end_;
    }
    const char* const opening = p;
    if (p[1] == '*') {
        open_comment(comment_kind::block, opening);
        state_ = state::block_comment;
        after_star_ = false;  // the opening "*" cannot close the comment
        p += 2;
        step_block_comment(opening, p);
    } else if (p[1] == '/') {
        open_comment(comment_kind::line, opening);
        state_ = state::line_comment;
        p += 2;
        step_line_comment(opening, p);
    } else {
        ++p;  // what follows is program text again, a trigraph included
    }
    return true;
}

bool block_scanner::step_literal(const char*& p) {
    static const byte_set string_events{'"', '\\', '?'};
    static const byte_set char_events{'\'', '\\', '?'};
    const auto& events = quote_ == '"' ? string_events : char_events;
    // Escapes and short literals put the next event at p itself, which the
    // table tells for less than a vector step.
    if (!events.contains(*p)) {
        p = events.find(p + 1, end_);
    }
    if (p == end_) {
        return true;
    }
    if (*p == quote_) {
        state_ = state::code;
        ++p;
        return true;
    }
    if (*p == '\\') {
        return step_escape(p, 1);
    }
    const char* const run_end = end_of_question_marks(p);
    const std::size_t length = question_marks_length(p, run_end);
    if (length == 3 && p[2] == '/') {
        return step_escape(p, 3);  // "??/" is a backslash
    }
    p += length;
    return length != 0;
}

// Drops the character escaped by the backslash of `escape_length` bytes at p.
bool block_scanner::step_escape(const char*& p, std::size_t escape_length) {
    const char* escaped = p + escape_length;
    if (escaped == end_) {
        if (at_end_) {
            p = end_;
        }
        return at_end_;
    }
    const std::size_t length = translated_length(escaped);
    if (length == 0) {
        return false;
    }
    p = escaped + length;
    return true;
}

[[gnu::always_inline]] inline void block_scanner::step_block_comment(const char* run, const char*& p) {
    const char* slash = p;
    for (;;) {
        slash = static_cast<const char*>(std::memchr(slash, '/', static_cast<std::size_t>(end_ - slash)));
        if (slash == nullptr) {
            if (p != end_) {
                after_star_ = end_[-1] == '*';
            }
            report(run, end_, false, false);
            p = end_;
            return;
        }
        const bool closes = slash == p ? after_star_ : slash[-1] == '*';
        ++slash;
        if (closes) {
            report(run, slash, true, true);
            state_ = state::code;
            p = slash;
            return;
        }
    }
}

[[gnu::always_inline]] inline void block_scanner::step_line_comment(const char* run, const char*& p) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end_ - p)));
    if (lf == nullptr) {
        report(run, end_, false, false);
        p = end_;
        return;
    }
    report(run, lf + 1, true, true);
    state_ = state::code;
    p = lf + 1;
}

void block_scanner::open_comment(comment_kind kind, const char* at) {
    piece_.kind = kind;
    piece_.first = true;
    piece_.start.offset = offset_of(at);
    if (track_lines_) {
        count_lines_through(at);
        piece_.start.line = line_;
        piece_.start.column = piece_.start.offset - line_start_ + 1;
    }
}

[[gnu::always_inline]] inline void block_scanner::report(const char* begin, const char* end, bool last, bool closed) {
    piece_.text = {begin, static_cast<std::size_t>(end - begin)};
    piece_.last = last;
    piece_.closed = closed;
    handler_.on_piece(piece_);
    piece_.first = false;
}

void block_scanner::count_lines_through(const char* p) {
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
        line_start_ = offset_of(found.last) + 1;
    }
    counted_through_ = target;
}

}  // namespace

class scanner::impl : public block_scanner {
    using block_scanner::block_scanner;
};

scanner::scanner(comment_handler& handler, scanner_options options)
    : impl_(std::make_unique<impl>(handler, options)) {}

scanner::scanner(scanner&& other) noexcept = default;
scanner& scanner::operator=(scanner&& other) noexcept = default;
scanner::~scanner() = default;

void scanner::feed(std::string_view chunk) { impl_->feed(chunk.data(), chunk.size()); }

void scanner::finish() { impl_->finish(); }

std::uint64_t scanner::offset() const { return impl_->offset(); }

}  // namespace ccomments
