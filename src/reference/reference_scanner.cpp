// The reference scanner: the rules one character at a time, through the
// source reader's window. Slow and plain on purpose; the block scanner is
// tested against it.

#include "reference_scanner.hpp"

#include <cstdio>
#include <string>

#include "reader.hpp"

namespace ccomments {

namespace {

constexpr bool translate = true;
constexpr bool raw = false;

bool is_quote(int ch) { return ch == '"' || ch == '\''; }

// Gathers a comment's bytes and hands them to the handler in pieces of up to
// `capacity` bytes.
class piece_builder {
public:
    explicit piece_builder(comment_handler& handler) : handler_(handler) {}

    void open(comment_kind kind, source_position start) {
        piece_.kind = kind;
        piece_.start = start;
        piece_.first = true;
        used_ = 0;
    }

    void add(int ch) {
        if (used_ == capacity) {
            send(false, false);
        }
        buffer_[used_++] = static_cast<char>(ch);
    }

    void close(bool closed) { send(true, closed); }

private:
    static constexpr std::size_t capacity = 4096;

    void send(bool last, bool closed) {
        piece_.text = {buffer_, used_};
        piece_.last = last;
        piece_.closed = closed;
        handler_.on_piece(piece_);
        piece_.first = false;
        used_ = 0;
    }

    comment_handler& handler_;
    comment_piece piece_;
    char buffer_[capacity]{};
    std::size_t used_ = 0;
};

// Skips a literal whose opening `quote` has been read. Returns false when the
// input ends inside it.
bool skip_literal(source_reader& reader, int quote) {
    for (;;) {
        int c = reader.next_char(translate);
        while (c == '\\') {
            reader.next_char(translate);  // the escaped character, whatever it is
            c = reader.next_char(translate);
        }
        if (c == quote) {
            return true;
        }
        if (c == EOF) {
            return false;
        }
    }
}

// Reports a block comment whose "/*" has been read. Returns the closing "/",
// or EOF when the input ends inside the comment.
int copy_block_comment(source_reader& reader, piece_builder& piece) {
    piece.add('/');
    piece.add('*');
    // The opening "*" cannot close the comment: "/*/" stays open.
    int prev = 0;
    for (;;) {
        const int c = reader.next_char(raw);
        if (c == EOF) {
            piece.close(false);
            return c;
        }
        piece.add(c);
        if (c == '/' && prev == '*') {
            piece.close(true);
            return c;
        }
        prev = c;
    }
}

// Reports a line comment whose "//" has been read. Returns its LF, or EOF.
int copy_line_comment(source_reader& reader, piece_builder& piece) {
    piece.add('/');
    piece.add('/');
    for (;;) {
        const int c = reader.next_char(raw);
        if (c == EOF) {
            piece.close(false);
            return c;
        }
        piece.add(c);
        if (c == '\n') {
            piece.close(true);
            return c;
        }
    }
}

}  // namespace

void find_comments_reference(text_input& input, comment_handler& handler) {
    char_input chars(input);
    source_reader reader(chars);
    piece_builder piece(handler);
    reader.next_char(translate);  // these two calls fill the lookahead
    reader.next_char(translate);

    int ch = reader.next_char(translate);
    while (ch != EOF) {
        if (is_quote(ch)) {
            if (!skip_literal(reader, ch)) {
                return;
            }
        } else if (ch == '/') {
            const source_position slash = reader.position();
            ch = reader.next_char(translate);
            if (ch == '*') {
                piece.open(comment_kind::block, slash);
                ch = copy_block_comment(reader, piece);
            } else if (ch == '/') {
                piece.open(comment_kind::line, slash);
                ch = copy_line_comment(reader, piece);
            } else {
                continue;  // classified again as program text, without a new read
            }
            if (ch == EOF) {
                return;
            }
        }
        ch = reader.next_char(translate);
    }
}

void extract_comments_reference(text_input& input, text_output& output) {
    comment_writer writer(output);
    find_comments_reference(input, writer);
}

void find_standard_comments_reference(text_input& input, comment_handler& handler, language_standard standard) {
    if (standard == language_standard::classic) {
        find_comments_reference(input, handler);
        return;
    }
    std::string whole;
    char buffer[4096];
    while (const std::size_t count = input.read(buffer)) {
        whole.append(buffer, count);
    }
    find_comments_in_standard(whole, standard, handler);
}

void extract_standard_comments_reference(text_input& input, text_output& output, language_standard standard) {
    comment_writer writer(output);
    find_standard_comments_reference(input, writer, standard);
}

}  // namespace ccomments
