// Named inputs: FILE operands, --files0-from lists and the -r walk, each
// read and scanned on its own into one output (see inputs.hpp).

#include "inputs.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#endif

#include "byte_buffer.hpp"
#include "filter.hpp"
#include "formats.hpp"
#include "os_io.hpp"
#include "quote.hpp"

namespace ccomments {

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;

void report(std::string_view name, std::string_view complaint) {
    write_to_standard_error("ccomments: " + quoted_if_needed(name) + ": " + std::string(complaint) + "\n");
}

void report_errno(std::string_view name, int error) { report(name, std::strerror(error)); }

// Said of an input, or a list of names, that is the file standard output
// writes to.
constexpr std::string_view also_the_output = "input file is also the output";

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

    // Output tied to the list is flushed before every read of it, as
    // text_input::tie does for an input: what the names before gave is out
    // while the program waits for the next name from a pipe or a terminal.
    void tie(text_output& output) { tied_ = &output; }

private:
    static constexpr std::size_t capacity = std::size_t{64} * 1024;

    void refill() {
        if (tied_ != nullptr) {
            tied_->flush();
        }
        const read_result result = source_.read_some({buffer_.get(), capacity});
        next_ = 0;
        filled_ = result.count;
        if (result.count == 0) {
            ended_ = true;
            error_ = result.error;
        }
    }

    descriptor_source source_;
    std::unique_ptr<char[]> buffer_;
    text_output* tied_ = nullptr;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

#ifndef _WIN32
// The names -r takes in a directory: C and C++ sources and headers.
bool is_source_name(std::string_view name) {
    static constexpr std::array<std::string_view, 13> extensions = {
        ".c", ".h", ".cc", ".cpp", ".cxx", ".c++", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tcc"};
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 &&
           std::find(extensions.begin(), extensions.end(), name.substr(dot)) != extensions.end();
}

// A 32-bit build reads folders with 64-bit inode numbers and offsets (the
// build defines _FILE_OFFSET_BITS=64): with 32-bit ones, every folder of a
// file system that hands out larger values would fail to list.
static_assert(sizeof(ino_t) == 8 && sizeof(off_t) == 8, "directory entries need 64-bit inode numbers and offsets");

// A walk skips hidden entries, "." and ".." among them.
int is_visible(const dirent* entry) { return entry->d_name[0] != '.' ? 1 : 0; }

// Siblings in the order of their names' bytes, whatever the locale.
int by_name(const dirent** left, const dirent** right) { return std::strcmp((*left)->d_name, (*right)->d_name); }

// The visible entries of one folder, sorted, as scandir lists them.
//
// Not fts: glibc's fts (2.36, fts64 too) lists a folder with the readdir of
// 32-bit offsets and takes its failure for the folder's end, so that in a
// 32-bit program a folder whose entries have larger offsets or inode numbers
// came out empty and the walk succeeded. scandir says when a listing failed.
class folder_listing {
public:
    explicit folder_listing(const char* path) : count_(scandir(path, &entries_, is_visible, by_name)) {}
    folder_listing(const folder_listing&) = delete;
    folder_listing& operator=(const folder_listing&) = delete;
    ~folder_listing() {
        for (dirent* entry : entries()) {
            std::free(entry);
        }
        std::free(entries_);
    }

    // False when the folder could not be listed; errno says why.
    [[nodiscard]] bool listed() const { return count_ >= 0; }

    [[nodiscard]] std::span<dirent* const> entries() const {
        return {entries_, count_ > 0 ? static_cast<std::size_t>(count_) : 0};
    }

private:
    dirent** entries_ = nullptr;
    int count_;
};

// `folder`/`name`, with no second slash after a folder named with one.
std::string path_in(const std::string& folder, const char* name) {
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// What a walk is still to do: list a folder, read a source, or report the
// entry that lstat failed on, in its place in the order.
struct walk_step {
    enum class action { list, read, report };
    action what;
    std::string path;
    int error = 0;
};

// The step for `entry`, at `path`: what it is comes from the listing where
// the file system says, otherwise from lstat, so that symbolic links are not
// followed. None for what a walk leaves: links, devices, FIFOs, sockets and
// files of other names.
std::optional<walk_step> step_for(const dirent& entry, std::string path) {
    unsigned type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            return walk_step{walk_step::action::report, std::move(path), errno};
        }
        type = IFTODT(status.st_mode);
    }
    if (type == DT_DIR) {
        return walk_step{walk_step::action::list, std::move(path)};
    }
    if (type == DT_REG && is_source_name(entry.d_name)) {
        return walk_step{walk_step::action::read, std::move(path)};
    }
    return std::nullopt;
}

// Adds the steps for the entries of `folder`, the first last, since a walk
// takes its steps from the back. Returns 0, or why the folder could not be
// listed.
int add_steps(const std::string& folder, std::vector<walk_step>& steps) {
    const folder_listing listing(folder.c_str());
    if (!listing.listed()) {
        return errno;
    }
    const auto first = static_cast<std::ptrdiff_t>(steps.size());
    for (const dirent* entry : listing.entries()) {
        if (std::optional<walk_step> step = step_for(*entry, path_in(folder, entry->d_name))) {
            steps.push_back(std::move(*step));
        }
    }
    std::reverse(steps.begin() + first, steps.end());
    return 0;
}
#endif

class input_run {
public:
    input_run(const settings& chosen, text_output& output)
        : recursive_(chosen.recursive),
          // JSON gives offsets and bytes as the file stores them, on
          // Windows too: its inputs are read without the text mode.
          input_mode_(chosen.format == output_format::json ? text_mode::posix : native_text_mode),
          output_(output),
          format_(make_format(chosen, output)),
          output_status_(status_of(standard_output)) {}

    // An operand, or a name from a list: a file, a directory with -r, or "-".
    // It is opened once: a FIFO would not give its bytes to a second open.
    void take(const char* name) {
        if (std::string_view(name) == "-") {
            read_descriptor(standard_input, name);
            return;
        }
        const int descriptor = open_named(name);
        if (descriptor < 0) {
            return;
        }
        if (recursive_ && status_of(descriptor).is_directory) {
            close_descriptor(descriptor);
            walk(name);
            return;
        }
        read_descriptor(descriptor, name);
        close_descriptor(descriptor);
    }

    // Each name of the list in `list_name`, as GNU wc reads --files0-from.
    void take_list(const char* list_name) {
        const bool from_standard_input = std::string_view(list_name) == "-";
        const int descriptor = from_standard_input ? standard_input : open_for_reading(list_name);
        if (descriptor < 0) {
            const int error = errno;
            failed_ = true;
            write_to_standard_error("ccomments: cannot open " + quoted(list_name) +
                                    " for reading: " + std::strerror(error) + "\n");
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
            names.tie(output_);
        }
        std::string name;
        for (std::uint64_t position = 1; names.next(name); ++position) {
            if (name.empty()) {
                failed_ = true;
                report(std::string(list_name) + ":" + std::to_string(position), "invalid zero-length file name");
            } else if (from_standard_input && name == "-") {
                failed_ = true;
                write_to_standard_error(
                    "ccomments: when reading file names from standard input, no file name of '-' allowed\n");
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

    [[nodiscard]] int status() const { return failed_ ? 1 : 0; }

private:
    void fail(std::string_view name, int error) {
        failed_ = true;
        report_errno(name, error);
    }

    // The descriptor, or -1 after reporting why not.
    int open_named(const char* name) {
        const int descriptor = open_for_reading(name);
        if (descriptor < 0) {
            fail(name, errno);
        }
        return descriptor;
    }

    // A file found in a walk.
    void read_file(const char* name) {
        const int descriptor = open_named(name);
        if (descriptor >= 0) {
            read_descriptor(descriptor, name);
            close_descriptor(descriptor);
        }
    }

    void read_descriptor(int descriptor, std::string_view name) {
        const file_status status = status_of(descriptor);
        if (status.is_directory) {
            fail(name, EISDIR);
            return;
        }
        // Whatever has been read or written of it so far: the program's
        // output would become its input, at once or once the output grows.
        if (is_output_file(status, output_status_)) {
            failed_ = true;
            report(name, also_the_output);
            return;
        }
        descriptor_source source(descriptor);
        text_input input(source, input_mode_);
        // What a pipe or a terminal gave is written before the program waits
        // on it; a regular file never makes it wait.
        if (!status.is_regular) {
            input.tie(output_);
        }
        format_->scan(input, name);
        if (input.error() != 0) {
            fail(name, input.error());
        }
    }

#ifdef _WIN32
    void walk(const char* root) { fail(root, EISDIR); }
#else
    // The sources under `root`, in the order of their names' bytes, a
    // folder's before its next sibling's; hidden entries are skipped, and
    // symbolic links inside the tree not followed. What cannot be listed or
    // read is reported in its place and the walk goes on.
    void walk(const char* root) {
        std::vector<walk_step> steps{{walk_step::action::list, root}};
        while (!steps.empty()) {
            const walk_step step = std::move(steps.back());
            steps.pop_back();
            switch (step.what) {
            case walk_step::action::list:
                if (const int error = add_steps(step.path, steps); error != 0) {
                    fail(step.path, error);
                }
                break;
            case walk_step::action::read:
                read_file(step.path.c_str());
                break;
            case walk_step::action::report:
                fail(step.path, step.error);
                break;
            }
        }
    }
#endif

    bool recursive_;
    text_mode input_mode_;
    text_output& output_;
    std::unique_ptr<input_format> format_;
    file_status output_status_;
    bool failed_ = false;
};

}  // namespace

int run_inputs(const settings& chosen) {
    int inputs_status = 0;
    const int write_status = write_to_standard_output([&](text_output& output) {
        input_run run(chosen, output);
        if (chosen.files0_from != nullptr) {
            run.take_list(chosen.files0_from);
        } else if (chosen.operands.empty()) {
            run.take(chosen.recursive ? "." : "-");
        } else {
            for (const char* name : chosen.operands) {
                run.take(name);
            }
        }
        inputs_status = run.status();
    });
    return write_status != 0 ? write_status : inputs_status;
}

}  // namespace ccomments
