// todo_lister: for each file named on the command line, prints
//
//   FILE:LINE: text
//
// for each line of a comment that holds TODO, FIXME or XXX, where text is
// that line of the comment without the spaces around it.

#include <algorithm>
#include <ccomments/ccomments.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

bool holds_marker(std::string_view text) {
    constexpr std::string_view markers[] = {"TODO", "FIXME", "XXX"};
    return std::any_of(std::begin(markers), std::end(markers),
                       [text](std::string_view marker) { return text.find(marker) != std::string_view::npos; });
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Prints the marked lines of one file; returns false when it cannot be read.
bool list_todos(const char* name) {
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        std::cerr << "todo_lister: cannot open " << name << '\n';
        return false;
    }
    const std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (const ccomments::comment& comment : ccomments::find_comments(source)) {
        // A block comment may span several lines: take one at a time.
        std::uint64_t line = comment.start.line;
        for (std::string_view rest = comment.text; !rest.empty(); ++line) {
            const std::size_t end = rest.find('\n');
            const std::string_view text = rest.substr(0, end);
            if (holds_marker(text)) {
                std::cout << name << ':' << line << ": " << trimmed(text) << '\n';
            }
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (!list_todos(argv[i])) {
            status = 1;
        }
    }
    return status;
}
