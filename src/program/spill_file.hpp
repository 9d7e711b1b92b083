#pragma once
// A temporary file for bytes too many to hold in memory: --json writes a
// comment's object only once its last byte has come (its length, whether it
// closed and whether it is UTF-8 come before its text), so a long comment's
// bytes wait here, not in memory. The file is made in $TMPDIR (or /tmp; on
// Windows where the C library puts its temporary files), is removed from its
// folder at once, and goes when it is closed.

#include <cstdio>
#include <span>
#include <string_view>

namespace ccomments {

class spill_file {
public:
    spill_file() = default;
    spill_file(const spill_file&) = delete;
    spill_file& operator=(const spill_file&) = delete;
    ~spill_file() { close(); }

    // Makes a new, empty file in place of any before. False when none can
    // be made.
    bool open();

    // Appends `bytes`; false when they cannot all be written.
    bool append(std::string_view bytes);

    // Reads back the bytes appended, from the first, into `buffer`, a full
    // buffer at a time but the last, calling on_part(bytes) for each; then
    // closes the file. False when a read fails.
    template <typename OnPart>
    bool read_back(std::span<char> buffer, OnPart on_part) {
        bool read = std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
        while (read) {
            const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file_);
            if (count != 0) {
                on_part(std::string_view(buffer.data(), count));
            }
            if (count < buffer.size()) {
                read = std::ferror(file_) == 0;
                break;
            }
        }
        close();
        return read;
    }

    void close();

private:
    std::FILE* file_ = nullptr;
};

}  // namespace ccomments
