#pragma once
// The interface of what reads an input's blocks beside its scanner, to know
// the bytes around the comments it reports: column counting, the selection
// of leading comments.

#include <cstdint>
#include <string_view>

namespace ccomments {

// What follows the blocks of an input beside its scanner: each block before
// the scanner takes it, and the scanner's settled offset after.
class block_follower {
public:
    block_follower() = default;
    block_follower(const block_follower&) = delete;
    block_follower& operator=(const block_follower&) = delete;
    virtual ~block_follower() = default;

    virtual void take_block(std::string_view block, std::uint64_t offset) = 0;
    virtual void settle(std::uint64_t settled) = 0;
    // Before the next input.
    virtual void start_over() = 0;
};

}  // namespace ccomments
