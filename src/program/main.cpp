// ccomments: writes the comments of the C or C++ source on standard input to
// standard output.
//
// The program takes no operands: a file name given by mistake would otherwise
// be ignored while the program read whatever standard input held and reported
// success. So any argument but --help, --version, --std (and /? on Windows) is
// a usage error, status 2, and nothing is read. The environment is ignored.
//
// Exit status 0 when all input was read and all output written; otherwise one
// line on standard error ("ccomments: read error: ..." or "ccomments: write
// error: ...") and status 1. A failed read still leaves the comments found
// before it on standard output.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "extract.hpp"
#include "filter.hpp"
#include "os_io.hpp"

namespace {

constexpr int usage_error = 2;

constexpr std::string_view help_text =
    "Usage: ccomments [--std=STD] < input > output\n"
    "Write the comments of the C or C++ source on standard input, and nothing\n"
    "else, to standard output: each block comment from /* through */ followed by\n"
    "a newline, each line comment from // through the newline that ends it.\n"
    "Comment markers inside string and character literals open nothing;\n"
    "trigraphs count outside comments.\n"
    "\n"
    "Without --std, the classic rules: any ' opens a character literal, raw\n"
    "strings are ordinary strings, a backslash does not join lines, and // in\n"
    "#include <...> opens a comment. For modern code, give the standard:\n"
    "  --std=STD   lex as a compiler does for STD: c89 c99 c11 c17 c23 c++98\n"
    "              c++11 c++14 c++17 c++20 c++23, their aliases (c90, c18,\n"
    "              c2x, c++03, c++2a, c++2b, ...) and gnu forms (gnu17,\n"
    "              gnu++20: as the ISO standard, without trigraphs).\n"
    "              Backslash-newline joins lines everywhere; trigraphs up to\n"
    "              C17 and C++14; digit separators (0x1'0000) from C++14 and\n"
    "              C23; raw strings from C++11; header names after #include\n"
    "              are not scanned; a literal ends at the end of its line.\n"
#ifdef _WIN32
    "Input and output are text: CR LF is read as a newline, Ctrl-Z ends the\n"
    "input, and each newline is written as CR LF.\n"
#endif
    "\n"
    "Example: ccomments < input.c > comments.txt\n"
    "\n"
#ifdef _WIN32
    "  /?, --help  display this help and exit\n"
    "  --version   output version information and exit\n"
#else
    "  --help      display this help and exit\n"
    "  --version   output version information and exit\n"
#endif
    "\n"
    "Exit status: 0 when all input was read and all output written, 1 when a\n"
    "read or write failed, 2 on a usage error.\n"
    "\n"
#ifdef _WIN32
    "Full documentation: the manual and README beside ccomments.exe.\n";
#else
    "Full documentation: man ccomments\n";
#endif

constexpr std::string_view version_text = "ccomments " CCOMMENTS_VERSION "\n";

// `argument` quoted for a message, as a shell would take it back: in single
// quotes, with a quote inside written '\'' and control characters as $'\ooo',
// so that no byte of it can act on the terminal.
std::string quoted(std::string_view argument) {
    std::string result = "'";
    for (const char byte : argument) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '\'') {
            result += "'\\''";
        } else if (code < 0x20 || code == 0x7f) {
            result += "'$'\\";
            result += static_cast<char>('0' + (code >> 6U));
            result += static_cast<char>('0' + ((code >> 3U) & 7U));
            result += static_cast<char>('0' + (code & 7U));
            result += "''";
        } else {
            result += byte;
        }
    }
    result += '\'';
    return result;
}

int refuse(const std::string& complaint) {
    ccomments::write_to_standard_error("ccomments: " + complaint +
                                       "\n"
                                       "Usage: ccomments [--std=STD] < input > output\n"
                                       "Try 'ccomments --help' for more information.\n");
    return usage_error;
}

bool is_help(std::string_view argument) {
#ifdef _WIN32
    if (argument == "/?") {
        return true;
    }
#endif
    return argument == "--help";
}

constexpr std::string_view standard_option = "--std";

// The value of --std at arguments[index]: in "--std=STD", or the next
// argument, which index then moves to. Empty after a complaint.
std::optional<ccomments::language_standard> read_standard(std::span<char*> arguments, std::size_t& index,
                                                          int& status) {
    const std::string_view argument = arguments[index];
    std::string_view value;
    if (argument.size() > standard_option.size()) {
        value = argument.substr(standard_option.size() + 1);
    } else if (index + 1 != arguments.size()) {
        value = arguments[++index];
    } else {
        status = refuse("option '--std' requires an argument");
        return std::nullopt;
    }
    const auto chosen = ccomments::parse_language_standard(value);
    if (!chosen) {
        status = refuse("invalid argument " + quoted(value) +
                        " for '--std'\n"
                        "Valid arguments are: c89 c99 c11 c17 c23 c++98 c++11 c++14 c++17 c++20 c++23,\n"
                        "their aliases and gnu forms (see --help), and classic.");
    }
    return chosen;
}

// Options count wherever they stand, as with GNU tools, and the first one
// decides; after "--" everything is an operand. Any operand is refused.
// --std takes its value as "--std=STD" or as the next argument; the last one
// given counts.
int run(std::span<char*> arguments) {
    const char* first_operand = nullptr;
    bool options_ended = false;
    auto standard = ccomments::language_standard::classic;
    for (std::size_t index = 0; index != arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        const bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (is_option && (argument == standard_option || argument.starts_with("--std="))) {
            int status = 0;
            const auto chosen = read_standard(arguments, index, status);
            if (!chosen) {
                return status;
            }
            standard = *chosen;
            continue;
        }
        if (is_help(argument) && !options_ended) {
            return ccomments::print(help_text);
        }
        if (!is_option) {
            if (first_operand == nullptr) {
                first_operand = argument.data();
            }
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--version") {
            return ccomments::print(version_text);
        } else if (argument[1] == '-') {
            return refuse("unrecognized option " + quoted(argument));
        } else {
            return refuse("invalid option -- " + quoted(argument.substr(1, 1)));
        }
    }
    if (first_operand != nullptr) {
        return refuse("extra operand " + quoted(first_operand));
    }
    if (standard == ccomments::language_standard::classic) {
        return ccomments::run_filter(ccomments::extract_comments);
    }
    return ccomments::run_filter([standard](ccomments::text_input& input, ccomments::text_output& output) {
        ccomments::extract_standard_comments(input, output, standard);
    });
}

}  // namespace

int main(int argc, char** argv) {
    return run(std::span<char*>(argv, static_cast<std::size_t>(argc)).subspan(argc > 0 ? 1 : 0));
}
