// Running --apply (see apply_run.hpp): EDITS read and checked, then each
// file read a chunk at a time, its edits made and checked by the library's
// edit_writer as the new file is written, and the new files put in place a
// batch at a time.

#include "apply_run.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "edit_list.hpp"
#include "file_replacement.hpp"
#include "unified_diff.hpp"
#include "program/command_line.hpp"
#include "program/os_io.hpp"
#include "program/processors.hpp"
#include "program/quote.hpp"

namespace ccomments {

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;

// "ccomments: NAME: COMPLAINT", or, with a line number, "ccomments:
// NAME:LINE: COMPLAINT".
void report(std::string_view name, std::string_view complaint, std::uint64_t line = 0) {
    std::string place;
    if (line != 0) {
        place = ':';
        place += std::to_string(line);
    }
    write_to_standard_error("ccomments: " + quoted_if_needed(name) + place + ": " + std::string(complaint) + "\n");
}

// The edits EDITS asks, or nothing after a message saying why they cannot
// be read, or naming the first line that is not a record the program takes.
std::optional<std::vector<file_edits>> read_edits(const char* name, unsigned threads) {
    const bool from_standard_input = std::string_view(name) == "-";
    const owned_descriptor opened(from_standard_input ? -1 : ::open(name, O_RDONLY | O_CLOEXEC));
    const int descriptor = from_standard_input ? standard_input : opened.get();
    if (descriptor < 0) {
        write_to_standard_error("ccomments: cannot open " + quoted(name) + " for reading: " + std::strerror(errno) + "\n");
        return std::nullopt;
    }
    descriptor_source source(descriptor);
    auto list = read_edit_list(source, threads);
    if (const auto* fault = std::get_if<edit_list_fault>(&list)) {
        report(name, fault->reason, fault->line);
        return std::nullopt;
    }
    return std::move(std::get<std::vector<file_edits>>(list));
}

// How many threads parse EDITS: as many as -j says, or by default and with
// -j0 as there are processors, up to most_threads.
unsigned threads_for(const settings& chosen) {
    constexpr unsigned most_threads = 64;
    return jobs_chosen(chosen.jobs, most_threads);
}

// Writes `text` to standard output; false after a message when it cannot.
bool write_diff(std::string_view text) {
    descriptor_sink output(standard_output);
    if (const int error = output.write_all(text); error != 0) {
        write_to_standard_error(std::string("ccomments: write error: ") + std::strerror(error) + "\n");
        return false;
    }
    return true;
}

enum class outcome { edited, refused, output_failed };

// The edits of a file, made as edit_writer writes them, to a byte_sink.
class sink_output final : public edit_output {
public:
    explicit sink_output(byte_sink& sink) : sink_(sink) {}
    void write(std::string_view bytes) override { failed_ = sink_.write_all(bytes) != 0 || failed_; }
    [[nodiscard]] bool failed() const { return failed_; }

private:
    byte_sink& sink_;
    bool failed_ = false;
};

std::string refusal_message(const edit_refusal& refusal) {
    return "offset " + std::to_string(refusal.offset) + ": " + refusal.reason;
}

// Reads `old` a chunk at a time and writes it with `edits` made to `sink`;
// why not, when the edits are refused or the file cannot be read (a failed
// write is the sink's to tell).
std::optional<std::string> stream_edits(const file_to_edit& old, std::span<const comment_edit> edits,
                                        language_standard standard, byte_sink& sink) {
    sink_output output(sink);
    edit_writer writer(edits, output, standard);
    const int error = read_chunks(old, [&](std::string_view chunk) {
        writer.feed(chunk);
        return !writer.refused() && !output.failed();
    });
    if (error != 0) {
        return std::string(std::strerror(error));
    }
    if (output.failed()) {
        return std::nullopt;
    }
    if (const auto refusal = writer.finish()) {
        return refusal_message(*refusal);
    }
    return std::nullopt;
}

bool changes_a_byte(std::span<const comment_edit> edits) {
    return std::any_of(edits.begin(), edits.end(),
                       [](const comment_edit& edit) { return edit.new_text != edit.old_text; });
}

// The diff of one file's edits, written to standard output once the edits
// are known to be made: the file is read once, the check and the diff made
// from each chunk.
outcome write_file_diff(const file_edits& file, const file_to_edit& old, language_standard standard) {
    discarded_bytes nowhere;
    sink_output output(nowhere);
    edit_writer writer(file.edits, output, standard);
    diff_writer diff(file.name, file.edits);
    if (const int error = read_chunks(old, [&](std::string_view chunk) {
            writer.feed(chunk);
            diff.feed(chunk);
            return !writer.refused();
        });
        error != 0) {
        report(file.name, std::strerror(error));
        return outcome::refused;
    }
    if (const auto refusal = writer.finish()) {
        report(file.name, refusal_message(*refusal));
        return outcome::refused;
    }
    return write_diff(diff.finish()) ? outcome::edited : outcome::output_failed;
}

// Makes the edits of one file, its new bytes added to `batch`, or with
// `diff` writes them as a diff; after a message, says when the file is
// refused or cannot be written, or when the diff cannot be, which ends the
// run.
outcome edit_file(const file_edits& file, language_standard standard, bool diff, replacement_batch& batch) {
    if (file.name == "-") {
        report(file.name, "standard input cannot be edited in place");
        return outcome::refused;
    }
    auto opened = open_file_to_edit(file.name.c_str());
    if (const auto* reason = std::get_if<std::string>(&opened)) {
        report(file.name, *reason);
        return outcome::refused;
    }
    const file_to_edit& old = std::get<file_to_edit>(opened);
    if (diff) {
        return write_file_diff(file, old, standard);
    }
    std::optional<std::string> fault;
    if (changes_a_byte(file.edits)) {
        fault = batch.add(file.name, old,
                          [&](byte_sink& sink) { return stream_edits(old, file.edits, standard, sink); });
    } else {
        discarded_bytes nowhere;
        fault = stream_edits(old, file.edits, standard, nowhere);
    }
    if (fault) {
        report(file.name, *fault);
        return outcome::refused;
    }
    return outcome::edited;
}

// Puts the new files of `batch` in place; false after a message for each
// that cannot be.
bool finish(replacement_batch& batch) {
    const std::vector<replacement_fault> faults = batch.finish();
    for (const replacement_fault& fault : faults) {
        report(fault.name, fault.reason);
    }
    return faults.empty();
}

}  // namespace

int run_apply(const settings& chosen) {
    const std::optional<std::vector<file_edits>> files = read_edits(chosen.apply_from, threads_for(chosen));
    if (!files) {
        return 1;
    }
    bool failed = false;
    replacement_batch batch;
    for (const file_edits& file : *files) {
        const outcome made = edit_file(file, chosen.standard, chosen.diff, batch);
        if (made == outcome::output_failed) {
            return 1;
        }
        failed = failed || made == outcome::refused;
        if (batch.full()) {
            failed = !finish(batch) || failed;
        }
    }
    failed = !finish(batch) || failed;
    return failed ? 1 : 0;
}

}  // namespace ccomments
