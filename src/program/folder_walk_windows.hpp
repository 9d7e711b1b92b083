#pragma once
// The -r walk over one tree (Windows): the sources under a folder, in the
// byte order of their names in UTF-8, a folder's before its next sibling's,
// as the POSIX walk (folder_walk.hpp) gives them. Hidden names (a leading
// ".") are skipped, links and junctions neither followed nor read, and
// which files and folders it takes is the file_selection's to say; what git
// ignores is left, as the POSIX walk leaves it, when a git_ignored is given:
// git is asked at the root and again in each repository nested in the tree.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_selection.hpp"
#include "git_ignored.hpp"
#include "os_io.hpp"

namespace ccomments {

class folder_walk {
public:
    // What the walk found next: a source, open for reading, which the caller
    // closes; or an error, the errno value of why the entry at path() could
    // not be opened or listed, and the walk goes on.
    struct found {
        int descriptor = -1;
        file_status status{};
        int error = 0;
        // Or a complaint about the folder at path(): what git said there.
        const char* complaint = nullptr;
    };

    // Walks the folder named `root_name` ("" for the current one, its files
    // then named "a.c", not ".\a.c"), taking what `selection` (which outlives
    // the walk) takes, leaving what `ignores` (which outlives it too) says
    // git ignores; with none, it takes that too. `root` is a descriptor open
    // on it, which the walk closes, or -1: Windows lists a folder by its
    // name, and opens none for reading.
    folder_walk(int root, std::string root_name, const file_selection& selection, git_ignored* ignores);
    folder_walk(const folder_walk&) = delete;
    folder_walk& operator=(const folder_walk&) = delete;
    ~folder_walk() = default;

    // The next source, or the next failure; none at the end of the walk.
    std::optional<found> next();

    // The path of what next() gave last: the root's name as given, then each
    // folder's and the file's, joined by "\", or by "/" when the root's name
    // has a "/" and no "\"; the root's own when it is empty, ".".
    [[nodiscard]] std::string_view path() const { return path_.empty() ? std::string_view(".") : path_; }

private:
    struct entry {
        std::wstring wide_name;  // as the system has it, to open it by
        std::string name;        // in UTF-8, to sort, select and write
        bool is_folder;
        // A reparse point that is no link (deduplicated or cloud files): opened
        // through it, as any program reads it.
        bool is_other_reparse_point;
        file_selection::verdict verdict;
    };

    struct folder {
        std::size_t wide_length;  // of its path, a prefix of wide_path_
        std::size_t path_length;  // of its name, a prefix of path_
        std::vector<entry> entries{};
        std::size_t next = 0;  // the first entry left to take
        bool repository = false;  // it holds a .git entry
    };

    // What git ignores under a folder, from there down to the next
    // repository nested in it.
    struct ignore_scope {
        std::size_t folder;  // its index in folders_
        ignored_paths paths;
    };

    int enter(folder entered);
    int list(folder& listed);
    void leave_ignored(folder& listed);
    void leave();
    found next_complaint();
    found open_file(const entry& taken, bool& skipped);

    const file_selection& selection_;
    git_ignored* ignores_;
    std::vector<ignore_scope> scopes_;
    std::vector<std::string> complaints_;  // git's, not yet given
    std::string complaint_;                // the one given last
    std::vector<folder> folders_;
    std::wstring wide_path_;  // the full path of where the walk is, "\\?\" first
    std::string path_;
    char separator_;
    int pending_error_ = 0;  // why the root could not be listed
};

}  // namespace ccomments
