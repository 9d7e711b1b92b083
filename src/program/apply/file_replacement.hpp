#pragma once
// Reading a file that --apply edits, and putting its new bytes in its place
// whole or not at all: a temporary file in the same folder, written, flushed
// to the disk, given the old mode (and owner, where allowed), then renamed
// over the old one, once the file is known to be the one that was read. A
// symbolic link is followed, and stays a link. POSIX only.
//
// This first form holds the whole file in memory.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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

// Appends the bytes of `descriptor` to its end to `bytes`; 0, or the errno
// value of a failed read.
int read_to_end(int descriptor, std::string& bytes);

// The whole of the regular file `name`, or the reason it cannot be read
// ("Permission denied", "not a regular file").
std::variant<file_to_edit, std::string> read_file_to_edit(const char* name);

// Puts `new_bytes` in the place of `file`; the reason when it cannot, and the
// file is then as it was.
std::optional<std::string> replace_file(const file_to_edit& file, std::string_view new_bytes);

}  // namespace ccomments
