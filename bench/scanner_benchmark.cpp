// Scanner throughput on in-memory text, in bytes per second: the program's
// two paths through the stream layer, the fast one in each form the processor
// runs (the table walk, SSE2, AVX2, AVX-512BW, NEON), and the library's scanner alone,
// with and without line tracking, in the form the library chooses.
//
//   build/bench/bench/scanner_benchmark

#include <benchmark/benchmark.h>

#include <ccomments/ccomments.hpp>
#include <string>
#include <string_view>

#include "kernel_choice.hpp"
#include "memory_io.hpp"
#include "library/scan_kernel.hpp"
#include "program/extract.hpp"
#include "reference/reference_scanner.hpp"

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

// Counts what it receives, so that the pieces are used.
class counting_handler final : public ccomments::comment_handler {
public:
    void on_piece(const ccomments::comment_piece& piece) override { bytes += piece.text.size(); }
    std::size_t bytes = 0;
};

// The library fed 128 KiB chunks, as the program feeds it.
void scan_library(benchmark::State& state, bool track_lines, const std::string& (*text)()) {
    constexpr std::size_t chunk_size = std::size_t{128} * 1024;
    const std::string_view input = text();
    for (auto _ : state) {
        counting_handler handler;
        ccomments::scanner scanner(handler, {.track_lines = track_lines});
        for (std::size_t at = 0; at < input.size(); at += chunk_size) {
            scanner.feed(input.substr(at, chunk_size));
        }
        scanner.finish();
        benchmark::DoNotOptimize(handler.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(scan_library, code, false, code_heavy);
BENCHMARK_CAPTURE(scan_library, code_with_lines, true, code_heavy);
BENCHMARK_CAPTURE(scan_library, comments, false, comment_heavy);
BENCHMARK_CAPTURE(scan_library, comments_with_lines, true, comment_heavy);
BENCHMARK_CAPTURE(scan_library, literals, false, literal_heavy);
BENCHMARK_CAPTURE(scan_library, literals_with_lines, true, literal_heavy);

BENCHMARK_CAPTURE(scan_text, reference_code, ccomments::extract_comments_reference, code_heavy);
BENCHMARK_CAPTURE(scan_text, reference_comments, ccomments::extract_comments_reference, comment_heavy);
BENCHMARK_CAPTURE(scan_text, reference_literals, ccomments::extract_comments_reference, literal_heavy);

// The program's fast path in one form of the scanner.
void scan_text_in(benchmark::State& state, ccomments::scan_kernel kernel, const std::string& (*text)()) {
    const ccomments::testing::kernel_choice choice(kernel);
    scan_text(state, ccomments::extract_comments, text);
}

}  // namespace

int main(int argc, char** argv) {
    for (const ccomments::scan_kernel kernel : ccomments::runnable_scan_kernels()) {
        const std::string name = "fast_" + std::string(ccomments::name_of(kernel));
        benchmark::RegisterBenchmark((name + "/code").c_str(), scan_text_in, kernel, code_heavy);
        benchmark::RegisterBenchmark((name + "/comments").c_str(), scan_text_in, kernel, comment_heavy);
        benchmark::RegisterBenchmark((name + "/literals").c_str(), scan_text_in, kernel, literal_heavy);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
