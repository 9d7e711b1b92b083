#pragma once
// The -r walk over one tree (POSIX systems): the sources under a folder, in
// the byte order of their names, each opened from its folder's descriptor so
// that nothing outside the tree is read and nothing but a regular file is
// opened for reading, however the tree changes while it is walked; as deep as
// memory allows, whatever PATH_MAX says. Which files and folders it takes is
// the file_selection's to say; it reads the first line of a file that
// needs it. Unless told not to, it leaves what git ignores: asked at the
// root, and again in each repository nested in the tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_selection.hpp"
#include "git_ignored.hpp"
#include "os_io.hpp"
#include "walked_folder.hpp"

namespace ccomments {

class folder_walk {
public:
    // What the walk found next: a source, open for reading (perhaps with
    // O_NONBLOCK: read it through descriptor_source's size form), which
    // the caller closes; or an error, the errno value of why the entry at
    // path() could not be opened or listed, and the walk goes on.
    struct found {
        int descriptor = -1;
        file_status status{};  // the source's, as fstat gave it
        int error = 0;
        // In place of the error's own words: a folder met again inside
        // itself (a bind mount of an ancestor), which is not walked twice;
        // or what git said of the ignore files of the folder at path(),
        // valid until the next call.
        const char* complaint = nullptr;
        // Or, once the walk opens sources later (open_sources_later), a
        // source not yet open: the last `name_length` bytes of path() name
        // it in `folder`, which opens it on any thread.
        std::shared_ptr<const walked_folder> folder{};
        std::size_t name_length = 0;
        bool first_line_decides = false;
    };

    // Walks the folder open on `root` (which the walk takes and closes),
    // `root_name` in the paths it gives (none for an empty one: "a.c", not
    // "./a.c"), taking what `selection` (which outlives the walk) takes and,
    // through `ignores` (none: every file), git does not ignore.
    folder_walk(int root, std::string root_name, const file_selection& selection, git_ignored* ignores = nullptr);
    folder_walk(const folder_walk&) = delete;
    folder_walk& operator=(const folder_walk&) = delete;
    ~folder_walk();

    // From now on, gives sources for another thread to open, while the open
    // files allowed leave room for `descriptors` more than the walk's own
    // (what those threads hold); once they do not, or the walk has had to
    // free one, it opens them itself again.
    void open_sources_later(std::size_t descriptors);

    // The next source, or the next failure; none at the end of the walk.
    std::optional<found> next();

    // The path of what next() gave last: the root's name, then each folder's
    // and the file's, joined by "/"; the root's own when it is empty, ".".
    [[nodiscard]] std::string_view path() const { return path_.empty() ? std::string_view(".") : path_; }

private:
    struct listing;

    // An entry the walk may take: a folder, a source, or one whose kind the
    // listing did not say.
    struct entry {
        std::string name;
        unsigned char type;
        // For a file the listing said is regular: what the selection says.
        file_selection::verdict verdict = file_selection::verdict::take;
        // For a folder listed ahead, while git was asked: its listing.
        std::unique_ptr<listing> ahead{};
    };

    // A folder's listing made before the walk enters it, used if the folder
    // the walk opens there is still the one that was listed.
    struct listing {
        std::uint64_t device;
        std::uint64_t inode;
        std::vector<entry> entries;
        bool repository;
    };

    // A folder on the way from the root to where the walk is.
    struct folder {
        std::string name;             // in its parent
        owned_descriptor descriptor;  // none once closed to free one
        std::uint64_t device;         // how it is known again, when opened again
        std::uint64_t inode;
        std::size_t path_length;      // of its path, a prefix of path_
        std::vector<entry> entries{};
        std::size_t next = 0;         // the first entry left to take
        bool repository = false;      // it holds a .git entry
    };

    // What git ignores under a folder, from there down to the next
    // repository nested in it.
    struct ignore_scope {
        std::size_t folder;  // its index in folders_
        ignored_paths paths;
    };

    enum class outcome { skipped, file, later, folder, failed };
    struct opened {
        outcome what;
        int descriptor = -1;
        int error = 0;
        file_status status{};
        bool first_line_decides = false;  // for a source opened later
    };
    class shared_folder;

    found next_complaint();
    int enter(const std::string& name, int descriptor, std::unique_ptr<listing> ahead = nullptr);
    void ask_git(std::size_t index);
    void look_ahead(int descriptor, std::vector<entry>& entries, const git_ignored::question& asked);
    owned_descriptor list_ahead(int parent, entry& each);
    opened open_entry(std::size_t parent, const entry& taken);
    int reopen(std::size_t index);
    int list(std::size_t index);
    int list_into(owned_descriptor listed, std::vector<entry>& entries, bool& repository) const;
    void leave_ignored(std::size_t index);
    void leave();
    template <typename Opener>
    int open_descriptor(std::size_t keep_from, Opener open);
    bool release_descriptor(std::size_t keep_from);
    opened open_file(int folder, std::size_t parent, const char* name, file_selection::verdict verdict);
    bool opens_later(std::size_t parent);

    const file_selection& selection_;
    git_ignored* ignores_;
    std::vector<ignore_scope> scopes_;
    std::vector<std::string> complaints_;  // git's, not yet given
    std::string complaint_;                // the one given last
    std::vector<folder> folders_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> on_the_way_;  // device, inode
    std::string path_;
    std::size_t held_ahead_ = 0;  // entries listed ahead, at most (some since left)
    std::size_t lowest_open_ = 1;  // no folder below it but the root is open
    bool limit_raised_ = false;
    int pending_error_ = 0;  // why the root could not be listed
    std::size_t descriptors_for_later_ = 0;  // 0: sources are opened here
    std::uint64_t open_limit_ = 0;           // the soft limit of open files
    std::shared_ptr<const walked_folder> shared_{};  // the folder at shared_index_, for those who open later
    std::size_t shared_index_ = 0;
};

}  // namespace ccomments
