#include "reader.hpp"

#include "trigraph.hpp"

namespace ccomments {

int source_reader::next_char(bool translate) {
    current = lookahead1;
    lookahead1 = lookahead2;
    lookahead2 = input_.get();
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
    lookahead1 = input_.get();
    lookahead2 = input_.get();
    return current;
}

}  // namespace ccomments
