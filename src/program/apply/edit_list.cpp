// Reading --apply's EDITS with nlohmann/json (see edit_list.hpp). Each member
// holding bytes comes as JSON text or, for bytes that are not UTF-8, as
// base64 under the same name with "_base64" after it, as --json writes them.
//
// Each line goes through the parser's SAX interface, which hands over the
// members one at a time: only those an edit needs are kept, and no tree of
// the record is built.

#include "edit_list.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <thread>

#include "program/encoding.hpp"
#include "program/text_stream.hpp"

namespace ccomments {

namespace {

using json = nlohmann::json;

// Why a record's member is unfit, thrown up to the line that holds it.
struct record_fault {
    std::string reason;
};

// A member of the record's top level, as the record gives it.
struct member_value {
    enum class kind { absent, string, whole_number, other };
    kind type = kind::absent;
    std::string text;
    std::uint64_t count = 0;
};

// The members an edit needs, in the order of member_names.
enum member : std::size_t {
    file,
    file_base64,
    offset,
    length,
    text,
    text_base64,
    new_text,
    new_text_base64,
    member_count
};

constexpr std::array<std::string_view, member_count> member_names = {
    "file", "file_base64", "offset", "length", "text", "text_base64", "new_text", "new_text_base64"};

// Takes one line's parse events, and keeps the top-level members an edit
// needs; a member given twice keeps its last value, as the parser's own
// tree does.
class record_reader final : public nlohmann::json_sax<json> {
public:
    [[nodiscard]] bool is_object() const { return is_object_; }
    [[nodiscard]] member_value& operator[](member which) { return members_.at(which); }

    bool null() override { return take_other(); }
    bool boolean(bool /*value*/) override { return take_other(); }
    bool number_integer(number_integer_t /*value*/) override { return take_other(); }
    bool number_unsigned(number_unsigned_t value) override {
        if (member_value* slot = take()) {
            slot->type = member_value::kind::whole_number;
            slot->count = value;
        }
        return true;
    }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return take_other(); }
    bool string(string_t& value) override {
        if (member_value* slot = take()) {
            slot->type = member_value::kind::string;
            slot->text = std::move(value);
        }
        return true;
    }
    bool binary(binary_t& /*value*/) override { return take_other(); }
    bool start_object(std::size_t /*elements*/) override {
        is_object_ = is_object_ || depth_ == 0;
        return open();
    }
    bool key(string_t& name) override {
        slot_ = nullptr;
        if (depth_ == 1) {
            for (std::size_t index = 0; index < member_count; ++index) {
                if (name == member_names.at(index)) {
                    slot_ = &members_.at(index);
                }
            }
        }
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t /*elements*/) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                     const nlohmann::detail::exception& /*error*/) override {
        return false;
    }

private:
    // The slot of the top-level member whose value this is, once.
    member_value* take() {
        member_value* slot = depth_ == 1 ? slot_ : nullptr;
        slot_ = nullptr;
        return slot;
    }
    bool take_other() {
        if (member_value* slot = take()) {
            slot->type = member_value::kind::other;
        }
        return true;
    }
    bool open() {
        take_other();
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::array<member_value, member_count> members_{};
    member_value* slot_ = nullptr;
    int depth_ = 0;
    bool is_object_ = false;
};

// The bytes of member `name` (text) or `encoded` (base64), or nothing when
// the record has neither.
std::optional<std::string> optional_bytes(record_reader& record, member name, member encoded) {
    member_value& text = record[name];
    if (text.type != member_value::kind::absent) {
        if (text.type != member_value::kind::string) {
            throw record_fault{"'" + std::string(member_names.at(name)) + "' is not a string"};
        }
        return std::move(text.text);
    }
    const member_value& base64 = record[encoded];
    if (base64.type == member_value::kind::absent) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    if (base64.type == member_value::kind::string) {
        bytes = decode_base64(base64.text);
    }
    if (!bytes) {
        throw record_fault{"'" + std::string(member_names.at(encoded)) + "' is not base64"};
    }
    return bytes;
}

std::string required_bytes(record_reader& record, member name, member encoded) {
    std::optional<std::string> bytes = optional_bytes(record, name, encoded);
    if (!bytes) {
        throw record_fault{"missing member '" + std::string(member_names.at(name)) + "'"};
    }
    return std::move(*bytes);
}

std::uint64_t required_count(record_reader& record, member name) {
    const member_value& count = record[name];
    if (count.type == member_value::kind::absent) {
        throw record_fault{"missing member '" + std::string(member_names.at(name)) + "'"};
    }
    if (count.type != member_value::kind::whole_number) {
        throw record_fault{"'" + std::string(member_names.at(name)) + "' is not a whole number at least 0"};
    }
    return count.count;
}

// The file a record names and the edit it asks, or nothing when it asks none.
std::optional<std::pair<std::string, comment_edit>> edit_in(std::string_view line) {
    record_reader record;
    if (!json::sax_parse(line.begin(), line.end(), &record)) {
        throw record_fault{"not JSON"};
    }
    if (!record.is_object()) {
        throw record_fault{"not a JSON object"};
    }
    std::optional<std::string> new_bytes = optional_bytes(record, new_text, new_text_base64);
    if (!new_bytes) {
        return std::nullopt;
    }
    comment_edit edit{.offset = required_count(record, offset),
                      .length = required_count(record, length),
                      .old_text = required_bytes(record, text, text_base64),
                      .new_text = std::move(*new_bytes)};
    return std::pair{required_bytes(record, file, file_base64), std::move(edit)};
}

// The edits some lines ask, in order, and the first of those lines that is
// no record the program can take, if any: the lines after it are not read.
struct parsed_lines {
    std::vector<std::pair<std::string, comment_edit>> edits;
    std::optional<edit_list_fault> fault;
};

// Parses `lines`, whole lines the first of which is line `first_line`; the
// last may lack its line end.
parsed_lines parse_lines(std::string_view lines, std::uint64_t first_line) {
    parsed_lines parsed;
    for (std::uint64_t number = first_line; !lines.empty(); ++number) {
        const std::size_t end = lines.find('\n');
        try {
            if (auto edit = edit_in(lines.substr(0, end))) {
                parsed.edits.push_back(std::move(*edit));
            }
        } catch (const record_fault& fault) {
            parsed.fault = edit_list_fault{.line = number, .reason = fault.reason};
            break;
        }
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    return parsed;
}

// Parses `lines`, the first of which is line `line`, as parse_lines does,
// split into `threads` parts at line ends, each part on a thread of its own;
// `line` becomes the number of the line after them.
std::vector<parsed_lines> parse_in_parts(std::string_view lines, std::uint64_t& line, unsigned threads) {
    std::vector<std::string_view> parts;
    std::vector<std::uint64_t> first_lines;
    for (unsigned left = threads; !lines.empty(); --left) {
        const std::size_t newline = left <= 1 ? std::string_view::npos : lines.find('\n', lines.size() / left);
        const std::size_t end = newline == std::string_view::npos ? lines.size() : newline + 1;
        parts.push_back(lines.substr(0, end));
        first_lines.push_back(line);
        line += static_cast<std::uint64_t>(std::count(parts.back().begin(), parts.back().end(), '\n'));
        lines.remove_prefix(end);
    }
    std::vector<parsed_lines> parsed(parts.size());
    std::vector<std::thread> helpers;
    for (std::size_t index = 1; index < parts.size(); ++index) {
        helpers.emplace_back([&, index] { parsed[index] = parse_lines(parts[index], first_lines[index]); });
    }
    if (!parts.empty()) {
        parsed[0] = parse_lines(parts[0], first_lines[0]);
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return parsed;
}

// The edits gathered so far, by file.
class edit_gathering {
public:
    // Takes the edits `parsed` holds; its fault, if it has one.
    std::optional<edit_list_fault> take(parsed_lines& parsed) {
        for (auto& [name, edit] : parsed.edits) {
            file_of(name).edits.push_back(std::move(edit));
        }
        return std::move(parsed.fault);
    }

    std::vector<file_edits> files() && { return std::move(files_); }

private:
    // The edits of file `name`, new if it has none yet. --json writes the
    // records of a file together: the last file is looked at first.
    file_edits& file_of(const std::string& name) {
        if (files_.empty() || files_.back().name != name) {
            const auto [at, added] = index_of_.try_emplace(name, files_.size());
            if (added) {
                files_.push_back({.name = name, .edits = {}});
            }
            return files_[at->second];
        }
        return files_.back();
    }

    std::vector<file_edits> files_;
    std::map<std::string, std::size_t, std::less<>> index_of_;
};

// EDITS is parsed a block of whole lines at a time: the larger the block,
// the less the threads wait for each other; the smaller, the less memory.
constexpr std::size_t block_size = std::size_t{4} << 20U;
constexpr std::size_t read_size = 65536;

// The end of the last whole line of `buffer` at or after `from`, or npos.
std::size_t last_line_end(std::string_view buffer, std::size_t from) {
    const std::size_t found = buffer.substr(from).rfind('\n');
    return found == std::string_view::npos ? found : from + found + 1;
}

}  // namespace

std::variant<std::vector<file_edits>, edit_list_fault> read_edit_list(byte_source& source, unsigned threads) {
    edit_gathering gathered;
    std::string buffer;         // whole lines, then the start of the next
    std::size_t lines_end = 0;  // of the whole lines in buffer
    std::size_t searched = 0;   // the bytes before are searched for line ends
    std::uint64_t next_line = 1;
    for (bool ended = false; !ended;) {
        while (!ended && (buffer.size() < block_size || lines_end == 0)) {
            const std::size_t kept = buffer.size();
            buffer.resize(kept + read_size);
            const read_result got = source.read_some(std::span(buffer).subspan(kept));
            buffer.resize(kept + got.count);
            if (got.error != 0) {
                return edit_list_fault{.line = 0, .reason = std::strerror(got.error)};
            }
            ended = got.count == 0;
            if (const std::size_t end = last_line_end(buffer, searched); end != std::string::npos) {
                lines_end = end;
            }
            searched = buffer.size();
        }
        // At the end, a last line without its line end is whole too.
        const std::size_t end = ended ? buffer.size() : lines_end;
        const std::string_view lines = std::string_view(buffer).substr(0, end);
        std::vector<parsed_lines> parts = parse_in_parts(lines, next_line, threads);
        for (parsed_lines& part : parts) {
            if (auto fault = gathered.take(part)) {
                return *fault;
            }
        }
        buffer.erase(0, end);
        lines_end = 0;
        searched = buffer.size();
    }
    return std::move(gathered).files();
}

}  // namespace ccomments
