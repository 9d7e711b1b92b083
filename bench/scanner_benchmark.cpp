// Scanner throughput on in-memory text, both paths, in bytes per second.
//
//   build/bench/bench/scanner_benchmark

#include <benchmark/benchmark.h>

#include <string>

#include "memory_io.hpp"
#include "scanner.hpp"

namespace {

using ccomments::testing::memory_source;

constexpr std::size_t text_size = std::size_t{8} * 1024 * 1024;

std::string repeat_to_size(const std::string& unit) {
    std::string text;
    text.reserve(text_size + unit.size());
    while (text.size() < text_size) {
        text += unit;
    }
    return text;
}

// Mostly program text, an occasional comment.
const std::string& code_heavy() {
    static const std::string text = repeat_to_size(
        "static int sum(const int* values, int count, int scale)\n{\n"
        "    int total = 0;\n"
        "    for (int i = 0; i < count; ++i) {\n"
        "        total += values[i] * scale + (i > 3 ? i : -i);\n"
        "    }\n"
        "    return total;  // overflow is the caller's concern\n}\n\n");
    return text;
}

// Documentation blocks and line comments around short declarations.
const std::string& comment_heavy() {
    static const std::string text = repeat_to_size(
        "/**\n * Returns the number of elements in the range, counting from the\n"
        " * first to the last inclusive. Both ends must be valid iterators.\n */\n"
        "std::size_t count(iterator first, iterator last);\n"
        "/// The range is empty when first == last.\n"
        "bool empty() const; // noexcept\n\n");
    return text;
}

// Strings and characters with escapes and comment markers inside.
const std::string& literal_heavy() {
    static const std::string text = repeat_to_size(
        "puts(\"a \\\"quoted\\\" /* not a comment */ string\\n\");\n"
        "c = '\\''; d = '\"'; url = \"https://example.org/path\";\n"
        "msg = \"tab\\there ?\?! and a backslash \\\\\";\n");
    return text;
}

class discarding_sink final : public ccomments::byte_sink {
public:
    int write_all(std::span<const char> bytes) override {
        benchmark::DoNotOptimize(bytes.data());
        return 0;
    }
};

void scan_text(benchmark::State& state, ccomments::comment_extractor extract, const std::string& (*text)()) {
    const std::string& input = text();
    for (auto _ : state) {
        memory_source source(input);
        discarding_sink sink;
        ccomments::text_input text_in(source, ccomments::native_text_mode);
        ccomments::text_output text_out(sink, ccomments::native_text_mode);
        extract(text_in, text_out);
        text_out.flush();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(scan_text, fast_code, ccomments::extract_comments, code_heavy);
BENCHMARK_CAPTURE(scan_text, fast_comments, ccomments::extract_comments, comment_heavy);
BENCHMARK_CAPTURE(scan_text, fast_literals, ccomments::extract_comments, literal_heavy);
BENCHMARK_CAPTURE(scan_text, reference_code, ccomments::extract_comments_reference, code_heavy);
BENCHMARK_CAPTURE(scan_text, reference_comments, ccomments::extract_comments_reference, comment_heavy);
BENCHMARK_CAPTURE(scan_text, reference_literals, ccomments::extract_comments_reference, literal_heavy);

}  // namespace

BENCHMARK_MAIN();
