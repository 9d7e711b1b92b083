// Fuzz target: edits to comments. The input chooses a rule set, a few of the
// source's comments and the bytes each is to hold; whenever apply_edits
// returns new bytes, a scan of them by the same rules must find exactly the
// old bytes outside comments, and the new comments where the edits put them;
// and an edit_writer fed the source in small chunks must give the same bytes
// or the same refusal. A difference aborts with both sides.
//
//   byte 0:        the rule set, among the classic rules and a few standards;
//   byte 1:        the number of edits, 0 to 7 (its low 3 bits), and the
//                  size of the chunks, 1 to 32 (the others);
//   per edit:      a byte choosing the comment (its low 7 bits, modulo the
//                  number of comments; its high bit wraps the new bytes in the
//                  comment's own markers), a byte giving how many new bytes
//                  follow, then those bytes;
//   the rest:      the source.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <ccomments/apply_edits.hpp>

#include "fuzz_report.hpp"

namespace {

using namespace ccomments;
using namespace ccomments::fuzzing;

constexpr std::array standards = {language_standard::classic, language_standard::c89, language_standard::c17,
                                  language_standard::cxx11, language_standard::cxx17, language_standard::gnuxx14};

// Reads the fuzzer's bytes in turn; past the end, zeros and nothing.
class byte_reader {
public:
    byte_reader(const std::uint8_t* bytes, std::size_t size) : rest_(reinterpret_cast<const char*>(bytes), size) {}

    unsigned next() {
        if (rest_.empty()) {
            return 0;
        }
        const auto byte = static_cast<unsigned char>(rest_.front());
        rest_.remove_prefix(1);
        return byte;
    }

    std::string_view take(std::size_t count) {
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return taken;
    }

    [[nodiscard]] std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// The new bytes of an edit to `old`: as given, or inside old's markers.
std::string new_text_for(const comment& old, std::string_view bytes, bool wrapped) {
    if (!wrapped) {
        return std::string(bytes);
    }
    if (old.kind == comment_kind::block) {
        return "/*" + std::string(bytes) + "*/";
    }
    return "//" + std::string(bytes) + (old.text.ends_with('\n') ? "\n" : "");
}

// The bytes of `input` outside `comments`, in order.
std::string code_of(std::string_view input, const std::vector<comment>& comments) {
    std::string code;
    std::size_t at = 0;
    for (const comment& each : comments) {
        code.append(input.substr(at, static_cast<std::size_t>(each.start.offset) - at));
        at = static_cast<std::size_t>(each.start.offset) + each.text.size();
    }
    code.append(input.substr(at));
    return code;
}

// The texts of `comments`, each on a line of its own, for comparing.
std::string listed(const std::vector<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts) {
        list += text + "\n--\n";
    }
    return list;
}

// A result or its refusal, as one text to compare.
std::string outcome_of(const edit_result& result) {
    if (result.refusal) {
        return "refused at " + std::to_string(result.refusal->offset) + ": " + result.refusal->reason;
    }
    return "made: " + result.text;
}

class collected_output final : public edit_output {
public:
    std::string text;
    void write(std::string_view bytes) override { text.append(bytes); }
};

// The edits made by an edit_writer fed `source` `chunk_size` bytes at a time.
std::string in_chunks(std::string_view source, const std::vector<comment_edit>& edits, language_standard standard,
                      std::size_t chunk_size) {
    collected_output output;
    edit_writer writer(edits, output, standard);
    for (std::size_t at = 0; at < source.size(); at += chunk_size) {
        writer.feed(source.substr(at, chunk_size));
    }
    if (const auto refusal = writer.finish()) {
        return outcome_of({.text = {}, .refusal = refusal});
    }
    return outcome_of({.text = std::move(output.text), .refusal = std::nullopt});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    byte_reader reader(bytes, size);
    const language_standard standard = standards.at(reader.next() % standards.size());
    const unsigned counts = reader.next();
    const unsigned edit_count = counts % 8;
    const std::size_t chunk_size = 1 + (counts >> 3U);
    struct choice {
        unsigned selector;
        std::string_view bytes;
    };
    std::vector<choice> choices;
    for (unsigned i = 0; i < edit_count; ++i) {
        const unsigned selector = reader.next();
        choices.push_back({selector, reader.take(reader.next())});
    }
    const std::string_view source = reader.rest();
    const std::vector<comment> comments = find_comments(source, standard);
    if (comments.empty()) {
        return 0;
    }
    std::vector<comment_edit> edits;
    std::vector<std::string> new_texts(comments.size());
    std::vector<bool> edited(comments.size());
    for (const choice& each : choices) {
        const std::size_t index = (each.selector & 0x7FU) % comments.size();
        const comment& old = comments[index];
        edits.push_back({.offset = old.start.offset,
                         .length = old.text.size(),
                         .old_text = std::string(old.text),
                         .new_text = new_text_for(old, each.bytes, (each.selector & 0x80U) != 0)});
        new_texts[index] = edits.back().new_text;
        edited[index] = true;
    }
    const edit_result result = apply_edits(source, edits, standard);
    expect_same("the edits made in chunks", in_chunks(source, edits, standard, chunk_size), outcome_of(result));
    if (result.refusal) {
        return 0;
    }
    std::vector<std::string> wanted;
    for (std::size_t index = 0; index < comments.size(); ++index) {
        const std::string text = edited[index] ? new_texts[index] : std::string(comments[index].text);
        if (!text.empty()) {
            wanted.push_back(text);
        }
    }
    const std::vector<comment> found = find_comments(result.text, standard);
    std::vector<std::string> found_texts;
    found_texts.reserve(found.size());
    for (const comment& each : found) {
        found_texts.emplace_back(each.text);
    }
    expect_same("code bytes after the edits", code_of(result.text, found), code_of(source, comments));
    expect_same("comments after the edits", listed(found_texts), listed(wanted));
    return 0;
}
