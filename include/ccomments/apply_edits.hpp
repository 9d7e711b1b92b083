#pragma once
// Changing the comments of C and C++ source, and nothing else: each edit
// names a comment as the scanner reports it (its offset, length and bytes)
// and gives the bytes it is to hold; the edits are made only when a scan of
// the result, by the same rules, finds the same program text, in the same
// places, with the new comments where the old ones stood.
//
//     std::vector<ccomments::comment_edit> edits;
//     for (const ccomments::comment& each : ccomments::find_comments(input, standard))
//         if (each.kind == ccomments::comment_kind::line)
//             edits.push_back({each.start.offset, each.text.size(), std::string(each.text),
//                              "// reviewed\n"});
//     ccomments::edit_result result = ccomments::apply_edits(input, edits, standard);
//     if (!result.refusal) write(result.text);

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <ccomments/ccomments.hpp>

namespace ccomments {

// One comment to change: the comment that begins `offset` bytes into the
// input, `length` bytes long, and holds `old_text` (for a line comment, its
// line end included, as the scanner reports it), is to hold `new_text`.
// An empty `new_text` removes the comment.
struct comment_edit {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string old_text;
    std::string new_text;
};

// Why a set of edits was refused: the offset the refused edit gives, and the
// reason, in words a message can carry ("the replacement would change the
// code").
struct edit_refusal {
    std::uint64_t offset = 0;
    std::string reason;
};

// The input with its edits made, or, when any edit is refused, a refusal
// and no text: the edits are made all or none. When several are at fault,
// the one named is the first found (see edit_writer).
struct edit_result {
    std::string text;
    std::optional<edit_refusal> refusal;
};

// Makes `edits` (in any order) to `input`, scanned by the rules of `standard`.
// An edit is refused when
//  - no comment the scan reports begins at its offset, or that comment has
//    another length or other bytes than the edit says (the input changed
//    since the comment was read);
//  - another edit names the same comment;
//  - the result, scanned by the same rules, would not have the same bytes
//    outside comments, in the same order, and a comment of the same kind in
//    place of each old one that is kept, holding exactly its new bytes: a
//    replacement that ends a block comment early, holds a line end inside a
//    line comment, ends a line comment with a line splice, turns a block
//    comment into a line comment (or the reverse), or opens a comment more,
//    is refused;
//  - it removes a line comment that holds its line end, which would join two
//    lines;
//  - it removes a comment between two bytes that could join into one token
//    ("a/**/b"): a removal must leave a blank on one side (a line end that
//    follows a backslash, a line splice, does not count as one), or the
//    start or end of the input.
// Memory: the input and the result (edit_writer makes the same edits to an
// input fed in chunks, in memory proportional to the edits).
edit_result apply_edits(std::string_view input, std::span<const comment_edit> edits,
                        language_standard standard = language_standard::classic);

// Where edit_writer puts the result, as it is made.
class edit_output {
public:
    virtual ~edit_output() = default;
    virtual void write(std::string_view bytes) = 0;

protected:
    edit_output() = default;
    edit_output(const edit_output&) = default;
    edit_output& operator=(const edit_output&) = default;
};

// apply_edits for an input fed in chunks of any size: the result is written
// to `output` as it is made, and checked as it is written, by a second
// scanner over the result that must find the new comments where the edits
// put them, so the same edits are refused for the same reasons. The output
// is only good when finish() refuses nothing: a refusal can come after much
// of it is written (a program writes it to a temporary file). The edit a
// refusal names is the first found at fault: an edit that names no comment,
// names one wrongly, or removes one between tokens, is found as the input
// is read; a change of the code, as each block of the result (256 KiB, and
// the last at finish) is scanned again, so that a later edit of the first
// kind may be named before it. Memory: the
// edits, a buffer of the result, what each scanner keeps, and the comments
// of the result not yet checked (those in the buffer, or the one being
// written). `edits` must outlive the writer.
class edit_writer {
public:
    edit_writer(std::span<const comment_edit> edits, edit_output& output,
                language_standard standard = language_standard::classic);
    edit_writer(const edit_writer&) = delete;
    edit_writer& operator=(const edit_writer&) = delete;
    ~edit_writer();

    // Takes the next bytes of the input; once an edit is refused, the rest
    // is not looked at, and nothing more is written.
    void feed(std::string_view chunk);

    // Ends the input and writes the rest of the result; the first refusal,
    // or nothing when every edit is made.
    std::optional<edit_refusal> finish();

    // The refusal found so far, if any: a caller may stop feeding.
    [[nodiscard]] bool refused() const;

private:
    class impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace ccomments
