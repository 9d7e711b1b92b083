#pragma once
// --doc and --leading: the comments an output keeps, chosen between the
// scanner and the output's own handler. A documentation comment is known by
// its first four bytes, which a first piece cut at a block's end may not
// hold yet: those wait in the selection until they do. A leading comment is
// one with no code before it in its file (only blanks and other comments),
// which the selection reads in the bytes between the comments.

#include <ccomments/ccomments.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "block_follower.hpp"
#include "library/input_window.hpp"

namespace ccomments {

// A comment's first bytes, as many as tell whether it is a documentation
// comment (is_documentation_comment): what the selection waits for, and what
// --json keeps while the rest of the comment may go to a spill file.
constexpr std::size_t documentation_opening_size = 4;

class comment_selection final : public comment_handler, public block_follower {
public:
    comment_selection(comment_handler& next, bool doc_only, bool leading_only)
        : next_(next), doc_only_(doc_only), leading_only_(leading_only) {}

    void on_piece(const comment_piece& piece) override;

    void take_block(std::string_view block, std::uint64_t offset) override;
    void settle(std::uint64_t settled) override;
    void start_over() override;

private:
    void check_for_code(std::uint64_t offset);
    void decide_documentation(const comment_piece& piece);

    comment_handler& next_;
    bool doc_only_;
    bool leading_only_;
    bool selected_ = false;      // the comment under way is passed on
    bool deciding_ = false;      // its first bytes are still coming
    comment_piece opening_;      // its first pieces, while deciding
    std::string opening_text_;
    bool code_seen_ = false;     // the input has had a code byte
    std::uint64_t checked_ = 0;  // every byte before this offset is checked
    input_window window_;
};

}  // namespace ccomments
