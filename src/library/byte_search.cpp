// The search's table of repeated bytes (byte_search.hpp), in a file of its own
// so that no search sees its contents.

#include "byte_search.hpp"

namespace ccomments {

namespace {

constexpr std::array<std::array<char, 64>, 256> each_byte_repeated() {
    std::array<std::array<char, 64>, 256> rows{};
    for (std::size_t value = 0; value < rows.size(); ++value) {
        rows[value].fill(static_cast<char>(value));
    }
    return rows;
}

}  // namespace

// Declared extern in byte_search.hpp, so external here too.
alignas(64) constexpr std::array<std::array<char, 64>, 256> repeated_bytes = each_byte_repeated();

}  // namespace ccomments
