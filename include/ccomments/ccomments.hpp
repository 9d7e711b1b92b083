#pragma once
// ccomments: finds the comments of C and C++ source text, with their
// positions, in one pass and constant memory.
//
// This header is the library's reference. The library is the scanner the
// `ccomments` program runs; the program writes what this scanner reports.
//
// The classic rules
// -----------------
// By default, a block comment runs from "/*" through the first "*/" after it
// (the "*" of "/*" cannot also close it: "/*/" is still open, "/**/" is
// closed); block comments do not nest. A line comment runs from "//" through the LF that ends
// its line, with no line splicing: a backslash before the LF changes nothing.
// A comment still open at the end of the input runs to the end.
//
// Outside comments, string ("...") and character ('...') literals are
// skipped with their backslash escapes, so comment markers inside them open
// nothing. A literal ends only at its closing quote or at the end of the
// input, not at a line end. Any "'" in program text opens a character
// literal. The nine trigraphs of ISO C ("??=" "??(" "??/" "??)" "??'" "??<"
// "??!" "??>" "??-") are translated in program text and in literals: "??/"
// is a backslash, and "??'" or "??/" swallow the quote or slash they end in.
// Inside comments, bytes are taken as they stand. Raw strings are not
// recognised. Every byte value is allowed, NUL included; there is no
// encoding: the scanner sees bytes.
//
// These rules are the default, and stay so: they are simple, fast and
// predictable, but they differ from a compiler in four places. A "'" between
// digits (C++14 and C23 digit separators, "0x1'0000") opens a character
// literal; a raw string ("R\"(...)\"") is lexed as an ordinary string, so a
// quote inside it misleads the scanner; a backslash before a line end does not
// join the lines; and "//" inside "#include <...>" opens a comment. Each can
// lose the rest of a file's comments. For modern code, choose a standard.
//
// Standards
// ---------
// With a language standard (scanner_options::standard), the scanner lexes
// comments as a conforming compiler for that standard does, in translation
// phases 1 to 3:
// - a line ends at LF or CR LF (a lone CR is an ordinary byte);
// - lines are spliced everywhere outside raw strings: a backslash, then
//   optional spaces, tabs, form feeds or vertical tabs (as GCC and Clang
//   accept), then a line end join the lines. A spliced "//" comment goes on
//   into the next line, "/" + splice + "*" opens a block comment, "*" +
//   splice + "/" closes one;
// - trigraphs are translated in C89 to C17 and C++98 to C++14 (not in the
//   GNU dialects, nor in C23 and C++17 on), inside comments too, where only
//   "??/" before a line end matters: it splices;
// - in C++14 on and C23, a "'" inside a number followed by a digit, letter
//   or "_" is a digit separator ("0x1'0000", "1'000'000");
// - in C++11 on, raw strings (R"d(...)d", with the prefixes R, u8R, uR, UR
//   and LR and a delimiter d of up to 16 characters) end only at ")d\"",
//   and splices and trigraphs are not undone inside them;
// - the header name after #include, #include_next and #import ("%:", the
//   digraph of "#", too, but in C89; and inside __has_include( and
//   __has_include_next() is not scanned: "//" in
//   "#include <a//b.h>" is no comment. A "<" with no ">" on its line is an
//   ordinary character, as the compilers take it;
// - a string or character literal with no closing quote on its line ends at
//   the line end, as it does in the compilers' lexers, rather than running
//   on to the end of the input.
// A comment's bytes are still exactly its bytes in the input, splices
// included: a spliced line comment runs through the LF that finally ends it.
// The scanner for a standard holds a few dozen bytes of its own besides the
// chunk, and more only while a decision waits on bytes that follow: a
// backslash followed by a long run of spaces at a chunk's end, the rest of a
// line after "#include <" until its ">" or its end, or a "/" followed by a
// run of splices until the character after them.
//
// The input is taken as given: an LF is a line end, and a CR is an ordinary
// byte (a standard takes CR LF as a line end too). (The program on Windows
// feeds the scanner its input after the text-mode translation, CR LF to LF
// and Ctrl-Z as the end; elsewhere it feeds the bytes of the file.)
//
// Streaming
// ---------
// A `scanner` is fed the input in chunks of any size, from 1 byte up, and
// reports each comment to a `comment_handler` as one or more pieces, in input
// order. It copies no chunk: a piece's text is a view into the chunk being fed
// (or, for the first bytes of a chunk, into a small buffer of the scanner's
// own, when a decision needs bytes from two chunks). So memory stays constant
// however long the input or its comments: a comment longer than a chunk
// arrives in as many pieces as the chunks it spans.
//
// This writes the comments on stdin as the program does, each after its line
// number:
//
//     struct printer final : ccomments::comment_handler {
//         void on_piece(const ccomments::comment_piece& piece) override {
//             if (piece.first) std::printf("%llu: ", (unsigned long long)piece.start.line);
//             std::fwrite(piece.text.data(), 1, piece.text.size(), stdout);
//             if (piece.last && piece.kind == ccomments::comment_kind::block) std::putchar('\n');
//         }
//     };
//     printer handler;
//     ccomments::scanner scanner(handler, {.track_lines = true});
//     static char buffer[65536];
//     while (std::size_t count = std::fread(buffer, 1, sizeof buffer, stdin))
//         scanner.feed({buffer, count});
//     scanner.finish();
//
// Positions
// ---------
// A comment's position is that of its opening "/": the byte offset from the
// start of the input (0-based), and, when lines are tracked, its line and
// column (both 1-based; the column counts bytes, so a tab or a UTF-8 sequence
// counts as its number of bytes). A comment's line is one more than the
// number of LF bytes before it. Tracking lines costs one more pass over the
// input, counting LF bytes; it is off unless asked for, and costs nothing
// then.
//
// What a comment's bytes are
// --------------------------
// The pieces of a comment, joined, are exactly its bytes in the input: a
// block comment from "/*" through "*/", a line comment from "//" through its
// LF, and a comment open at the end of the input through the last byte. Their
// total size is the comment's length in the input. The `ccomments` program
// writes these bytes and, after each block comment (closed or not), one LF.
//
// Stability
// ---------
// The library follows semantic versioning, with the project's version: within
// one major version, code written against this header keeps compiling and
// working, and what the scanner reports for a given input does not change
// except to mend a fault. Minor versions may add functions, members at the end
// of the structs and options. The binary layout is not promised: rebuild
// against the headers you link with.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ccomments {

enum class comment_kind : std::uint8_t {
    block,  // "/* ... */"
    line,   // "// ..." through the LF
};

// Where a comment's opening "/" stands in the input.
struct source_position {
    std::uint64_t offset = 0;  // bytes before it, 0-based
    std::uint64_t line = 0;    // 1-based; 0 when lines are not tracked
    std::uint64_t column = 0;  // 1-based, in bytes; 0 when lines are not tracked
};

// A run of a comment's bytes, as the handler receives it.
struct comment_piece {
    comment_kind kind = comment_kind::block;
    source_position start;  // of the comment: the same in each of its pieces
    // The next bytes of the comment, exactly as in the input. Valid only
    // during the call to on_piece. Empty only in the last piece of a comment
    // that the end of the input cut off (see `finish`).
    std::string_view text;
    bool first = false;   // the piece begins with the comment's "/"
    bool last = false;    // no more pieces of this comment follow
    bool closed = false;  // in the last piece: the comment ended with "*/" or
                          // its LF, not by the end of the input
};

// Receives the pieces of the comments a scanner finds. An exception thrown by
// on_piece leaves `feed` or `finish`; the scanner is then fit only to be
// destroyed.
class comment_handler {
public:
    virtual ~comment_handler() = default;
    virtual void on_piece(const comment_piece& piece) = 0;

protected:
    comment_handler() = default;
    comment_handler(const comment_handler&) = default;
    comment_handler& operator=(const comment_handler&) = default;
};

// The rules a scanner lexes by: the classic rules above, or those of a
// language standard (see "Standards" above).
enum class language_standard : std::uint8_t {
    classic,
    c89,
    c94,  // C89 with its 1994 amendment, which added the digraphs
    c99,
    c11,
    c17,
    c23,
    cxx98,
    cxx11,
    cxx14,
    cxx17,
    cxx20,
    cxx23,
    // The GNU dialects where they lex otherwise than the ISO standard: without
    // trigraphs. gnu23 and gnu++17 on are the ISO standards.
    gnu89,
    gnu99,
    gnu11,
    gnu17,
    gnuxx98,
    gnuxx11,
    gnuxx14,
};

// The standard a name given to GCC's or Clang's -std= stands for: "c89"
// "c90" "iso9899:1990" "iso9899:199409" "c99" "c9x" "iso9899:1999" "c11"
// "c1x" "iso9899:2011" "c17" "c18" "iso9899:2017" "iso9899:2018" "c23" "c2x"
// "c++98" "c++03" "c++11" "c++0x" "c++14" "c++1y" "c++17" "c++1z" "c++20"
// "c++2a" "c++23" "c++2b", each "gnu" form of them ("gnu11", "gnu++2a"), and
// "classic"; the standards after these ("c2y", "c++26", "c++2c" and their
// "gnu" forms) as the latest here, c23 and c++23. Empty when the name is none
// of these.
std::optional<language_standard> parse_language_standard(std::string_view name);

// The standard's usual name, as --std= takes it: "c17", "gnu++14", "classic".
std::string_view name_of(language_standard standard);

struct scanner_options {
    bool track_lines = false;  // fill in the line and column of each comment
    language_standard standard = language_standard::classic;
};

// The streaming scanner: feed it the input, then finish it. It holds a
// reference to its handler, and a few hundred bytes of its own. A scanner
// moved from may only be assigned to or destroyed.
class scanner {
public:
    explicit scanner(comment_handler& handler, scanner_options options = {});
    scanner(scanner&& other) noexcept;
    scanner& operator=(scanner&& other) noexcept;
    ~scanner();

    // Scans the next bytes of the input, of any size (empty is allowed), and
    // reports every piece of comment they settle. A few bytes at the end of a
    // chunk (by the classic rules at most five: an undecided "/", "??" or
    // escape; with a standard, see settled()) may wait for the next chunk to
    // settle what they are; the scanner keeps a copy of them, so the chunk may
    // change or go once feed returns.
    void feed(std::string_view chunk);

    // Ends the input: settles the bytes still waiting, and reports the end of
    // a comment that the input cut off, as a last piece with `closed` false
    // (its text may then be empty). The scanner then starts over, ready for a
    // new input at offset 0, line 1.
    void finish();

    // The number of bytes fed since the start of the input.
    [[nodiscard]] std::uint64_t offset() const;

    // The offset up to which the input is settled: every byte before it is
    // decided, and every comment byte before it has been reported. The bytes
    // from here to offset() are those the scanner keeps for the next chunk:
    // a few at most by the classic rules; with a standard, as many as a
    // decision waits on (see "Standards" above). A program that copies the
    // input around its comments can copy up to here after each feed.
    [[nodiscard]] std::uint64_t settled() const;

private:
    class impl;
    std::unique_ptr<impl> impl_;
};

// The lines of a comment, for a handler that wants the position of each, as
// a prefix per line or an editor's list of places needs: it splits each piece
// into runs that lie on one line of the input, and says where each line of
// the comment begins. A comment's first line begins at its "/", each other
// line after an LF of the comment, at column 1. Give it every piece the
// scanner reports, in order, from a scanner that tracks lines (without, the
// lines and columns it gives mean nothing; the offsets still hold).
//
//     ccomments::comment_lines lines;
//     void on_piece(const ccomments::comment_piece& piece) override {
//         lines.split(piece, [](std::string_view text, bool begins_line,
//                               const ccomments::source_position& at) {
//             if (begins_line) std::printf("%llu:%llu:", (unsigned long long)at.line,
//                                          (unsigned long long)at.column);
//             std::fwrite(text.data(), 1, text.size(), stdout);
//         });
//     }
class comment_lines {
public:
    // Calls on_run(text, begins_line, at) for each run of `piece` that lies
    // on one line, in order: `text` is the run (it ends with the line's LF
    // when the comment holds it), `at` the position of its first byte, and
    // `begins_line` is true when that byte begins a line of the comment.
    template <typename OnRun>
    void split(const comment_piece& piece, OnRun on_run) {
        if (piece.first) {
            next_ = piece.start;
            begins_line_ = true;
        }
        std::string_view rest = piece.text;
        while (!rest.empty()) {
            const std::size_t line_feed = rest.find('\n');
            const bool ends_line = line_feed != std::string_view::npos;
            const std::size_t length = ends_line ? line_feed + 1 : rest.size();
            on_run(rest.substr(0, length), begins_line_, next_);
            next_.offset += length;
            if (ends_line) {
                ++next_.line;
                next_.column = 1;
            } else {
                next_.column += length;
            }
            begins_line_ = ends_line;
            rest.remove_prefix(length);
        }
    }

private:
    source_position next_;  // of the comment's next byte
    bool begins_line_ = false;
};

// Whether a comment is a documentation comment, as Doxygen reads them:
// "///" not followed by "/", "//!", "/**" not followed by "/" or "*", or
// "/*!". Banners ("////"), "/**/" and rules ("/***") are not. `text` is the
// comment's first four bytes as written, or all of it when it is shorter.
bool is_documentation_comment(std::string_view text);

// A whole comment, as find_comments returns it.
struct comment {
    comment_kind kind = comment_kind::block;
    source_position start;  // lines are tracked
    std::string_view text;  // its bytes: a view into the input
    bool closed = false;    // false when the end of the input cut it off
    bool doc = false;       // a documentation comment (is_documentation_comment)
};

// Every comment of a whole input, in order, with lines tracked, by the
// rules of `standard`. The texts are views into `input`, valid as long as it
// is.
std::vector<comment> find_comments(std::string_view input, language_standard standard = language_standard::classic);

// The lines of an input, by kind. A line is code when it holds a byte
// outside comments that is not a blank (space, tab, CR, VT, FF); otherwise a
// comment line when it holds a byte of a comment, its line end included (so
// an empty line inside a block comment is a comment line); otherwise blank.
// A last line with no line end counts.
struct line_counts {
    std::uint64_t lines = 0;
    std::uint64_t code = 0;
    std::uint64_t comment = 0;
    std::uint64_t blank = 0;

    friend bool operator==(const line_counts&, const line_counts&) = default;
};

// Counts the lines of an input fed in chunks of any size, by the rules of a
// standard, in constant memory (what a scanner keeps, and one line's state).
class line_counter {
public:
    explicit line_counter(language_standard standard = language_standard::classic);
    line_counter(line_counter&& other) noexcept;
    line_counter& operator=(line_counter&& other) noexcept;
    ~line_counter();

    void feed(std::string_view chunk);

    // Ends the input and gives its counts; the counter then starts over.
    line_counts finish();

private:
    class impl;
    std::unique_ptr<impl> impl_;
};

// The line counts of a whole input.
line_counts count_lines(std::string_view input, language_standard standard = language_standard::classic);

}  // namespace ccomments
