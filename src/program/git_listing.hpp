#pragma once
// Running git's list of what it ignores in one folder, and telling whether a
// folder may be in a work tree at all: how a process is started and read is
// each platform's own (git_listing.cpp on POSIX systems,
// git_listing_windows.cpp on Windows); what git's answer means is
// git_ignored.cpp's.
//
// The repository may be a stranger's (a tarball with its .git): git is given
// an argument vector, never a shell, and core.fsmonitor is set off, since a
// repository's own config may name there a command git would run while
// reading the index. ls-files runs nothing else a config could name: no
// hooks, no filters (it reads no file's content) and, writing to a pipe, no
// pager. --no-optional-locks: the walk reads the repository, never writes it.
// git speaks in the C locale, so that its "not a git repository" can be told
// from its other complaints.

#include <string>

namespace ccomments {

#ifdef _WIN32
using git_folder = std::wstring;  // the folder's full path
#else
using git_folder = int;  // a descriptor open on the folder
#endif

struct git_run {
    int spawn_error = 0;  // why git could not be started, as an errno value
    int status = -1;      // its exit status; -1 when a signal ended it
    std::string out;
    std::string err;
};

// How git lists a folder it ignores whole: as the one entry "name/", or
// as each file in it.
enum class ignored_folders { collapsed, file_by_file };

// git's arguments after its name; the last of them only for collapsed
// folders.
inline constexpr const char* git_listing_arguments[] = {
    "--no-pager", "--no-optional-locks", "-c", "core.fsmonitor=false", "ls-files", "-z",
    "--others",   "--ignored",           "--exclude-standard"};
inline constexpr const char* git_collapsing_argument = "--directory";

// Runs `git ls-files -z --others --ignored --exclude-standard [--directory]`
// (with the options above) in `folder`, with LC_ALL=C, and reads what it
// writes to its two outputs.
git_run run_git_listing(const git_folder& folder, ignored_folders form);

// Whether `folder`, or one above it, holds a .git entry: where git may have
// something to say, known before starting it.
bool looks_like_work_tree(const git_folder& folder);

}  // namespace ccomments
