// comment_positions: prints where each comment of the C or C++ source on
// standard input stands, one line per comment:
//
//   LINE:COLUMN:KIND:OFFSET:LENGTH
//
// KIND is block or line, OFFSET the 0-based byte offset of the comment's
// opening "/", LENGTH its bytes in the input (through "*/", through the LF
// that ends a line comment, or to the end of input). LINE and COLUMN are
// 1-based; the column counts bytes.
//
// It streams: the input is read and scanned a chunk at a time, so memory
// stays constant however long the input or its comments are. A read or
// write error gets a message with its reason, and the exit status is 1.

#include <getopt.h>

#include <ccomments/ccomments.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* usage = "usage: comment_positions < FILE\n";

// A comment longer than a chunk arrives in pieces: add up their sizes, and
// print when the last one arrives.
class position_printer final : public ccomments::comment_handler {
public:
    void on_piece(const ccomments::comment_piece& piece) override {
        if (piece.first) {
            length_ = 0;
        }
        length_ += piece.text.size();
        if (piece.last) {
            std::printf("%llu:%llu:%s:%llu:%llu\n", static_cast<unsigned long long>(piece.start.line),
                        static_cast<unsigned long long>(piece.start.column),
                        piece.kind == ccomments::comment_kind::block ? "block" : "line",
                        static_cast<unsigned long long>(piece.start.offset), length_);
        }
    }

private:
    unsigned long long length_ = 0;
};

// Writes "comment_positions: WHAT: REASON" on standard error.
void report(const char* what, int error) {
    static_cast<void>(std::fprintf(stderr, "comment_positions: %s: %s\n", what, std::strerror(error)));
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
        std::printf("%sPrints LINE:COLUMN:KIND:OFFSET:LENGTH for each comment of the C or C++ source.\n", usage);
        return status_after_output(0);
    }
    // An option it does not know (getopt_long has said which), or an operand.
    if (choice != -1 || optind != argc) {
        static_cast<void>(std::fputs(usage, stderr));
        return 2;
    }
    position_printer printer;
    ccomments::scanner scanner(printer, {.track_lines = true});
    static char buffer[64 * 1024];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, stdin)) {
        scanner.feed({buffer, count});
    }
    if (std::ferror(stdin) != 0) {
        report("standard input", errno);
        return status_after_output(1);
    }
    scanner.finish();
    return status_after_output(0);
}
