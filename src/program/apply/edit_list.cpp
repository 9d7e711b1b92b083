// Reading --apply's EDITS with nlohmann/json (see edit_list.hpp). Each member
// holding bytes comes as JSON text or, for bytes that are not UTF-8, as
// base64 under the same name with "_base64" after it, as --json writes them.

#include "edit_list.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "program/encoding.hpp"

namespace ccomments {

namespace {

using json = nlohmann::json;

// Why a record's member is unfit, thrown up to the line that holds it.
struct record_fault {
    std::string reason;
};

// The bytes of member `name` (text) or `name`_base64, or nothing when the
// record has neither.
std::optional<std::string> optional_bytes(const json& record, const std::string& name) {
    if (const auto text = record.find(name); text != record.end()) {
        if (!text->is_string()) {
            throw record_fault{"'" + name + "' is not a string"};
        }
        return text->get<std::string>();
    }
    const std::string encoded_name = name + "_base64";
    const auto encoded = record.find(encoded_name);
    if (encoded == record.end()) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    if (encoded->is_string()) {
        bytes = decode_base64(encoded->get<std::string>());
    }
    if (!bytes) {
        throw record_fault{"'" + encoded_name + "' is not base64"};
    }
    return bytes;
}

std::string required_bytes(const json& record, const std::string& name) {
    std::optional<std::string> bytes = optional_bytes(record, name);
    if (!bytes) {
        throw record_fault{"missing member '" + name + "'"};
    }
    return std::move(*bytes);
}

std::uint64_t required_count(const json& record, const std::string& name) {
    const auto count = record.find(name);
    if (count == record.end()) {
        throw record_fault{"missing member '" + name + "'"};
    }
    if (!count->is_number_unsigned()) {
        throw record_fault{"'" + name + "' is not a whole number at least 0"};
    }
    return count->get<std::uint64_t>();
}

// The file a record names and the edit it asks, or nothing when it asks none.
std::optional<std::pair<std::string, comment_edit>> edit_in(std::string_view line) {
    const json record = json::parse(line, nullptr, false);
    if (record.is_discarded()) {
        throw record_fault{"not JSON"};
    }
    if (!record.is_object()) {
        throw record_fault{"not a JSON object"};
    }
    std::optional<std::string> new_text = optional_bytes(record, "new_text");
    if (!new_text) {
        return std::nullopt;
    }
    comment_edit edit{.offset = required_count(record, "offset"),
                      .length = required_count(record, "length"),
                      .old_text = required_bytes(record, "text"),
                      .new_text = std::move(*new_text)};
    return std::pair{required_bytes(record, "file"), std::move(edit)};
}

}  // namespace

std::variant<std::vector<file_edits>, edit_list_fault> read_edit_list(std::string_view text) {
    std::vector<file_edits> files;
    std::map<std::string, std::size_t, std::less<>> index_of;
    std::uint64_t line_number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;
        try {
            auto edit = edit_in(line);
            if (!edit) {
                continue;
            }
            const auto [at, added] = index_of.try_emplace(edit->first, files.size());
            if (added) {
                files.push_back({.name = edit->first, .edits = {}});
            }
            files[at->second].edits.push_back(std::move(edit->second));
        } catch (const record_fault& fault) {
            return edit_list_fault{.line = line_number, .reason = fault.reason};
        }
    }
    return files;
}

}  // namespace ccomments
