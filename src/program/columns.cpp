// Columns in characters or display cells (see columns.hpp).

#include "columns.hpp"

#include <algorithm>
#include <array>

namespace ccomments {

namespace {

// Counts columns by running bytes through a small UTF-8 decoder whose state survives between
// calls, so a sequence may straddle two blocks. The tracker holds blocks in a window; asking for a
// column or settling counts up to that offset, and settling also lets the window drop the counted
// bytes. Offsets must not go backwards, because the counter cannot be rewound.
struct code_point_range {
    char32_t first;
    char32_t last;
};

#include "display_widths.inc"

template <std::size_t count>
bool is_in(const std::array<code_point_range, count>& ranges, char32_t code_point) {
    // This finds the first range that starts past the code point, so only the range before it can
    // hold the code point. The tables must be sorted and free of overlaps.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), code_point,
                                        [](char32_t code, const code_point_range& range) { return code < range.first; });
    return after != ranges.begin() && code_point <= std::prev(after)->last;
}

constexpr std::uint64_t tab_stop = 8;

}  // namespace

std::optional<column_unit> parse_column_unit(std::string_view name) {
    if (name == "byte") {
        return column_unit::byte;
    }
    if (name == "char") {
        return column_unit::character;
    }
    if (name == "display") {
        return column_unit::display;
    }
    return std::nullopt;
}

int display_width(char32_t code_point) {
    if (is_in(zero_width_ranges, code_point)) {
        return 0;
    }
    return is_in(double_width_ranges, code_point) ? 2 : 1;
}

void column_counter::count(std::string_view bytes) {
    for (const char each : bytes) {
        const auto byte = static_cast<unsigned char>(each);
        if (bytes_missing_ != 0) {
            if ((byte & 0xC0U) == 0x80U) {
                code_point_ = (code_point_ << 6U) | (byte & 0x3FU);
                ++sequence_bytes_;
                if (--bytes_missing_ == 0) {
                    sequence_bytes_ = 0;
                    take_character(code_point_);
                }
                continue;
            }
            // The current byte is then examined afresh: E2 followed by "A" adds one column here
            // and one below.
            column_ += sequence_bytes_;  // a broken sequence: a column a byte
            sequence_bytes_ = 0;
            bytes_missing_ = 0;
        }
        if (byte == '\n') {
            column_ = 1;
        } else if (byte == '\t' && unit_ == column_unit::display) {
            // Columns 1 to 8 go to 9, and column 9 goes to 17.
            column_ = (column_ - 1) / tab_stop * tab_stop + tab_stop + 1;
        } else if (byte >= 0xC2 && byte <= 0xF4) {
            // E2 leaves two bytes missing, and the mask 0x0F keeps its four payload bits.
            bytes_missing_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            code_point_ = byte & (0x3FU >> bytes_missing_);
            sequence_bytes_ = 1;
        } else {
            ++column_;
        }
    }
}

void column_counter::take_character(char32_t code_point) {
    column_ += unit_ == column_unit::display ? static_cast<std::uint64_t>(display_width(code_point)) : 1;
}

std::uint64_t column_tracker::column_at(std::uint64_t offset) {
    count_through(offset);
    return counter_.column();
}

void column_tracker::settle(std::uint64_t settled) {
    count_through(settled);
    window_.keep_from(counted_);
}

void column_tracker::start_over() {
    counter_.start_over();
    counted_ = 0;
    window_.clear();
}

void column_tracker::count_through(std::uint64_t offset) {
    window_.visit(counted_, offset, [this](std::string_view bytes) { counter_.count(bytes); });
    counted_ = std::max(counted_, offset);
}

}  // namespace ccomments
