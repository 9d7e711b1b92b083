#include "scanner.hpp"

#include <cstdio>

#include "reader.hpp"

namespace ccomments {

namespace {

constexpr bool translate = true;
constexpr bool raw = false;

bool is_quote(int ch) { return ch == '"' || ch == '\''; }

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

// Copies a block comment whose "/*" has been read. Returns the closing "/", or
// EOF when the input ends inside the comment.
int copy_block_comment(source_reader& reader, text_output& output) {
    output.put('/');
    output.put('*');
    // The opening "*" cannot close the comment: "/*/" stays open.
    int prev = 0;
    int c = 0;
    for (;;) {
        c = reader.next_char(raw);
        if (c == EOF) {
            break;
        }
        output.put(static_cast<char>(c));
        if (c == '/' && prev == '*') {
            break;
        }
        prev = c;
    }
    output.put('\n');
    return c;
}

// Copies a line comment whose "//" has been read. Returns its LF, or EOF.
int copy_line_comment(source_reader& reader, text_output& output) {
    output.put('/');
    output.put('/');
    for (;;) {
        const int c = reader.next_char(raw);
        if (c == EOF) {
            return c;
        }
        output.put(static_cast<char>(c));
        if (c == '\n') {
            return c;
        }
    }
}

}  // namespace

void extract_comments_reference(text_input& input, text_output& output) {
    char_input chars(input);
    source_reader reader(chars);
    reader.next_char(translate);  // these two calls fill the lookahead
    reader.next_char(translate);

    int ch = reader.next_char(translate);
    while (ch != EOF) {
        if (is_quote(ch)) {
            if (!skip_literal(reader, ch)) {
                return;
            }
        } else if (ch == '/') {
            ch = reader.next_char(translate);
            if (ch == '*') {
                ch = copy_block_comment(reader, output);
            } else if (ch == '/') {
                ch = copy_line_comment(reader, output);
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

}  // namespace ccomments
