// Named inputs: FILE operands, --files0-from lists and the -r walk, each
// read and scanned on its own into one output (see inputs.hpp).

#include "inputs.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "byte_buffer.hpp"
#include "file_selection.hpp"
#include "filter.hpp"
#ifdef _WIN32
#include "folder_walk_windows.hpp"
#else
#include "folder_walk.hpp"
#endif
#include "formats.hpp"
#include "git_ignored.hpp"
#include "os_io.hpp"
#include "parallel_scan.hpp"
#include "processors.hpp"
#include "quote.hpp"

namespace ccomments {

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;

// The names of a --files0-from list, one at a time, read a block at a time,
// so that a list of any length takes the same memory. A last name with no
// NUL after it counts, as GNU wc takes it.
class name_list {
public:
    explicit name_list(int descriptor) : source_(descriptor), buffer_(make_byte_buffer(capacity)) {}

    // The next name; false at the end of the list, or when a read failed.
    bool next(std::string& name) {
        name.clear();
        for (;;) {
            if (next_ == filled_) {
                if (ended_) {
                    return !name.empty();
                }
                refill();
                continue;
            }
            const char* const start = buffer_.get() + next_;
            const std::size_t available = filled_ - next_;
            const auto* nul = static_cast<const char*>(std::memchr(start, '\0', available));
            const std::size_t length = nul != nullptr ? static_cast<std::size_t>(nul - start) : available;
            name.append(start, length);
            next_ += length;
            if (nul != nullptr) {
                ++next_;
                return true;
            }
        }
    }

    [[nodiscard]] int error() const { return error_; }

    // `waiting` is called with true before every read of the list and with
    // false after it, so that what the names before gave is out while the
    // program waits for the next name from a pipe or a terminal, as
    // text_input::tie has it for an input.
    void tie(std::function<void(bool)> waiting) { waiting_ = std::move(waiting); }

private:
    static constexpr std::size_t capacity = std::size_t{64} * 1024;

    void refill() {
        if (waiting_) {
            waiting_(true);
        }
        const read_result result = source_.read_some({buffer_.get(), capacity});
        if (waiting_) {
            waiting_(false);
        }
        next_ = 0;
        filled_ = result.count;
        if (result.count == 0) {
            ended_ = true;
            error_ = result.error;
        }
    }

    descriptor_source source_;
    std::unique_ptr<char[]> buffer_;
    std::function<void(bool)> waiting_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

class input_run {
public:
    input_run(const settings& chosen, text_output& output, unsigned workers)
        : recursive_(chosen.recursive),
          // JSON gives offsets and bytes as the file stores them, on
          // Windows too: its inputs are read without the text mode.
          input_mode_(chosen.format == output_format::json ? text_mode::posix : native_text_mode),
          output_(output),
          format_(make_format(chosen, output)),
          between_(output),
          output_status_(status_of(standard_output)),
          selection_(chosen.name_patterns, chosen.folder_patterns),
          honour_ignores_(!chosen.no_ignore) {
        if (workers > 1) {
            parallel_.emplace(chosen, output, *format_, workers, input_mode_, output_status_);
        }
    }

    // An operand, or a name from a list: a file, a directory with -r, or "-".
    // It is opened once: a FIFO would not give its bytes to a second open.
    // --include, --exclude and --exclude-dir may leave it, once open, as
    // grep leaves it: silently.
    void take(const char* name) {
        if (std::string_view(name) == "-") {
            read_descriptor(standard_input, name, status_of(standard_input), false);
            return;
        }
        const int descriptor = open_for_reading(name);
        // Windows opens no folder for reading: the open says it is one
        // (EISDIR), and the walk lists it by its name.
        if (descriptor < 0 && errno != EISDIR) {
            fail(name, errno);
            return;
        }
        const file_status status = descriptor < 0 ? file_status{.is_directory = true} : status_of(descriptor);
        if (!selection_.takes_named(name, status.is_directory)) {
            close_if_open(descriptor);
            return;
        }
        if (recursive_ && status.is_directory) {
            walk(descriptor, name);
            return;
        }
        read_descriptor(descriptor, name, status, true);
    }

    // -r with no operand: the current folder, its files named without "./",
    // as grep names them; --exclude-dir does not leave it.
    void take_current_folder() {
        const int descriptor = open_for_reading(".");
        if (descriptor < 0 && errno != EISDIR) {
            fail(".", errno);
            return;
        }
        walk(descriptor, "");
    }

    // Each name of the list in `list_name`, as GNU wc reads --files0-from.
    void take_list(const char* list_name) {
        const bool from_standard_input = std::string_view(list_name) == "-";
        const int descriptor = from_standard_input ? standard_input : open_for_reading(list_name);
        if (descriptor < 0) {
            failed_ = true;
            say("ccomments: cannot open " + quoted(list_name) + " for reading: ", errno);
            return;
        }
        const file_status status = status_of(descriptor);
        if (is_output_file(status, output_status_)) {
            failed_ = true;
            report(list_name, also_the_output);
            if (!from_standard_input) {
                close_descriptor(descriptor);
            }
            return;
        }
        name_list names(descriptor);
        if (!status.is_regular) {
            names.tie([this](bool waiting) { wait_for_names(waiting); });
        }
        std::string name;
        for (std::uint64_t position = 1; names.next(name); ++position) {
            if (name.empty()) {
                failed_ = true;
                report(std::string(list_name) + ":" + std::to_string(position), "invalid zero-length file name");
            } else if (from_standard_input && name == "-") {
                failed_ = true;
                say("ccomments: when reading file names from standard input, no file name of '-' allowed\n");
            } else {
                take(name.c_str());
            }
        }
        if (names.error() != 0) {
            fail(list_name, names.error());
        }
        if (!from_standard_input) {
            close_descriptor(descriptor);
        }
    }

    // After the last input: what the format writes of them all.
    void finish() {
        if (parallel_ && parallel_->finish(*format_)) {
            failed_ = true;
        }
        format_->finish();
    }

    [[nodiscard]] int status() const { return failed_ ? 1 : 0; }

private:
    // `text` on standard error, then the words for `error` and a line end
    // when it is not 0; with workers, in its place among their messages.
    void say(std::string text, int error = 0) {
        if (parallel_) {
            parallel_->report(std::move(text), error);
            return;
        }
        write_to_standard_error(error != 0 ? text + std::strerror(error) + "\n" : text);
    }

    void report(std::string_view name, std::string_view complaint) {
        say(message_about(name) + std::string(complaint) + "\n");
    }

    void fail(std::string_view name, int error) {
        failed_ = true;
        say(message_about(name), error);
    }

    void wait_for_names(bool waiting) {
        if (parallel_) {
            if (waiting) {
                parallel_->begin_waiting();
            } else {
                parallel_->end_waiting();
            }
            return;
        }
        if (waiting) {
            output_.flush();
        }
    }

    static void close_if_open(int descriptor) {
        if (descriptor >= 0) {
            close_descriptor(descriptor);
        }
    }

    // Scans the input open on `descriptor`, which is closed after when
    // `owned`; with workers, one of them does.
    void read_descriptor(int descriptor, std::string_view name, const file_status& status, bool owned) {
        if (status.is_directory || is_output_file(status, output_status_)) {
            if (status.is_directory) {
                fail(name, EISDIR);
            } else {
                // Whatever has been read or written of it so far: the
                // program's output would become its input, at once or once
                // the output grows.
                failed_ = true;
                report(name, also_the_output);
            }
            if (owned) {
                close_if_open(descriptor);
            }
            return;
        }
        if (parallel_) {
            parallel_->scan(descriptor, std::string(name), status, owned);
            return;
        }
        scan_here(descriptor, name, status);
        if (owned) {
            close_descriptor(descriptor);
        }
    }

    void scan_here(int descriptor, std::string_view name, const file_status& status) {
        descriptor_source source(descriptor, status);
        text_input input(source, input_mode_);
        // What a pipe or a terminal gave is written before the program waits
        // on it; a regular file never makes it wait.
        if (!status.is_regular) {
            input.tie(output_);
        }
        if (format_->keeps_inputs_apart()) {
            between_.start();
        }
        format_->scan(input, name);
        if (format_->keeps_inputs_apart()) {
            between_.end();
        }
        if (input.error() != 0) {
            fail(name, input.error());
        }
    }

    // The sources under the folder open on `descriptor` (-1 on Windows,
    // where it is listed by its name), named `root`, in the order of their
    // names' bytes, a folder's before its next sibling's; hidden entries are
    // skipped, and links inside the tree not followed. What cannot be listed
    // or read is reported in its place and the walk goes on.
    void walk(int descriptor, const char* root) {
        folder_walk tree(descriptor, root, selection_, honour_ignores_ ? &git_ : nullptr);
#ifndef _WIN32
        // The workers open the sources: the walk alone is then the work of
        // this thread, which, once it has filled their queue, scans too.
        if (parallel_) {
            tree.open_sources_later(parallel_->descriptors_held());
        }
#endif
        while (const std::optional<folder_walk::found> found = tree.next()) {
            if (found->complaint != nullptr) {
                failed_ = true;
                report(tree.path(), found->complaint);
                continue;
            }
#ifndef _WIN32
            if (found->folder) {
                parallel_->scan_later(found->folder, std::string(tree.path()), found->name_length,
                                      found->first_line_decides);
                continue;
            }
#endif
            if (found->descriptor < 0) {
                fail(tree.path(), found->error);
                continue;
            }
            read_descriptor(found->descriptor, tree.path(), found->status, true);
        }
    }

    bool recursive_;
    text_mode input_mode_;
    text_output& output_;
    std::unique_ptr<input_format> format_;
    line_between_inputs between_;
    file_status output_status_;
    file_selection selection_;
    bool honour_ignores_;
    git_ignored git_;
    std::optional<parallel_scan> parallel_;  // with workers: the scans are theirs
    bool failed_ = false;
};

// How many threads scan: one (this one) for a single named input, as there
// is nothing to do meanwhile; otherwise as many as -j says, up to
// most_jobs, or by default and with -j0 as there are processors, up to
// most_default_jobs: the one thread that walks and the one lock of the
// order set the pace beyond it (on 15 processors, over /usr/include and
// over ten 4 MB files alike, 4 threads took 0.66 and 0.72 times the time of
// 15).
unsigned workers_for(const settings& chosen) {
    if (!chosen.recursive && chosen.files0_from == nullptr && chosen.operands.size() <= 1) {
        return 1;
    }
    constexpr unsigned most_jobs = 256;
    constexpr unsigned most_default_jobs = 4;
    return jobs_chosen(chosen.jobs, chosen.jobs == 0 ? most_default_jobs : most_jobs);
}

}  // namespace

int run_inputs(const settings& chosen) {
    int inputs_status = 0;
    const int write_status = write_to_standard_output([&](text_output& output) {
        input_run run(chosen, output, workers_for(chosen));
        if (chosen.files0_from != nullptr) {
            run.take_list(chosen.files0_from);
        } else if (chosen.operands.empty()) {
            if (chosen.recursive) {
                run.take_current_folder();
            } else {
                run.take("-");
            }
        } else {
            for (const char* name : chosen.operands) {
                run.take(name);
            }
        }
        run.finish();
        inputs_status = run.status();
    });
    return write_status != 0 ? write_status : inputs_status;
}

}  // namespace ccomments
