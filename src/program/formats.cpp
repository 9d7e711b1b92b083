// The output formats: the classic comments, -n and -H, --json and --strip,
// each a handler of the library's scanner or the program's own extractor
// (see formats.hpp).

#include "formats.hpp"

#include <ccomments/ccomments.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "blanking.hpp"
#include "byte_buffer.hpp"
#include "columns.hpp"
#include "encoding.hpp"
#include "extract.hpp"
#include "library/input_window.hpp"
#include "quote.hpp"
#include "selection.hpp"
#include "spill_file.hpp"

namespace ccomments {

namespace {

void append_number(std::string& out, std::uint64_t number) {
    std::array<char, 20> digits;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled from the end
    char* first = digits.end();
    do {
        *--first = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    out.append(first, static_cast<std::size_t>(digits.end() - first));
}

// The classic output: the program's own inlined scanner, as the filter runs.
class comments_format final : public input_format {
public:
    comments_format(text_output& output, language_standard standard) : output_(output), standard_(standard) {}
    void scan(text_input& input, std::string_view /*name*/) override {
        extract_standard_comments(input, output_, standard_);
    }
    [[nodiscard]] bool keeps_inputs_apart() const override { return true; }

private:
    text_output& output_;
    language_standard standard_;
};

// Feeds `scan` the whole of `input`, a block at a time, and each follower
// each block as the scanner takes it; then finishes the scanner and starts
// the followers over.
void feed_with_followers(text_input& input, scanner& scan, std::span<char> block,
                         std::initializer_list<block_follower*> followers) {
    for (;;) {
        const std::size_t count = input.read(block);
        if (count == 0) {
            scan.finish();
            for (block_follower* follower : followers) {
                if (follower != nullptr) {
                    follower->start_over();
                }
            }
            return;
        }
        for (block_follower* follower : followers) {
            if (follower != nullptr) {
                follower->take_block({block.data(), count}, scan.offset());
            }
        }
        scan.feed({block.data(), count});
        for (block_follower* follower : followers) {
            if (follower != nullptr) {
                follower->settle(scan.settled());
            }
        }
    }
}

// The selection between the scanner and `handler`, when one is asked for.
std::optional<comment_selection> make_selection(const settings& chosen, comment_handler& handler) {
    if (!chosen.selects()) {
        return std::nullopt;
    }
    return std::make_optional<comment_selection>(handler, chosen.doc_only, chosen.leading_only);
}

template <typename Follower>
Follower* pointer_to(std::optional<Follower>& follower) {
    return follower ? &*follower : nullptr;
}

template <typename Handler>
comment_handler& handler_of(std::optional<comment_selection>& selection, Handler& writer) {
    return selection ? static_cast<comment_handler&>(*selection) : writer;
}

// The classic output of the comments --doc or --leading selects, through
// the library's scanner.
class selected_comments_format final : public input_format {
public:
    selected_comments_format(text_output& output, const settings& chosen)
        : writer_(output),
          selection_(make_selection(chosen, writer_)),
          scanner_(handler_of(selection_, writer_), {.standard = chosen.standard}),
          block_(make_byte_buffer(read_block_size)) {}

    void scan(text_input& input, std::string_view /*name*/) override {
        feed_with_followers(input, scanner_, {block_.get(), read_block_size}, {pointer_to(selection_)});
    }
    [[nodiscard]] bool keeps_inputs_apart() const override { return true; }

private:
    comment_writer writer_;
    std::optional<comment_selection> selection_;
    scanner scanner_;
    std::unique_ptr<char[]> block_;
};

// -n and -H: each line of comment text after FILE: and LINE:COLUMN:. An
// output line that an input's end leaves open (a line comment with no LF)
// gets an LF, so that no line holds two places.
class located_writer final : public comment_handler {
public:
    located_writer(text_output& output, bool numbers, bool names, column_tracker* columns)
        : output_(output), numbers_(numbers), names_(names), columns_(columns) {}

    // Names are shown as they stand, or quoted as in messages when they hold
    // a control character or bytes that are not UTF-8.
    void start(std::string_view name) { name_ = quoted_if_unprintable(name); }

    void on_piece(const comment_piece& piece) override {
        lines_.split(piece, [this](std::string_view text, bool begins_line, const source_position& at) {
            if (begins_line) {
                write_prefix(at);
            }
            output_.write(text.data(), text.size());
            line_open_ = text.back() != '\n';
        });
        if (piece.last && piece.kind == comment_kind::block) {
            output_.put('\n');
            line_open_ = false;
        }
    }

    void end() {
        if (line_open_) {
            output_.put('\n');
            line_open_ = false;
        }
    }

private:
    void write_prefix(const source_position& at) {
        prefix_.clear();
        if (names_) {
            prefix_ += name_;
            prefix_ += ':';
        }
        if (numbers_) {
            append_number(prefix_, at.line);
            prefix_ += ':';
            append_number(prefix_, columns_ != nullptr ? columns_->column_at(at.offset) : at.column);
            prefix_ += ':';
        }
        output_.write(prefix_.data(), prefix_.size());
    }

    text_output& output_;
    bool numbers_;
    bool names_;
    column_tracker* columns_;  // null when columns are counted in bytes
    std::string name_;
    comment_lines lines_;
    std::string prefix_;
    bool line_open_ = false;
};

// Columns in bytes come with the scanner's positions; in another unit, a
// tracker counts them. None for bytes.
std::optional<column_tracker> make_column_tracker(column_unit unit) {
    if (unit == column_unit::byte) {
        return std::nullopt;
    }
    return std::optional<column_tracker>(std::in_place, unit);
}



class located_format final : public input_format {
public:
    located_format(text_output& output, const settings& chosen)
        : columns_(make_column_tracker(chosen.columns)),
          writer_(output, chosen.line_numbers, chosen.file_names, pointer_to(columns_)),
          selection_(make_selection(chosen, writer_)),
          scanner_(handler_of(selection_, writer_), {.track_lines = true, .standard = chosen.standard}),
          block_(make_byte_buffer(read_block_size)) {}

    void scan(text_input& input, std::string_view name) override {
        writer_.start(name);
        feed_with_followers(input, scanner_, {block_.get(), read_block_size},
                            {pointer_to(columns_), pointer_to(selection_)});
        writer_.end();
    }

private:
    std::optional<column_tracker> columns_;
    located_writer writer_;
    std::optional<comment_selection> selection_;
    scanner scanner_;
    std::unique_ptr<char[]> block_;
};

// --json: a comment's object is written once its last piece has come, as
// its length, whether it closed and the choice between "text" and
// "text_base64" come before its text. Its bytes wait in one buffer, reused,
// up to `held_at_most`; a longer comment's go on to a temporary file, are
// checked for UTF-8 as they come, and are read back and written out a block
// at a time, so that memory stays bounded whatever the comment. Where no
// temporary file can be made, the bytes wait in memory.
class json_writer final : public comment_handler {
public:
    static constexpr std::size_t held_at_most = read_block_size;

    json_writer(text_output& output, column_tracker* columns) : output_(output), columns_(columns) {}

    void start(std::string_view name) {
        file_field_ = "{\"file\":";
        if (!append_json_string(file_field_, name)) {
            file_field_ = "{\"file_base64\":";
            append_base64_string(file_field_, name);
        }
    }

    void on_piece(const comment_piece& piece) override {
        if (piece.first) {
            text_.clear();
            column_ = columns_ != nullptr ? columns_->column_at(piece.start.offset) : piece.start.column;
            opening_.clear();
            length_ = 0;
            may_spill_ = true;
        }
        length_ += piece.text.size();
        if (opening_.size() < documentation_opening_size) {
            opening_.append(piece.text.substr(0, documentation_opening_size - opening_.size()));
        }
        if (may_spill_ && text_.size() + piece.text.size() > held_at_most) {
            may_spill_ = false;
            start_spilling();
        }
        if (spilled_ && !spill(piece.text)) {
            take_back_spilled();
        }
        if (!spilled_) {
            text_.append(piece.text);
        }
        if (piece.last) {
            write_object(piece);
            spilled_ = false;
        }
    }

private:
    void start_spilling() {
        spilled_size_ = 0;
        if (spill_.open()) {
            spilled_ = true;
            if (spill(text_)) {
                text_.clear();
            } else {
                spilled_ = false;
                spill_.close();
                utf8_.finish();
            }
        }
    }

    bool spill(std::string_view bytes) {
        if (!spill_.append(bytes)) {
            return false;
        }
        utf8_.feed(bytes);
        spilled_size_ += bytes.size();
        return true;
    }

    // The temporary file failed: the bytes it took come back to memory,
    // where the rest of the comment waits too.
    void take_back_spilled() {
        spilled_ = false;
        utf8_.finish();
        text_.clear();
        const bool read = spill_.read_back(spill_block(), [this](std::string_view part) { text_.append(part); });
        if (!read || text_.size() < spilled_size_) {
            throw write_error{EIO};
        }
        text_.resize(spilled_size_);
    }

    void write_object(const comment_piece& piece) {
        line_ = file_field_;
        line_ += piece.kind == comment_kind::block ? R"(,"kind":"block")" : R"(,"kind":"line")";
        line_ += ",\"offset\":";
        append_number(line_, piece.start.offset);
        line_ += ",\"line\":";
        append_number(line_, piece.start.line);
        line_ += ",\"column\":";
        append_number(line_, column_);
        line_ += ",\"length\":";
        append_number(line_, length_);
        line_ += piece.closed ? ",\"closed\":true" : ",\"closed\":false";
        line_ += is_documentation_comment(opening_) ? ",\"doc\":true" : ",\"doc\":false";
        if (spilled_) {
            write_spilled_text();
            return;
        }
        line_ += ",\"text\":";
        if (!append_json_string(line_, text_)) {
            line_.resize(line_.size() - std::string_view(",\"text\":").size());
            line_ += ",\"text_base64\":";
            append_base64_string(line_, text_);
        }
        line_ += "}\n";
        output_.write(line_.data(), line_.size());
    }

    // The text from the temporary file, a block at a time: escaped as it
    // stands when the whole is UTF-8, else in base64, each block (but the
    // last) a multiple of 3 bytes. A failed read of the file ends the output
    // as a failed write does, the object left unfinished.
    void write_spilled_text() {
        const bool text = utf8_.finish();
        line_ += text ? R"(,"text":")" : R"(,"text_base64":")";
        output_.write(line_.data(), line_.size());
        const bool read = spill_.read_back(spill_block(), [this, text](std::string_view part) {
            line_.clear();
            if (text) {
                append_json_escaped(line_, part);
            } else {
                append_base64(line_, part);
            }
            output_.write(line_.data(), line_.size());
        });
        if (!read) {
            throw write_error{EIO};
        }
        output_.write("\"}\n", 3);
    }

    std::span<char> spill_block() {
        if (!spill_block_) {
            spill_block_ = make_byte_buffer(spill_block_size);
        }
        return {spill_block_.get(), spill_block_size};
    }

    static constexpr std::size_t spill_block_size = read_block_size / 3 * 3;

    text_output& output_;
    column_tracker* columns_;  // null when columns are counted in bytes
    std::uint64_t column_ = 0;  // the comment's, in the unit asked for
    std::string opening_;  // the comment's first bytes
    std::string file_field_;  // the object's opening and its file
    std::string text_;        // the comment's bytes, unless spilled
    std::uint64_t length_ = 0;
    bool spilled_ = false;    // the comment's bytes are in spill_
    bool may_spill_ = true;   // the comment has not yet tried spill_
    std::uint64_t spilled_size_ = 0;
    spill_file spill_;
    utf8_validator utf8_;     // of the bytes spilled
    std::unique_ptr<char[]> spill_block_;
    std::string line_;
};

class json_format final : public input_format {
public:
    json_format(text_output& output, const settings& chosen)
        : columns_(make_column_tracker(chosen.columns)),
          writer_(output, pointer_to(columns_)),
          selection_(make_selection(chosen, writer_)),
          scanner_(handler_of(selection_, writer_), {.track_lines = true, .standard = chosen.standard}),
          block_(make_byte_buffer(read_block_size)) {}

    void scan(text_input& input, std::string_view name) override {
        writer_.start(name);
        feed_with_followers(input, scanner_, {block_.get(), read_block_size},
                            {pointer_to(columns_), pointer_to(selection_)});
    }

private:
    std::optional<column_tracker> columns_;
    json_writer writer_;
    std::optional<comment_selection> selection_;
    scanner scanner_;
    std::unique_ptr<char[]> block_;
};

// --strip: the input again, each comment byte but its line ends written as a
// space (see blanking.hpp). The bytes between comments are copied from the
// block being scanned; the bytes at a block's end that the scanner has not
// settled yet (a "/" that the next block could make a comment; with a
// standard, as much as a splice after a long run of spaces or a header name
// needs) wait in an input_window until it has.
class strip_writer final : public comment_handler, public block_follower {
public:
    explicit strip_writer(text_output& output) : output_(output), blanker_(output) {}

    // The next block, whose first byte is at `offset`.
    void take_block(std::string_view block, std::uint64_t offset) override { window_.take_block(block, offset); }

    void on_piece(const comment_piece& piece) override {
        if (piece.first) {
            piece_offset_ = piece.start.offset;
        }
        copy_through(piece_offset_);
        blanker_.blank(piece.text, piece.last);
        piece_offset_ += piece.text.size();
        written_ = piece_offset_;
    }

    // After a block: writes the input up to `settled`, where the scanner's
    // decisions have come, and holds the bytes from there to the block's end.
    void settle(std::uint64_t settled) override {
        copy_through(settled);
        window_.keep_from(written_);
    }

    // After the input's end, and its last comment: writes the rest.
    void start_over() override {
        copy_through(window_.end());
        window_.clear();
        written_ = 0;
    }

private:
    // Writes the input unchanged from where writing stopped up to `offset`.
    void copy_through(std::uint64_t offset) {
        window_.visit(written_, offset, [this](std::string_view bytes) { output_.write(bytes.data(), bytes.size()); });
        written_ = std::max(written_, offset);
    }

    text_output& output_;
    comment_blanker blanker_;
    input_window window_;
    std::uint64_t written_ = 0;  // every byte before this offset is out
    std::uint64_t piece_offset_ = 0;
};

class strip_format final : public input_format {
public:
    strip_format(text_output& output, const settings& chosen)
        : writer_(output),
          selection_(make_selection(chosen, writer_)),
          scanner_(handler_of(selection_, writer_), {.standard = chosen.standard}),
          block_(make_byte_buffer(read_block_size)) {}

    // The comments a selection leaves out are copied as the code is.
    void scan(text_input& input, std::string_view /*name*/) override {
        feed_with_followers(input, scanner_, {block_.get(), read_block_size}, {&writer_, pointer_to(selection_)});
    }

private:
    strip_writer writer_;
    std::optional<comment_selection> selection_;
    scanner scanner_;
    std::unique_ptr<char[]> block_;
};

// --count: each input's lines by kind, as wc writes its counts (numbers in
// columns at least 7 wide, then the name; a total when there are several),
// or one JSON object per input with --json.
class count_format final : public input_format {
public:
    count_format(text_output& output, const settings& chosen)
        : output_(output),
          json_(chosen.format == output_format::json),
          counter_(chosen.standard),
          block_(make_byte_buffer(read_block_size)) {}

    void scan(text_input& input, std::string_view name) override {
        for (;;) {
            const std::size_t count = input.read({block_.get(), read_block_size});
            if (count == 0) {
                break;
            }
            counter_.feed({block_.get(), count});
        }
        const line_counts counts = counter_.finish();
        add_to_total(counts);
        if (json_) {
            write_json(counts, name);
        } else {
            write_row(counts, quoted_if_unprintable(name));
        }
    }

    void finish() override {
        if (!json_ && inputs_ > 1) {
            write_row(total_, "total");
        }
    }

    void add_totals_of(const input_format& other) override {
        if (const auto* counted = dynamic_cast<const count_format*>(&other)) {
            total_.lines += counted->total_.lines;
            total_.code += counted->total_.code;
            total_.comment += counted->total_.comment;
            total_.blank += counted->total_.blank;
            inputs_ += counted->inputs_;
        }
    }

private:
    void add_to_total(const line_counts& counts) {
        total_.lines += counts.lines;
        total_.code += counts.code;
        total_.comment += counts.comment;
        total_.blank += counts.blank;
        ++inputs_;
    }

    void write_row(const line_counts& counts, std::string_view name) {
        line_.clear();
        for (const std::uint64_t number : {counts.lines, counts.code, counts.comment, counts.blank}) {
            std::string digits;
            append_number(digits, number);
            line_.append(digits.size() < column_width ? column_width - digits.size() : 0, ' ');
            line_ += digits;
            line_ += ' ';
        }
        line_ += name;
        line_ += '\n';
        output_.write(line_.data(), line_.size());
    }

    void write_json(const line_counts& counts, std::string_view name) {
        line_ = "{\"file\":";
        if (!append_json_string(line_, name)) {
            line_ = "{\"file_base64\":";
            append_base64_string(line_, name);
        }
        const std::pair<const char*, std::uint64_t> members[] = {
            {",\"lines\":", counts.lines},
            {",\"code\":", counts.code},
            {",\"comment\":", counts.comment},
            {",\"blank\":", counts.blank}};
        for (const auto& [member, number] : members) {
            line_ += member;
            append_number(line_, number);
        }
        line_ += "}\n";
        output_.write(line_.data(), line_.size());
    }

    static constexpr std::size_t column_width = 7;

    text_output& output_;
    bool json_;
    line_counter counter_;
    std::unique_ptr<char[]> block_;
    line_counts total_;
    std::uint64_t inputs_ = 0;
    std::string line_;
};

// -l and -L: the name of each input with a comment (that --doc or --leading
// keeps), or with none, one to a line, as grep -l and -L write them.
class listing_format final : public input_format {
public:
    listing_format(text_output& output, const settings& chosen)
        : output_(output),
          with_comments_(chosen.listing == file_listing::with_comments),
          selection_(make_selection(chosen, finder_)),
          scanner_(handler_of(selection_, finder_), {.standard = chosen.standard}),
          block_(make_byte_buffer(read_block_size)) {}

    void scan(text_input& input, std::string_view name) override {
        finder_.found = false;
        feed_with_followers(input, scanner_, {block_.get(), read_block_size}, {pointer_to(selection_)});
        if (finder_.found == with_comments_) {
            const std::string shown = quoted_if_unprintable(name) + "\n";
            output_.write(shown.data(), shown.size());
        }
    }

private:
    struct comment_finder final : comment_handler {
        void on_piece(const comment_piece& /*piece*/) override { found = true; }
        bool found = false;
    };

    text_output& output_;
    bool with_comments_;
    comment_finder finder_;
    std::optional<comment_selection> selection_;
    scanner scanner_;
    std::unique_ptr<char[]> block_;
};

}  // namespace

std::unique_ptr<input_format> make_format(const settings& chosen, text_output& output) {
    if (chosen.count) {
        return std::make_unique<count_format>(output, chosen);
    }
    if (chosen.listing != file_listing::none) {
        return std::make_unique<listing_format>(output, chosen);
    }
    switch (chosen.format) {
    case output_format::json: return std::make_unique<json_format>(output, chosen);
    case output_format::strip: return std::make_unique<strip_format>(output, chosen);
    case output_format::comments: break;
    }
    if (chosen.line_numbers || chosen.file_names) {
        return std::make_unique<located_format>(output, chosen);
    }
    if (chosen.selects()) {
        return std::make_unique<selected_comments_format>(output, chosen);
    }
    return std::make_unique<comments_format>(output, chosen.standard);
}

}  // namespace ccomments
