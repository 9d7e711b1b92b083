#pragma once
// The nine trigraphs of ISO C: "??" followed by one of nine characters stands
// for one replacement character. No other "??" sequence and no digraph is
// translated.

namespace ccomments {

// The character that "??" followed by `third` stands for, or -1 when that is
// not a trigraph (end of input included).
constexpr int trigraph_replacement(int third) {
    switch (third) {
    case '=': return '#';
    case '(': return '[';
    case '/': return '\\';
    case ')': return ']';
    case '\'': return '^';
    case '<': return '{';
    case '!': return '|';
    case '>': return '}';
    case '-': return '~';
    default: return -1;
    }
}

}  // namespace ccomments
