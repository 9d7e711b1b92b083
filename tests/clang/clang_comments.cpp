// clang_comments: writes the comments of a C or C++ file as clang's own lexer
// sees them, in the form the ccomments program writes them, so that
// .ci/clang-lexer can compare the two byte for byte.
//
//     clang_comments c89|iso9899:199409|gnu89|c17|c++20 FILE...
//
// The file is lexed raw (no macros, no includes), keeping comments, with the
// header-name handling the preprocessor adds: after "#include",
// "#include_next" or "#import" at the start of a line, and after
// "__has_include(" on an "#if" or "#elif" line, a "<...>" is one token. Each block comment is written
// with an LF after it; each line comment through the line end that ends it,
// as ccomments writes them (clang's token stops before the line end).

#include <clang/Basic/LangOptions.h>
#include <clang/Basic/SourceLocation.h>
#include <clang/Basic/TokenKinds.h>
#include <clang/Lex/Lexer.h>
#include <clang/Lex/Token.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The raw lexer, able to lex a directive as one: up to its line end, which
// it then reports as tok::eod.
class directive_lexer : public clang::Lexer {
public:
    using clang::Lexer::Lexer;
    void begin_directive() { ParsingPreprocessorDirective = true; }
};

// An identifier's name with its splices and trigraphs folded in, as the
// preprocessor spells it.
std::string name_of(const clang::Token& identifier, const clang::LangOptions& options) {
    const llvm::StringRef raw = identifier.getRawIdentifier();
    if (!identifier.needsCleaning()) {
        return raw.str();
    }
    std::string name;
    for (const char* p = raw.begin(); p < raw.end();) {
        unsigned size = 0;
        name += clang::Lexer::getCharAndSizeNoWarn(p, size, options);
        p += size;
    }
    return name;
}

clang::LangOptions options_for(std::string_view standard) {
    clang::LangOptions options;
    options.LineComment = 1;
    options.Digraphs = 1;
    options.DollarIdents = 1;
    if (standard == "c17") {
        options.C99 = options.C11 = options.C17 = 1;
        options.Trigraphs = 1;
    } else if (standard == "c89" || standard == "iso9899:199409" || standard == "gnu89") {
        // As clang's table of standards has them: C89 has neither line
        // comments nor digraphs, C94 adds the digraphs, gnu89 both and no
        // trigraphs.
        options.LineComment = standard == "gnu89";
        options.Digraphs = standard != "c89";
        options.Trigraphs = standard != "gnu89";
    } else {
        options.CPlusPlus = options.CPlusPlus11 = options.CPlusPlus14 = options.CPlusPlus17 = options.CPlusPlus20 = 1;
        options.Trigraphs = 0;
    }
    return options;
}

class comment_writer {
public:
    comment_writer(const std::string& text, const clang::LangOptions& options) : text_(text), options_(options) {}

    void write(const clang::Token& comment, clang::SourceLocation file_start) {
        const std::size_t token_begin = comment.getLocation().getRawEncoding() - file_start.getRawEncoding();
        const std::size_t end = token_begin + comment.getLength();
        // The token takes in the splices before its "/"; the comment begins at
        // the "/". Its second character, through any splices, tells its kind.
        unsigned size = 0;
        clang::Lexer::getCharAndSizeNoWarn(text_.data() + token_begin, size, options_);
        const std::size_t begin = token_begin + size - 1;
        const bool line_comment = clang::Lexer::getCharAndSizeNoWarn(text_.data() + begin + 1, size, options_) == '/';
        write(begin, end, line_comment);
    }

private:
    void write(std::size_t begin, std::size_t end, bool line_comment) {
        if (line_comment) {
            // Through the line end that ends it.
            if (end < text_.size() && text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') {
                end += 2;
            } else if (end < text_.size() && text_[end] == '\n') {
                end += 1;
            }
        }
        std::fwrite(text_.data() + begin, 1, end - begin, stdout);
        if (!line_comment) {
            std::putchar('\n');
        }
    }

    const std::string& text_;
    const clang::LangOptions& options_;
};

// Writes the comments clang's lexer sees in the file at `path`.
void write_comments_of(const char* path, const clang::LangOptions& options) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const clang::SourceLocation file_start = clang::SourceLocation::getFromRawEncoding(1);
    directive_lexer lexer(file_start, options, text.c_str(), text.c_str(), text.c_str() + text.size());
    lexer.SetCommentRetentionState(true);
    comment_writer writer(text, options);

    bool line_fresh = true;  // no token but comments yet on this line
    bool after_hash = false;
    bool if_line = false;  // in an "#if" or "#elif" directive
    bool after_has_include = false;
    clang::Token token;
    const auto lex_header_name = [&] {
        for (;;) {
            lexer.LexIncludeFilename(token);
            if (!token.is(clang::tok::comment)) {
                return;
            }
            writer.write(token, file_start);
        }
    };
    for (;;) {
        lexer.LexFromRawLexer(token);
        if (token.is(clang::tok::eof)) {
            break;
        }
        if (token.isAtStartOfLine()) {
            line_fresh = true;
        }
        if (token.is(clang::tok::eod)) {
            if_line = false;
        }
        if (token.is(clang::tok::comment)) {
            writer.write(token, file_start);
            continue;
        }
        const bool was_fresh = line_fresh;
        line_fresh = token.is(clang::tok::eod);
        if (token.is(clang::tok::hash) && was_fresh) {
            lexer.begin_directive();
            after_hash = true;
            continue;
        }
        if (token.is(clang::tok::raw_identifier)) {
            const std::string name = name_of(token, options);
            if (after_hash && (name == "include" || name == "include_next" || name == "import")) {
                after_hash = false;
                lex_header_name();
                line_fresh = token.is(clang::tok::eod);
                if_line = if_line && !line_fresh;
                continue;
            }
            if (after_hash) {
                if_line = name == "if" || name == "elif";
            }
            after_hash = false;
            after_has_include = if_line && (name == "__has_include" || name == "__has_include_next");
            continue;
        }
        after_hash = false;
        if (after_has_include && token.is(clang::tok::l_paren)) {
            after_has_include = false;
            lex_header_name();
            line_fresh = token.is(clang::tok::eod);
            if_line = if_line && !line_fresh;
            continue;
        }
        after_has_include = false;
    }
}

}  // namespace

// Each FILE in turn, its comments after the last file's, as ccomments writes
// the comments of several files: one process for a whole tree.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: clang_comments c89|iso9899:199409|gnu89|c17|c++20 FILE...\n", stderr);
        return 2;
    }
    const clang::LangOptions options = options_for(argv[1]);
    for (int index = 2; index < argc; ++index) {
        write_comments_of(argv[index], options);
    }
    return 0;
}
