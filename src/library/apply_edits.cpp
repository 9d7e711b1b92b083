// Changing comments and nothing else (see include/ccomments/apply_edits.hpp):
// the edits are matched to the comments a scan reports, the result is built
// from the program text between them and the new comments, and a second scan
// of the result, by the same rules, must find the same comments in the same
// places, so that every byte outside them is the same byte as before.

#include <ccomments/apply_edits.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

namespace ccomments {

namespace {

constexpr std::size_t no_comment = static_cast<std::size_t>(-1);

// A comment the result must hold, where it must hold it.
struct expected_comment {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    comment_kind kind = comment_kind::block;
    bool closed = false;  // must be closed: the old one was
};

// Where an edit lands in the result, to name the edit a later fault follows.
struct change_mark {
    std::uint64_t result_offset = 0;
    std::uint64_t edit_offset = 0;
    bool removal = false;
};

struct rewrite {
    std::string text;
    std::vector<expected_comment> comments;
    std::vector<change_mark> changes;  // in the order of the result
};

edit_result refused(std::uint64_t offset, std::string reason) {
    return {.text = {}, .refusal = edit_refusal{.offset = offset, .reason = std::move(reason)}};
}

// The index of the comment that begins at `offset`, or no_comment.
std::size_t comment_at(const std::vector<comment>& comments, std::uint64_t offset) {
    const auto found = std::lower_bound(comments.begin(), comments.end(), offset,
                                        [](const comment& each, std::uint64_t wanted) { return each.start.offset < wanted; });
    if (found == comments.end() || found->start.offset != offset) {
        return no_comment;
    }
    return static_cast<std::size_t>(found - comments.begin());
}

// Why `edit` does not name the comment `found`, or nothing when it does and
// may be made to it.
std::optional<std::string> mismatch(const comment& found, const comment_edit& edit) {
    if (edit.old_text.size() != edit.length) {
        return "the edit's text is not " + std::to_string(edit.length) + " bytes long";
    }
    if (found.text.size() != edit.length) {
        return "the comment here is " + std::to_string(found.text.size()) + " bytes long, not " +
               std::to_string(edit.length);
    }
    if (found.text != edit.old_text) {
        return "the comment here holds other bytes than the edit says";
    }
    if (edit.new_text.empty() && found.kind == comment_kind::line && found.closed) {
        return "removing a line comment would join its line to the next";
    }
    return std::nullopt;
}

// For each comment, the edit that names it, if any; or the refusal of the
// first edit (by offset) that names none, or names one another edit names.
std::optional<edit_refusal> match_edits(const std::vector<comment>& comments, std::span<const comment_edit> edits,
                                        std::vector<const comment_edit*>& by_comment) {
    std::vector<const comment_edit*> in_order;
    in_order.reserve(edits.size());
    for (const comment_edit& edit : edits) {
        in_order.push_back(&edit);
    }
    std::stable_sort(in_order.begin(), in_order.end(),
                     [](const comment_edit* left, const comment_edit* right) { return left->offset < right->offset; });
    by_comment.assign(comments.size(), nullptr);
    for (const comment_edit* edit : in_order) {
        const std::size_t index = comment_at(comments, edit->offset);
        if (index == no_comment) {
            return edit_refusal{.offset = edit->offset, .reason = "no comment begins here"};
        }
        if (by_comment[index] != nullptr) {
            return edit_refusal{.offset = edit->offset, .reason = "another edit names the same comment"};
        }
        if (auto reason = mismatch(comments[index], *edit)) {
            return edit_refusal{.offset = edit->offset, .reason = std::move(*reason)};
        }
        by_comment[index] = edit;
    }
    return std::nullopt;
}

// The input with each named comment replaced, and what a scan of it must find.
rewrite rewrite_input(std::string_view input, const std::vector<comment>& comments,
                      const std::vector<const comment_edit*>& by_comment) {
    rewrite result;
    std::size_t code_start = 0;
    for (std::size_t index = 0; index < comments.size(); ++index) {
        const comment& old = comments[index];
        const auto start = static_cast<std::size_t>(old.start.offset);
        result.text.append(input.substr(code_start, start - code_start));
        const comment_edit* edit = by_comment[index];
        const std::string_view new_text = edit != nullptr ? std::string_view(edit->new_text) : old.text;
        if (edit != nullptr) {
            result.changes.push_back(
                {.result_offset = result.text.size(), .edit_offset = edit->offset, .removal = new_text.empty()});
        }
        if (!new_text.empty()) {
            result.comments.push_back(
                {.offset = result.text.size(), .length = new_text.size(), .kind = old.kind, .closed = old.closed});
        }
        result.text.append(new_text);
        code_start = start + old.text.size();
    }
    result.text.append(input.substr(code_start));
    return result;
}

bool is_blank(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

// True when the line end just before `end` follows a backslash (or the
// trigraph "??/"), with blanks between, as a line splice does: it joins the
// lines rather than parting what is on either side.
bool ends_splice(std::string_view text, std::size_t end) {
    std::size_t at = end - 1;  // text[at] is the LF
    if (at > 0 && text[at - 1] == '\r') {
        --at;
    }
    while (at > 0 && is_blank(text[at - 1]) && text[at - 1] != '\n') {
        --at;
    }
    const std::string_view before = text.substr(0, at);
    return before.ends_with('\\') || before.ends_with("?\?/");
}

// True when a comment removed at `at` leaves bytes on either side that could
// lex as one token: neither side is the input's edge or a blank.
bool could_join(std::string_view text, std::size_t at) {
    if (at == 0 || at == text.size() || is_blank(text[at])) {
        return false;
    }
    const char before = text[at - 1];
    return !is_blank(before) || (before == '\n' && ends_splice(text, at));
}

std::optional<edit_refusal> joined_tokens(const rewrite& result) {
    for (const change_mark& change : result.changes) {
        if (change.removal && could_join(result.text, static_cast<std::size_t>(change.result_offset))) {
            return edit_refusal{.offset = change.edit_offset,
                                .reason = "removing the comment would join the code on either side"};
        }
    }
    return std::nullopt;
}

bool matches(const comment& found, const expected_comment& wanted) {
    return found.start.offset == wanted.offset && found.text.size() == wanted.length && found.kind == wanted.kind &&
           (found.closed || !wanted.closed);
}

// The offset in the result where its scan first differs from what the
// rewrite expects, or nothing when it does not.
std::optional<std::uint64_t> first_difference(const std::vector<comment>& found,
                                              const std::vector<expected_comment>& wanted) {
    const std::size_t common = std::min(found.size(), wanted.size());
    for (std::size_t index = 0; index < common; ++index) {
        if (!matches(found[index], wanted[index])) {
            return std::min(found[index].start.offset, wanted[index].offset);
        }
    }
    if (found.size() > common) {
        return found[common].start.offset;
    }
    if (wanted.size() > common) {
        return wanted[common].offset;
    }
    return std::nullopt;
}

// The edit a difference at `offset` of the result follows from: the last one
// made at or before it (the scan agrees up to the first edit).
std::uint64_t culprit(const std::vector<change_mark>& changes, std::uint64_t offset) {
    const change_mark* last = changes.data();
    for (const change_mark& change : changes) {
        if (change.result_offset > offset) {
            break;
        }
        last = &change;
    }
    return last->edit_offset;
}

}  // namespace

edit_result apply_edits(std::string_view input, std::span<const comment_edit> edits, language_standard standard) {
    if (edits.empty()) {
        return {.text = std::string(input), .refusal = std::nullopt};
    }
    const std::vector<comment> comments = find_comments(input, standard);
    std::vector<const comment_edit*> by_comment;
    if (auto refusal = match_edits(comments, edits, by_comment)) {
        return {.text = {}, .refusal = std::move(refusal)};
    }
    rewrite result = rewrite_input(input, comments, by_comment);
    if (auto refusal = joined_tokens(result)) {
        return {.text = {}, .refusal = std::move(refusal)};
    }
    if (const auto difference = first_difference(find_comments(result.text, standard), result.comments)) {
        return refused(culprit(result.changes, *difference), "the replacement would change the code");
    }
    return {.text = std::move(result.text), .refusal = std::nullopt};
}

}  // namespace ccomments
