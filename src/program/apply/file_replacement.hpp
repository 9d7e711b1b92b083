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
// The file is read whole into memory.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

struct file_to_edit {
    std::string path;  // the file itself: a symbolic link's final target
    std::string bytes;
    file_identity identity;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// The whole of the regular file `name`, or the reason it cannot be read
// ("Permission denied", "not a regular file").
std::variant<file_to_edit, std::string> read_file_to_edit(const char* name);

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

    // Writes `new_bytes` to a new file beside `file` (which the edits call
    // `name`), to take its place at finish(); the reason when it cannot, and
    // the file is then left as it was.
    std::optional<std::string> add(const std::string& name, const file_to_edit& file, std::string_view new_bytes);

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
