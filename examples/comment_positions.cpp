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
// stays constant however long the input or its comments are.

#include <ccomments/ccomments.hpp>
#include <cstdio>

namespace {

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

}  // namespace

int main() {
    position_printer printer;
    ccomments::scanner scanner(printer, {.track_lines = true});
    static char buffer[64 * 1024];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, stdin)) {
        scanner.feed({buffer, count});
    }
    if (std::ferror(stdin) != 0) {
        std::perror("comment_positions: read error");
        return 1;
    }
    scanner.finish();
    if (std::fflush(stdout) != 0) {
        std::perror("comment_positions: write error");
        return 1;
    }
    return 0;
}
