#pragma once
// What the program writes for each input it reads: the comments as the
// filter writes them, the comments with their places (-n, -H), one JSON
// object per comment (--json), or the input with its comments blanked
// (--strip). A format is made once and scans the inputs one after another,
// each from its start: nothing open at the end of one reaches the next.

#include <cstdint>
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

    // True when two inputs' outputs must not share a line: a line that one
    // input's output leaves open gets its line end before the next input's
    // output. The caller does it (line_between_inputs), as it alone knows
    // the inputs' order when several formats scan them at once.
    [[nodiscard]] virtual bool keeps_inputs_apart() const { return false; }

    // Takes in what `other`, made from the same settings, keeps across the
    // inputs it scanned (the totals of --count), so that finish() writes
    // what one format that scanned them all would.
    virtual void add_totals_of(const input_format& /*other*/) {}
};

// Two inputs' comments never share a line: a line comment that one input's
// end leaves without its line end gets one before the next input's output.
// The last input's output ends as its comments do.
class line_between_inputs {
public:
    explicit line_between_inputs(text_output& output) : output_(output) {}

    // Before an input's output.
    void start() {
        if (line_left_open_) {
            output_.put('\n');
        }
        start_ = output_.bytes_written();
    }

    // After it.
    void end() { line_left_open_ = output_.bytes_written() != start_ && output_.last_byte() != '\n'; }

private:
    text_output& output_;
    std::uint64_t start_ = 0;
    bool line_left_open_ = false;
};

std::unique_ptr<input_format> make_format(const settings& chosen, text_output& output);

}  // namespace ccomments
