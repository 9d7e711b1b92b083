// Reading an editor's mode line on a file's first line (see
// include/ccomments/file_names.hpp).

#include <ccomments/file_names.hpp>

#include <algorithm>
#include <array>

namespace ccomments {

namespace {

bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char lower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

bool equal_ignoring_case(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char one, char other) { return lower(one) == lower(other); });
}

// Emacs's modes for C, C++ and Objective-C (it has none for Objective-C++).
bool is_emacs_mode(std::string_view name) {
    static constexpr std::array<std::string_view, 3> modes = {"c", "c++", "objc"};
    return std::any_of(modes.begin(), modes.end(),
                       [&](std::string_view mode) { return equal_ignoring_case(name, mode); });
}

// Vim's file types for the same languages, and Objective-C++.
bool is_vim_file_type(std::string_view name) {
    static constexpr std::array<std::string_view, 4> types = {"c", "cpp", "objc", "objcpp"};
    return std::find(types.begin(), types.end(), name) != types.end();
}

// The text between the first "-*-" and the next: the mode's name alone, or
// "variable: value" pairs separated by ";", among which "mode".
bool emacs_declares(std::string_view line) {
    constexpr std::string_view marker = "-*-";
    const std::size_t open = line.find(marker);
    if (open == std::string_view::npos) {
        return false;
    }
    const std::size_t close = line.find(marker, open + marker.size());
    if (close == std::string_view::npos) {
        return false;
    }
    std::string_view inside = line.substr(open + marker.size(), close - open - marker.size());
    if (inside.find(':') == std::string_view::npos) {
        return is_emacs_mode(trimmed(inside));
    }
    for (;;) {
        const std::size_t semicolon = inside.find(';');
        const std::string_view item = inside.substr(0, semicolon);
        const std::size_t colon = item.find(':');
        if (colon != std::string_view::npos && equal_ignoring_case(trimmed(item.substr(0, colon)), "mode") &&
            is_emacs_mode(trimmed(item.substr(colon + 1)))) {
            return true;
        }
        if (semicolon == std::string_view::npos) {
            return false;
        }
        inside.remove_prefix(semicolon + 1);
    }
}

// The length of the Vim modeline marker at the start of `text`, 0 if none;
// `first` when it starts the line.
std::size_t vim_marker_length(std::string_view text, bool first) {
    if (text.starts_with("vi:") || (!first && text.starts_with("ex:"))) {
        return 3;
    }
    if (text.starts_with("vim:")) {
        return 4;
    }
    // A modeline for some versions of Vim only: "vim600:" (6.0 and later),
    // "vim<600:", "vim=600:", "vim>600:". Some Vim reads it: it counts.
    if (text.starts_with("vim")) {
        std::size_t end = 3;
        if (end < text.size() && (text[end] == '<' || text[end] == '=' || text[end] == '>')) {
            ++end;
        }
        const std::size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        if (end > digits && end < text.size() && text[end] == ':') {
            return end + 1;
        }
    }
    // "Vim:" only before "set", as Vim reads it.
    if (text.starts_with("Vim:") && trimmed(text.substr(4)).starts_with("set")) {
        return 4;
    }
    return 0;
}

// The file type the options set last (ft=... or filetype=...) names C or
// C++; options separated by blanks (and by ':' outside "set ...:").
bool vim_options_declare(std::string_view options, bool ended_by_colon) {
    bool declares = false;
    std::size_t at = 0;
    while (at < options.size()) {
        const std::size_t end = options.find_first_of(ended_by_colon ? " \t\r" : " \t\r:", at);
        const std::string_view option = options.substr(at, end - at);
        for (const std::string_view name : {std::string_view("ft="), std::string_view("filetype=")}) {
            if (option.starts_with(name)) {
                const std::string_view value = option.substr(name.size());
                // A compound type, "cpp.doxygen", is first of all its first.
                declares = is_vim_file_type(value.substr(0, value.find('.')));
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return declares;
}

bool vim_declares(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (at != 0 && line[at - 1] != ' ' && line[at - 1] != '\t') {
            continue;
        }
        const std::size_t length = vim_marker_length(line.substr(at), at == 0);
        if (length == 0) {
            continue;
        }
        std::string_view options = line.substr(at + length);
        while (!options.empty() && is_blank(options.front())) {
            options.remove_prefix(1);
        }
        if (options.starts_with("set ") || options.starts_with("se ")) {
            // Up to the ':' that ends it, which it needs.
            options.remove_prefix(options.find(' ') + 1);
            const std::size_t colon = options.find(':');
            return colon != std::string_view::npos && vim_options_declare(options.substr(0, colon), true);
        }
        return vim_options_declare(options, false);
    }
    return false;
}

}  // namespace

bool declares_c_or_cpp(std::string_view start) {
    const std::string_view line = start.substr(0, start.find('\n'));
    return emacs_declares(line) || vim_declares(line);
}

}  // namespace ccomments
