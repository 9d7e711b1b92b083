// todo_lister: for each file named on the command line, prints
//
//   FILE:LINE: text
//
// for each line of a comment that holds TODO, FIXME or XXX, where text is
// that line of the comment without the spaces around it.
//
// It shows the streaming scanner: each file is read a chunk at a time, and
// comments arrive in pieces, so memory grows with the longest line of a
// comment, not with the file. A file it cannot read gets a message with the
// reason, the other files are still listed, and the exit status is 1.

#include <getopt.h>

#include <algorithm>
#include <ccomments/ccomments.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage = "usage: todo_lister FILE...\n";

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

// Gathers each line of a comment from the pieces that hold it (a line may
// span chunks), and prints it if it holds a marker.
class todo_printer final : public ccomments::comment_handler {
public:
    explicit todo_printer(const char* file_name) : file_name_(file_name) {}

    void on_piece(const ccomments::comment_piece& piece) override {
        if (piece.first) {
            line_number_ = piece.start.line;
        }
        std::string_view rest = piece.text;
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            line_.append(rest.substr(0, end));
            end_line();
            rest.remove_prefix(end + 1);
        }
        line_.append(rest);
        if (piece.last && !line_.empty()) {
            end_line();
        }
    }

private:
    void end_line() {
        if (holds_marker(line_)) {
            const std::string_view text = trimmed(line_);
            std::printf("%s:%llu: ", file_name_, static_cast<unsigned long long>(line_number_));
            // Write errors are checked once, when the output is closed.
            static_cast<void>(std::fwrite(text.data(), 1, text.size(), stdout));
            std::putchar('\n');
        }
        line_.clear();
        ++line_number_;
    }

    const char* file_name_;
    std::uint64_t line_number_ = 0;
    std::string line_;
};

// Writes "todo_lister: WHAT: REASON" on standard error.
void report(const char* what, int error) {
    static_cast<void>(std::fprintf(stderr, "todo_lister: %s: %s\n", what, std::strerror(error)));
}

// Prints the marked lines of one file; returns false, with a message, when
// it cannot be read.
bool list_todos(const char* file_name) {
    std::FILE* file = std::fopen(file_name, "rb");
    if (file == nullptr) {
        report(file_name, errno);
        return false;
    }
    todo_printer printer(file_name);
    ccomments::scanner scanner(printer, {.track_lines = true});
    static char buffer[64 * 1024];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file)) {
        scanner.feed({buffer, count});
    }
    const bool read_failed = std::ferror(file) != 0;
    const int read_error = errno;
    static_cast<void>(std::fclose(file));  // read only: nothing is lost at its close
    if (read_failed) {
        report(file_name, read_error);
        return false;
    }
    scanner.finish();
    return true;
}

// Returns `status`, or 1 with a message when writing to standard output
// failed. Output is buffered: a write error may show only at the flush or the
// close.
int status_after_output(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
        report("write error", errno);
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const option options[] = {{"help", no_argument, nullptr, 'h'}, {}};
    const int choice = getopt_long(argc, argv, "", options, nullptr);
    if (choice == 'h') {
        std::printf("%sPrints each line of the files' C and C++ comments that holds TODO, FIXME or XXX.\n", usage);
        return status_after_output(0);
    }
    // An option it does not know (getopt_long has said which), or no file.
    if (choice != -1 || optind == argc) {
        static_cast<void>(std::fputs(usage, stderr));
        return 2;
    }
    int status = 0;
    for (int i = optind; i < argc; ++i) {
        if (!list_todos(argv[i])) {
            status = 1;
        }
    }
    return status_after_output(status);
}
