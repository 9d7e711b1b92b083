#pragma once
// Reading a file that --apply edits, and putting its new bytes in its place
// whole or not at all: a temporary file in the same folder, written, given
// the old mode (and owner, where allowed), flushed to the disk, then renamed
// over the old one, once the file is known to be the one that was read. A
// symbolic link is followed, and stays a link. POSIX only.
//
// Flushing each file on its own costs a journal commit per file, which on a
// tree of small files is most of the run: the new files are written a batch
// at a time, flushed together, and only then renamed, so that a crash still
// leaves each file old or new, and no new file takes an old one's place
// before its bytes are on the disk.
//
// The old file is read and the new one written a chunk at a time, so that a
// file of any size goes through in a buffer's memory.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "program/os_io.hpp"
#include "program/text_stream.hpp"

namespace ccomments {

// What is known of a file when it is read, to tell whether it changed since.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;

    friend bool operator==(const file_identity&, const file_identity&) = default;
};

// A file opened to be edited, and what is known of it then.
struct file_to_edit {
    std::string path;  // the file itself: a symbolic link's final target
    owned_descriptor descriptor;  // open for reading
    file_identity identity;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// The regular file `name`, opened, or the reason it cannot be
// ("Permission denied", "not a regular file").
std::variant<file_to_edit, std::string> open_file_to_edit(const char* name);

// Calls `take` with each chunk of `file`'s bytes, from the start, until the
// end or until `take` returns false; 0, or the errno value of a failed read.
int read_chunks(const file_to_edit& file, const std::function<bool(std::string_view)>& take);

// Writes the bytes of a new file to `sink`; the reason when it cannot (the
// edits are refused, or a write failed), and the new file is then dropped.
using new_contents = std::function<std::optional<std::string>(byte_sink& sink)>;

// Takes bytes and keeps none: what the edits of a file are checked against
// when no new file is written.
class discarded_bytes final : public byte_sink {
public:
    int write_all(std::span<const char> /*bytes*/) override { return 0; }
};

// A file that could not be put in its place, named as the edits name it,
// and why.
struct replacement_fault {
    std::string name;
    std::string reason;
};

class temporary_file;

// New files written beside the files they replace, and put in their places
// together by finish().
class replacement_batch {
public:
    replacement_batch();
    replacement_batch(const replacement_batch&) = delete;
    replacement_batch& operator=(const replacement_batch&) = delete;
    ~replacement_batch();  // removes the new files not yet in place

    // Writes a new file beside `file` (which the edits call `name`) with
    // `contents`, to take its place at finish(); the reason when it cannot,
    // and the file is then left as it was. When no file can be made beside
    // it, a refusal of `contents` is still the reason given.
    std::optional<std::string> add(const std::string& name, const file_to_edit& file, const new_contents& contents);

    // True when the batch holds as many new files, or bytes, as it should
    // before finish().
    [[nodiscard]] bool full() const;

    // Flushes the new files to the disk, then puts each in the place of its
    // file, unless that file changed since it was read; the files that could
    // not be replaced, which are left as they were. The batch is then empty.
    std::vector<replacement_fault> finish();

private:
    struct pending;
    std::size_t files_per_batch_;
    std::vector<pending> pending_;
    std::uint64_t pending_bytes_ = 0;
};

}  // namespace ccomments
