#pragma once
// --strip's comment bytes: each written as a space but for the line ends,
// which stay as they are in the input, so that the stripped copy keeps its
// lines and their ends (LF, or CR LF) byte for byte.

#include <array>
#include <cstdint>
#include <string_view>

#include "text_stream.hpp"

namespace ccomments {

class comment_blanker {
public:
    explicit comment_blanker(text_output& output);

    // Writes the next bytes of a comment blanked: an LF as an LF, a CR just
    // before an LF as a CR, every other byte as a space. `last` when they end
    // the comment; until then a CR at their end waits for the next bytes to
    // say whether an LF follows it.
    void blank(std::string_view text, bool last);

    // The bytes the searches for line feeds have examined so far: each byte
    // once, so that blanking stays linear however long a run without an LF
    // (the tests hold it to that).
    [[nodiscard]] std::uint64_t bytes_searched() const { return bytes_searched_; }

private:
    void write_spaces(std::size_t count);

    text_output& output_;
    std::array<char, 4096> spaces_{};
    bool carriage_return_waits_ = false;
    std::uint64_t bytes_searched_ = 0;
};

}  // namespace ccomments
