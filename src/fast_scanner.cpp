// The block scanner: the same rules as the reference in scanner.cpp, applied to
// a block of decoded input at a time.
//
// Each state looks for the next byte that can change something, in bulk:
//   program text:   a quote, "/" or "?" (a trigraph can swallow a quote or "/");
//   a literal:      its quote, a backslash or "?" (for "??/");
//   block comment:  "/", closing when a "*" stands before it;
//   line comment:   LF.
// Comments are copied a run at a time. Where a decision needs bytes beyond the
// block ("/" or "??" or a backslash at its end), scanning stops before them and
// those few bytes are carried in front of the next block, so that every rule
// sees contiguous bytes. At end of input a missing byte counts as end of input.
//
// performance-critical; please benchmark (bench/scanner_benchmark.cpp).

#include <cstring>
#include <memory>

#include "byte_buffer.hpp"
#include "byte_search.hpp"
#include "scanner.hpp"
#include "trigraph.hpp"

namespace ccomments {

namespace {

constexpr std::size_t block_size = std::size_t{128} * 1024;

// Room in front of a block for the bytes carried from the one before: at most
// five, a "??/" escape followed by a "??" that may begin the escaped trigraph.
constexpr std::size_t carry_room = 16;

class block_scanner {
public:
    explicit block_scanner(text_output& output) : output_(output) {}

    // Scans [begin, end); `at_end` says that the input ends at `end`. Returns
    // where scanning stopped: `end`, or the first of a few bytes that cannot be
    // classified before more input arrives.
    const char* scan(const char* begin, const char* end, bool at_end);

private:
    enum class state { code, literal, block_comment, line_comment };

    // Each step handles the next event of its state, and returns false, with
    // `p` at the event, when that needs bytes the block does not hold.
    bool step_code(const char*& p);
    bool step_slash(const char*& p);
    bool step_literal(const char*& p);
    bool step_escape(const char*& p, std::size_t escape_length);
    void step_block_comment(const char*& p);
    void step_line_comment(const char*& p);

    // Bytes taken by the character at p when read with trigraph translation:
    // 3 for a trigraph, 1 otherwise, 0 when that depends on bytes to come.
    std::size_t translated_length(const char* p) const;

    void write(const char* begin, const char* end) {
        output_.write(begin, static_cast<std::size_t>(end - begin));
    }

    void write_without_line_feeds(const char* begin, const char* end) {
        output_.write_without_line_feeds(begin, static_cast<std::size_t>(end - begin));
    }

    text_output& output_;
    state state_ = state::code;
    char quote_ = 0;
    bool after_star_ = false;  // in a block comment, the last byte was "*"
    const char* end_ = nullptr;
    bool at_end_ = false;
};

const char* block_scanner::scan(const char* begin, const char* end, bool at_end) {
    end_ = end;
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
            step_block_comment(p);
            break;
        case state::line_comment:
            step_line_comment(p);
            break;
        }
    }
    if (at_end && state_ == state::block_comment) {
        output_.put('\n');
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

bool block_scanner::step_code(const char*& p) {
    static const byte_set code_events{'"', '\'', '/', '?'};
    p = code_events.find(p, end_);
    if (p == end_) {
        return true;
    }
    switch (*p) {
    case '/':
        return step_slash(p);
    case '?': {
        // A trigraph in program text is dropped like any other character.
        const std::size_t length = translated_length(p);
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
    if (p[1] == '*') {
        write_without_line_feeds(p, p + 2);
        state_ = state::block_comment;
        after_star_ = false;  // the opening "*" cannot close the comment
        p += 2;
    } else if (p[1] == '/') {
        write_without_line_feeds(p, p + 2);
        state_ = state::line_comment;
        p += 2;
    } else {
        ++p;  // what follows is program text again, a trigraph included
    }
    return true;
}

bool block_scanner::step_literal(const char*& p) {
    static const byte_set string_events{'"', '\\', '?'};
    static const byte_set char_events{'\'', '\\', '?'};
    p = (quote_ == '"' ? string_events : char_events).find(p, end_);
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
    const std::size_t length = translated_length(p);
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

void block_scanner::step_block_comment(const char*& p) {
    const char* const run = p;
    const char* slash = p;
    for (;;) {
        slash = static_cast<const char*>(std::memchr(slash, '/', static_cast<std::size_t>(end_ - slash)));
        if (slash == nullptr) {
            after_star_ = end_[-1] == '*';
            write(run, end_);
            p = end_;
            return;
        }
        const bool closes = slash == run ? after_star_ : slash[-1] == '*';
        ++slash;
        if (closes) {
            write(run, slash);
            output_.put('\n');
            state_ = state::code;
            p = slash;
            return;
        }
    }
}

void block_scanner::step_line_comment(const char*& p) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end_ - p)));
    if (lf == nullptr) {
        write_without_line_feeds(p, end_);
        p = end_;
        return;
    }
    write_without_line_feeds(p, lf);
    output_.put('\n');
    state_ = state::code;
    p = lf + 1;
}

}  // namespace

void extract_comments(text_input& input, text_output& output) {
    const auto storage = make_byte_buffer(carry_room + block_size);
    char* const block = storage.get() + carry_room;
    block_scanner scanner(output);
    std::size_t carried = 0;
    for (;;) {
        const std::size_t count = input.read({block, block_size});
        const bool at_end = count == 0;
        const char* const end = block + count;
        const char* const stop = scanner.scan(block - carried, end, at_end);
        if (at_end) {
            return;
        }
        carried = static_cast<std::size_t>(end - stop);
        std::memmove(block - carried, stop, carried);
    }
}

}  // namespace ccomments
