// The source character reader of the byte-at-a-time reference: a window of
// three characters over the input (see reader.hpp).

#include "reader.hpp"

#include "library/trigraph.hpp"

namespace ccomments {

int source_reader::fetch() {
    lookahead2_offset_ = fetched_++;
    return input_.get();
}

int source_reader::next_char(bool translate) {
    // A trigraph's replacement is never an LF, so only a real LF ends a line.
    if (current == '\n') {
        ++line_;
        line_start_ = current_offset_ + 1;
    }
    current = lookahead1;
    current_offset_ = lookahead1_offset_;
    lookahead1 = lookahead2;
    lookahead1_offset_ = lookahead2_offset_;
    lookahead2 = fetch();
    if (!translate || current != '?' || lookahead1 != '?') {
        return current;
    }
    const int replacement = trigraph_replacement(lookahead2);
    if (replacement < 0) {
        // The second "?" may itself begin a trigraph on the next call.
        return current;
    }
    // The replacement is delivered once: fresh input stands behind it, so it
    // never takes part in another trigraph.
    current = replacement;
    lookahead1 = fetch();
    lookahead1_offset_ = lookahead2_offset_;
    lookahead2 = fetch();
    return current;
}

}  // namespace ccomments
