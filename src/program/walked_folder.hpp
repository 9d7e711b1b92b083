#pragma once
// A folder of the -r walk whose sources a worker thread opens, so that the
// walking thread only lists: on a tree of small files the open and the look
// at each file were as much work as its scan, and one thread doing them all
// for the others kept them waiting.

#include "os_io.hpp"

namespace ccomments {

// What opening an entry gave: a source, open for reading, with `status` as
// it was opened; or -1 and the errno value of why not; or -1 and 0 for an
// entry that is no source after all (no longer a regular file, or its first
// line declares no C or C++).
struct opened_source {
    int descriptor = -1;
    file_status status{};
    int error = 0;
};

class walked_folder {
public:
    walked_folder() = default;
    walked_folder(const walked_folder&) = delete;
    walked_folder& operator=(const walked_folder&) = delete;
    virtual ~walked_folder() = default;

    // Opens the entry `name` of this folder as the walk opens a source;
    // when `first_line_decides`, it is one only if its first line says so.
    // Safe on any thread.
    [[nodiscard]] virtual opened_source open_source(const char* name, bool first_line_decides) const = 0;
};

}  // namespace ccomments
