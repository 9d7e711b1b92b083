#pragma once
// The bytes of an input that a scanner's handler may still need to read
// around the comments: the block being scanned, and the tail of the blocks
// before it that the scanner had not settled when they were scanned. A
// handler that looks at the bytes between comments (to count lines, to copy
// the code, to count columns) reads them here, never further back than the
// scanner's settled offset after the last block, so the window holds no more
// than the scanner keeps itself.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace ccomments {

class input_window {
public:
    // The next block, whose first byte is at `offset`, before it is scanned.
    void take_block(std::string_view block, std::uint64_t offset) {
        block_ = block;
        block_offset_ = offset;
    }

    // Calls use(part) with the bytes from `from` up to `to`, in order, in one
    // part or two; `from` is not before the offset last kept.
    template <typename Use>
    void visit(std::uint64_t from, std::uint64_t to, Use use) const {
        if (from < block_offset_ && from < to) {
            const std::uint64_t stop = std::min(to, block_offset_);
            use(std::string_view(held_).substr(static_cast<std::size_t>(from - held_offset_),
                                               static_cast<std::size_t>(stop - from)));
            from = stop;
        }
        if (from < to) {
            use(block_.substr(static_cast<std::size_t>(from - block_offset_), static_cast<std::size_t>(to - from)));
        }
    }

    // After the block is scanned: keeps its bytes from `offset` on (with any
    // held before them), which nothing reads before.
    void keep_from(std::uint64_t offset) {
        const std::uint64_t end = block_offset_ + block_.size();
        if (offset >= block_offset_) {
            held_.assign(block_.substr(static_cast<std::size_t>(offset - block_offset_)));
        } else {
            held_.erase(0, static_cast<std::size_t>(offset - held_offset_));
            held_.append(block_);
        }
        held_offset_ = offset;
        block_ = {};
        block_offset_ = end;
    }

    // The offset after the last block taken.
    [[nodiscard]] std::uint64_t end() const { return block_offset_ + block_.size(); }

    void clear() { *this = input_window(); }

private:
    std::string_view block_;
    std::uint64_t block_offset_ = 0;
    std::string held_;  // the input from held_offset_ up to block_offset_
    std::uint64_t held_offset_ = 0;
};

}  // namespace ccomments
