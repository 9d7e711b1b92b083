#pragma once
// Columns as editors count them. The scanner gives a position's column in
// bytes, as clang does; --column-unit=char counts characters, as Emacs does,
// and --column-unit=display the cells a terminal shows, as GCC does (a tab
// to the next multiple of 8, East Asian wide characters two cells, combining
// marks none). Either needs the bytes before the position on its line, so a
// column_tracker follows the input a block at a time, as it is scanned.

#include <cstdint>
#include <optional>
#include <string_view>

#include "block_follower.hpp"
#include "library/input_window.hpp"

namespace ccomments {

enum class column_unit : std::uint8_t { byte, character, display };

// "byte", "char" or "display"; empty for any other name.
std::optional<column_unit> parse_column_unit(std::string_view name);

// The cells a terminal gives `code_point`: 0, 1 or 2.
int display_width(char32_t code_point);

// The column, in characters or cells, after the bytes it has been given: a
// UTF-8 sequence is one character, and each byte of a broken one or of one
// that is not UTF-8 counts one.
class column_counter {
public:
    explicit column_counter(column_unit unit) : unit_(unit) {}

    void count(std::string_view bytes);

    // The column of the next byte, from 1, when it is not a continuation of
    // the sequence under way (as for a comment's "/").
    [[nodiscard]] std::uint64_t column() const { return column_ + sequence_bytes_; }

    void start_over() { *this = column_counter(unit_); }

private:
    void take_character(char32_t code_point);

    column_unit unit_;
    std::uint64_t column_ = 1;
    char32_t code_point_ = 0;
    unsigned sequence_bytes_ = 0;  // of a sequence under way
    unsigned bytes_missing_ = 0;
};

// A column_counter kept level with a scanner's reports: given each block
// before the scanner is fed it and the scanner's settled offset after, it
// gives the column of any position reported from then on.
class column_tracker final : public block_follower {
public:
    explicit column_tracker(column_unit unit) : counter_(unit) {}

    // The next block, whose first byte is at `offset`.
    void take_block(std::string_view block, std::uint64_t offset) override { window_.take_block(block, offset); }

    // The column of the position at `offset`: not before any asked already,
    // nor before the last settled offset.
    std::uint64_t column_at(std::uint64_t offset);

    // After the scanner has been fed the block: no position will come
    // before `settled`.
    void settle(std::uint64_t settled) override;

    // Before the next input.
    void start_over() override;

private:
    void count_through(std::uint64_t offset);

    column_counter counter_;
    std::uint64_t counted_ = 0;  // every byte before this offset is counted
    input_window window_;
};

}  // namespace ccomments
