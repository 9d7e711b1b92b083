#pragma once
// What the program writes for each input it reads: the comments as the
// filter writes them, the comments with their places (-n, -H), one JSON
// object per comment (--json), or the input with its comments blanked
// (--strip). A format is made once and scans the inputs one after another,
// each from its start: nothing open at the end of one reaches the next.

#include <memory>
#include <string_view>

#include "command_line.hpp"
#include "text_stream.hpp"

namespace ccomments {

class input_format {
public:
    input_format() = default;
    input_format(const input_format&) = delete;
    input_format& operator=(const input_format&) = delete;
    virtual ~input_format() = default;

    // Reads `input` to its end and writes what the format writes for it;
    // `name` is the input's name as the output shows it ("-" for standard
    // input). Throws write_error.
    virtual void scan(text_input& input, std::string_view name) = 0;

    // After the last input: what the format writes of all of them (the
    // total of --count).
    virtual void finish() {}
};

std::unique_ptr<input_format> make_format(const settings& chosen, text_output& output);

}  // namespace ccomments
