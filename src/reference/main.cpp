// ccomments_reference: the program with the byte-at-a-time scanner, the
// baseline the benchmarks measure the program against. "--std=STD" picks a
// language standard, as in the program; nothing else is taken.

#include <ccomments/ccomments.hpp>
#include <cstdio>
#include <span>
#include <string_view>

#include "program/filter.hpp"
#include "reference_scanner.hpp"

int main(int argc, char** argv) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    auto standard = ccomments::language_standard::classic;
    if (arguments.size() == 2 && std::string_view(arguments[1]).starts_with("--std=")) {
        const auto chosen = ccomments::parse_language_standard(std::string_view(arguments[1]).substr(6));
        if (!chosen) {
            static_cast<void>(std::fputs("ccomments_reference: unknown standard\n", stderr));
            return 2;
        }
        standard = *chosen;
    }
    return ccomments::run_filter([standard](ccomments::text_input& input, ccomments::text_output& output) {
        ccomments::extract_standard_comments_reference(input, output, standard);
    });
}
