#pragma once
// Whole comments as the tests compare them, gathered from the pieces that the
// block scanner or the reference reports, with every rule about pieces
// checked on the way. Shared by the library tests and the scanner fuzz target.

#include <ccomments/ccomments.hpp>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "memory_io.hpp"
#include "program/extract.hpp"
#include "reference/reference_scanner.hpp"

namespace ccomments::testing {

struct comment_record {
    comment_kind kind = comment_kind::block;
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string text;
    bool closed = false;

    bool operator==(const comment_record&) const = default;
};

inline const char* kind_name(comment_kind kind) { return kind == comment_kind::block ? "block" : "line"; }

inline std::ostream& operator<<(std::ostream& out, const comment_record& record) {
    return out << record.line << ':' << record.column << ':' << kind_name(record.kind) << ':' << record.offset << ':'
               << record.text.size() << (record.closed ? "" : " (cut off)");
}

// "LINE:COLUMN:KIND:OFFSET:LENGTH" for each comment, separated by spaces.
inline std::string positions_of(const std::vector<comment_record>& records) {
    std::string text;
    for (const comment_record& record : records) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(record.line) + ':' + std::to_string(record.column) + ':' + kind_name(record.kind) + ':' +
                std::to_string(record.offset) + ':' + std::to_string(record.text.size());
    }
    return text;
}

// Whether a comment with these bytes ended by its own rule: "*/" after the
// "/*", or the LF of a line comment. The first "*/" closes a block comment, so
// a comment the end of input cut off never ends that way.
inline bool ends_closed(comment_kind kind, std::string_view text) {
    if (kind == comment_kind::block) {
        return text.size() >= 4 && text.ends_with("*/");
    }
    return text.ends_with('\n');
}

// Joins pieces into records. `faults` describes each piece that breaks a rule
// of the API: the first piece and only it is marked first; every piece of a
// comment carries its kind and start; only the last says closed; only the
// last piece of a cut-off comment may be empty; by the classic rules, closed
// agrees with the bytes (a standard's splices may end a comment otherwise).
class record_collector final : public comment_handler {
public:
    explicit record_collector(bool classic = true) : classic_(classic) {}

    void on_piece(const comment_piece& piece) override {
        if (piece.first == open_) {
            faults += piece.first ? "a first piece inside a comment; " : "a piece outside any comment; ";
        }
        if (piece.first) {
            records.push_back({piece.kind, piece.start.offset, piece.start.line, piece.start.column, {}, false});
            open_ = true;
        } else if (open_ && (piece.kind != records.back().kind || piece.start.offset != records.back().offset ||
                             piece.start.line != records.back().line ||
                             piece.start.column != records.back().column)) {
            faults += "a piece whose kind or start differs from its comment's; ";
        }
        if (records.empty()) {
            return;
        }
        if (piece.closed && !piece.last) {
            faults += "closed before the last piece; ";
        }
        if (piece.text.empty() && !(piece.last && !piece.closed)) {
            faults += "an empty piece; ";
        }
        comment_record& record = records.back();
        record.text.append(piece.text);
        reported_bytes += piece.text.size();
        reported_end = record.offset + record.text.size();
        if (piece.last) {
            record.closed = piece.closed;
            open_ = false;
            if (classic_ && record.closed != ends_closed(record.kind, record.text)) {
                faults += "closed disagrees with the bytes; ";
            }
        }
    }

    // Call after the end of input: no comment may be left open.
    void check_ended() {
        if (open_) {
            faults += "a comment left without its last piece; ";
        }
    }

    std::vector<comment_record> records;
    std::string faults;
    std::uint64_t reported_bytes = 0;  // of every piece so far
    std::uint64_t reported_end = 0;    // the offset past the last piece

private:
    bool classic_;
    bool open_ = false;
};

// What the scanners report, with the faults their pieces showed.
struct scan_result {
    std::vector<comment_record> records;
    std::string faults;
};

inline scan_result finished(record_collector& collector) {
    collector.check_ended();
    return {std::move(collector.records), std::move(collector.faults)};
}

// The reference over `input` read through the stream layer of `mode` in the
// given reads.
inline scan_result reference_records(const std::string& input, std::vector<std::size_t> chunk_sizes = {},
                                     text_mode mode = text_mode::posix) {
    memory_source source(input, std::move(chunk_sizes));
    text_input text(source, mode);
    record_collector collector;
    find_comments_reference(text, collector);
    return finished(collector);
}

// The bytes the stream layer of `mode` delivers for `input`: what the
// scanners see.
inline std::string delivered(const std::string& input, text_mode mode) {
    memory_source source(input);
    text_input text(source, mode);
    std::string bytes;
    char buffer[4096];
    while (const std::size_t count = text.read(buffer)) {
        bytes.append(buffer, count);
    }
    return bytes;
}

// The reference for a language standard over `bytes`.
inline scan_result standard_reference_records(const std::string& bytes, language_standard standard) {
    memory_source source(bytes);
    text_input text(source, text_mode::posix);
    record_collector collector(standard == language_standard::classic);
    find_standard_comments_reference(text, collector, standard);
    return finished(collector);
}

// What a scanner told after a feed: the input fed and settled, and the
// comment bytes it had reported by then.
struct feed_mark {
    std::uint64_t offset = 0;
    std::uint64_t settled = 0;
    std::uint64_t reported_bytes = 0;
    std::uint64_t reported_end = 0;
};

// The comment bytes of `records` before `offset`.
inline std::uint64_t comment_bytes_before(const std::vector<comment_record>& records, std::uint64_t offset) {
    std::uint64_t count = 0;
    for (const comment_record& record : records) {
        if (record.offset < offset) {
            count += std::min<std::uint64_t>(record.text.size(), offset - record.offset);
        }
    }
    return count;
}

// The faults of settled() in `marks`, the whole comments known: it never goes
// back or past the input fed, every comment byte before it has been
// reported, and none after it; by the classic rules at most five bytes wait.
inline std::string settled_faults(const std::vector<feed_mark>& marks, const std::vector<comment_record>& records,
                                  bool classic) {
    std::uint64_t previous = 0;
    for (const feed_mark& mark : marks) {
        if (mark.settled < previous || mark.settled > mark.offset || (classic && mark.offset - mark.settled > 5)) {
            return "settled() at " + std::to_string(mark.settled) + " after " + std::to_string(mark.offset) +
                   " bytes; ";
        }
        if (mark.reported_end > mark.settled ||
            mark.reported_bytes != comment_bytes_before(records, mark.settled)) {
            return "comment bytes reported before settled() at " + std::to_string(mark.settled) + " are not all "
                   "of them; ";
        }
        previous = mark.settled;
    }
    return "";
}

// The library's scanner fed `bytes` directly, in chunks of the given sizes
// taken in turn (all at once when there are none), with settled() checked
// after each chunk.
inline scan_result fed_records(std::string_view bytes, const std::vector<std::size_t>& chunk_sizes = {},
                               bool track_lines = true, language_standard standard = language_standard::classic) {
    const bool classic = standard == language_standard::classic;
    record_collector collector(classic);
    scanner scan(collector, {.track_lines = track_lines, .standard = standard});
    std::vector<feed_mark> marks;
    std::size_t next = 0;
    while (!bytes.empty()) {
        const std::size_t size = chunk_sizes.empty() ? bytes.size() : chunk_sizes[next++ % chunk_sizes.size()];
        const std::string_view chunk = bytes.substr(0, size);
        scan.feed(chunk);
        bytes.remove_prefix(chunk.size());
        marks.push_back({scan.offset(), scan.settled(), collector.reported_bytes, collector.reported_end});
    }
    scan.finish();
    scan_result result = finished(collector);
    result.faults += settled_faults(marks, result.records, classic);
    return result;
}

// The same records with lines as a scanner that does not track them gives.
inline std::vector<comment_record> without_lines(std::vector<comment_record> records) {
    for (comment_record& record : records) {
        record.line = 0;
        record.column = 0;
    }
    return records;
}

}  // namespace ccomments::testing
