// The -r walk over one tree (see folder_walk.hpp).
//
// Every entry is opened with openat on its folder's descriptor, its last
// name not followed if it is a symbolic link, and looked at with fstat once
// open: what is read is what was opened, whatever the name stands for by
// then. A source is opened non-blocking, so that a FIFO put in its place
// after the listing cannot hold the walk, and given out so once fstat has
// said it is a regular file, on which the flag seldom matters: its reader
// clears it if a read says it does, sparing a system call a file. Names
// are joined into paths only for what is written; no system call is given
// more than one name, so that depth
// is bounded by memory, not by PATH_MAX. A file whose first line decides
// (a name with no extension) is read there with one pread of at most
// first_line_limit bytes at offset 0, which leaves the descriptor at the
// start for the reader: no second open, no seek.
//
// Descriptors: each folder from the root down to where the walk is keeps its
// descriptor, which opens the entries it has left. When the system refuses
// one more (EMFILE), the soft limit is first raised to the hard one, once;
// after that the descriptor of the folder nearest the root (the root's
// excepted) is closed, as the one needed last. A folder whose descriptor was
// closed is opened again when the walk comes back to it with entries left,
// name by name from the nearest folder still open (the root at worst), and
// each folder on that way must be the one it was (device and inode), or the
// rest of it is given up as gone (ENOENT, as gnulib's fts says of a folder
// that changed under it). No "..": a folder moved away would lead elsewhere.
// Given sources to open later (on the scanning threads, which then do the
// open and the fstat), the walk shares a copy of the descriptor of the
// folder it takes them from, which those keep until they have opened them;
// it stops as soon as it has to free a descriptor, or would come within
// the room it was told to leave under the limit.
// With the usual limits (thousands of descriptors) a walk never closes one;
// under a low one, going back up a deep tree costs opens in proportion to its
// depth each time the descriptors run out, and it still finishes.

#include "folder_walk.hpp"

#include <ccomments/file_names.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <string_view>
#include <utility>


namespace ccomments {

namespace {

// A 32-bit build reads folders with 64-bit inode numbers and offsets (the
// build defines _FILE_OFFSET_BITS=64, so readdir is readdir64): with 32-bit
// ones, every folder of a file system that hands out larger values would fail
// to list. Not fts: glibc's fts (2.36, fts64 too) lists a folder with the
// readdir of 32-bit offsets and takes its failure for the folder's end, so
// that in a 32-bit program such a folder came out empty and the walk
// succeeded.
static_assert(sizeof(ino_t) == 8 && sizeof(off_t) == 8, "directory entries need 64-bit inode numbers and offsets");

// `name` added to the path of a folder, with no second slash after a folder
// named with one, and no slash at all after the unnamed one.
void append_name(std::string& path, std::string_view name) {
    if (!path.empty() && !path.ends_with('/')) {
        path += '/';
    }
    path += name;
}

// Opens the entry `name` of the folder open on `folder` as a source is
// opened: never through a link, never waiting (a FIFO in its place).
int open_source_file(int folder, const char* name) {
    return openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// The source open on `descriptor` (-1, with errno set, for an open that
// failed), if it is a regular file and, when `first_line_decides`, its
// first line declares C or C++; otherwise it is closed.
opened_source checked_source(int descriptor, bool first_line_decides) {
    if (descriptor < 0) {
        // A link (ELOOP) or a socket (ENXIO) in its place since the listing.
        return {.error = errno == ELOOP || errno == ENXIO ? 0 : errno};
    }
    owned_descriptor source(descriptor);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return {.error = errno};
    }
    if (!S_ISREG(status.st_mode)) {
        return {};
    }
    if (first_line_decides) {
        // pread leaves the offset at the start, where the reader begins.
        std::array<char, first_line_limit> start{};
        ssize_t count = 0;
        do {
            count = pread(descriptor, start.data(), start.size(), 0);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            return {.error = errno};
        }
        if (!declares_c_or_cpp(std::string_view(start.data(), static_cast<std::size_t>(count)))) {
            return {};
        }
    }
    return {.descriptor = source.release(),
            .status = {.is_regular = true,
                       .device = static_cast<std::uint64_t>(status.st_dev),
                       .inode = static_cast<std::uint64_t>(status.st_ino),
                       .size = static_cast<std::uint64_t>(status.st_size)}};
}

}  // namespace

// A copy of a folder's descriptor, kept while a source of it is left to be
// opened: the walk may have closed its own by then.
class folder_walk::shared_folder final : public walked_folder {
public:
    explicit shared_folder(owned_descriptor descriptor) : descriptor_(std::move(descriptor)) {}

    [[nodiscard]] opened_source open_source(const char* name, bool first_line_decides) const override {
        return checked_source(open_source_file(descriptor_.get(), name), first_line_decides);
    }

private:
    owned_descriptor descriptor_;
};

folder_walk::folder_walk(int root, std::string root_name, const file_selection& selection, git_ignored* ignores)
    : selection_(selection), ignores_(ignores), path_(std::move(root_name)) {
    if (const int error = enter(std::string(), root); error != 0) {
        pending_error_ = error;
    }
}

folder_walk::~folder_walk() = default;

std::optional<folder_walk::found> folder_walk::next() {
    if (pending_error_ != 0) {
        return found{.error = std::exchange(pending_error_, 0)};
    }
    if (!complaints_.empty()) {
        return next_complaint();
    }
    while (!folders_.empty()) {
        const std::size_t top = folders_.size() - 1;
        if (folders_[top].next == folders_[top].entries.size()) {
            leave();
            continue;
        }
        if (!folders_[top].descriptor.is_open()) {
            if (const int error = reopen(top); error != 0) {
                return found{.error = error};
            }
        }
        entry taken = std::move(folders_[top].entries[folders_[top].next++]);
        path_.resize(folders_[top].path_length);
        append_name(path_, taken.name);
        const opened result = open_entry(top, taken);
        switch (result.what) {
        case outcome::skipped:
            break;
        case outcome::file:
            return found{.descriptor = result.descriptor, .status = result.status};
        case outcome::later:
            return found{.folder = shared_,
                         .name_length = taken.name.size(),
                         .first_line_decides = result.first_line_decides};
        case outcome::folder:
            if (const int error = enter(taken.name, result.descriptor, std::move(taken.ahead)); error == ELOOP) {
                return found{.error = error, .complaint = "file system loop: the folder is walked already"};
            } else if (error != 0) {
                return found{.error = error};
            }
            if (!complaints_.empty()) {
                return next_complaint();  // at the folder's path
            }
            break;
        case outcome::failed:
            return found{.error = result.error};
        }
    }
    return std::nullopt;
}

folder_walk::found folder_walk::next_complaint() {
    complaint_ = std::move(complaints_.front());
    complaints_.erase(complaints_.begin());
    return found{.complaint = complaint_.c_str()};
}

// Takes the folder open on `descriptor`, at path_, as the walk's deepest, and
// lists it (or takes its listing made `ahead`, if it is still the folder
// listed); returns 0, or why it could not be, and then it is left: ELOOP for
// a folder that is one of those it is in, which only a mount can make.
int folder_walk::enter(const std::string& name, int descriptor, std::unique_ptr<listing> ahead) {
    owned_descriptor entered(descriptor);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return errno;
    }
    if (!on_the_way_.emplace(status.st_dev, status.st_ino).second) {
        return ELOOP;
    }
    folders_.push_back({.name = name,
                        .descriptor = std::move(entered),
                        .device = static_cast<std::uint64_t>(status.st_dev),
                        .inode = static_cast<std::uint64_t>(status.st_ino),
                        .path_length = path_.size()});
    lowest_open_ = std::min(lowest_open_, folders_.size() - 1);
    const std::size_t index = folders_.size() - 1;
    if (ahead && ahead->device == folders_[index].device && ahead->inode == folders_[index].inode) {
        held_ahead_ -= std::min(held_ahead_, ahead->entries.size());
        folders_[index].entries = std::move(ahead->entries);
        folders_[index].repository = ahead->repository;
    } else if (const int error = list(index); error != 0) {
        leave();
        return error;
    }
    // The root may lie anywhere in a work tree; below it, git is asked
    // again only where a repository starts.
    if (ignores_ != nullptr && (index == 0 || folders_[index].repository)) {
        ask_git(index);
    }
    if (!scopes_.empty()) {
        leave_ignored(index);
    }
    return 0;
}

// Asks git what it ignores under the folder at `index`, and lists the folders
// below it ahead while git runs: git reads every folder of the tree too, and
// the listings it would otherwise wait for are then done. Nothing is opened
// but folders, so that no file git ignores is read.
void folder_walk::ask_git(std::size_t index) {
    const int descriptor = folders_[index].descriptor.get();
    const std::unique_ptr<git_ignored::question> asked = ignores_->ask(descriptor);
    if (!asked) {
        return;
    }
    look_ahead(descriptor, folders_[index].entries, *asked);
    if (auto paths = ignores_->answer(*asked, complaints_)) {
        scopes_.push_back({.folder = index, .paths = std::move(*paths)});
    }
}

// Lists the folders among `entries`, of the folder open on `descriptor`, and
// those below them, in the order the walk takes them, until git has
// answered or as many entries are held ahead as the walk allows; as deep as
// a few tens of descriptors open at once go. Any folder that cannot be
// listed is left to the walk, which says why when it gets there.
void folder_walk::look_ahead(int descriptor, std::vector<entry>& entries, const git_ignored::question& asked) {
    // Enough for the listing to keep pace with git on a tree of tens of
    // thousands of files, at a few tens of bytes an entry.
    constexpr std::size_t most_held_ahead = 16384;
    constexpr std::size_t most_depth = 32;
    struct level {
        int descriptor;
        owned_descriptor below{};  // the folders below the first: their descriptors
        std::vector<entry>* entries;
        std::size_t next = 0;
    };
    std::vector<level> levels;
    levels.push_back({.descriptor = descriptor, .entries = &entries});
    while (!levels.empty() && !asked.answered() && held_ahead_ < most_held_ahead) {
        level& top = levels.back();
        if (top.next == top.entries->size()) {
            levels.pop_back();
            continue;
        }
        entry& each = (*top.entries)[top.next++];
        owned_descriptor folder = list_ahead(top.descriptor, each);
        if (!folder.is_open() && (errno == EMFILE || errno == ENFILE)) {
            break;  // the walk needs them more
        }
        if (folder.is_open() && each.ahead && levels.size() < most_depth) {
            const int listed = folder.get();
            levels.push_back({.descriptor = listed, .below = std::move(folder), .entries = &each.ahead->entries});
        }
    }
}

// Opens `each`, an entry of the folder open on `parent`, if it is a folder
// the walk enters, and lists it ahead unless it is listed already. Returns
// its descriptor, or none: errno is 0 for an entry the walk does not enter.
owned_descriptor folder_walk::list_ahead(int parent, entry& each) {
    if (each.type != DT_DIR && (each.type != DT_UNKNOWN || !selection_.walks_folder(each.name.c_str()))) {
        errno = 0;
        return {};
    }
    owned_descriptor folder(openat(parent, each.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!folder.is_open() || each.ahead || fstat(folder.get(), &status) != 0) {
        return folder;
    }
    auto made = std::make_unique<listing>(listing{.device = static_cast<std::uint64_t>(status.st_dev),
                                                  .inode = static_cast<std::uint64_t>(status.st_ino),
                                                  .entries = {},
                                                  .repository = false});
    if (list_into(owned_descriptor(fcntl(folder.get(), F_DUPFD_CLOEXEC, 0)), made->entries, made->repository) == 0) {
        held_ahead_ += made->entries.size();
        each.ahead = std::move(made);
    }
    return folder;
}

// Drops from the entries of the folder at `index`, whose path is path_, those
// git ignores, by their paths from the folder git was asked in.
void folder_walk::leave_ignored(std::size_t index) {
    const ignore_scope& scope = scopes_.back();
    std::string relative = path_.substr(folders_[scope.folder].path_length);
    if (relative.starts_with('/')) {
        relative.erase(0, 1);
    }
    scope.paths.drop_from(folders_[index].entries, std::move(relative));
}

// The visible entries of the folder at `index` that the walk may take,
// sorted by their names' bytes, whatever the locale (std::string compares
// as unsigned bytes, as strcmp does). Hidden entries, "." and ".." among
// them, are left, and so are those the listing says are neither folders nor
// files (links, devices, FIFOs, sockets), and the folders and files the
// selection leaves.
int folder_walk::list(std::size_t index) {
    // fdopendir takes the descriptor it is given; the folder keeps its own.
    owned_descriptor copy(
        open_descriptor(index, [&] { return fcntl(folders_[index].descriptor.get(), F_DUPFD_CLOEXEC, 0); }));
    return list_into(std::move(copy), folders_[index].entries, folders_[index].repository);
}

// Lists the folder open on `listed` (none, with errno set, for a copy that
// could not be made) into `entries`, as list() says; `repository` is set
// when it holds a .git entry.
int folder_walk::list_into(owned_descriptor listed, std::vector<entry>& entries, bool& repository) const {
    if (!listed.is_open()) {
        return errno;
    }
    DIR* const folder = fdopendir(listed.get());
    if (folder == nullptr) {
        return errno;
    }
    listed.release();  // closedir closes it
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* const item = readdir(folder);
        if (item == nullptr) {
            error = errno;
            break;
        }
        const char* const name = item->d_name;
        const unsigned char type = item->d_type;
        if (name[0] == '.') {
            repository |= std::string_view(name) == ".git";
            continue;
        }
        if (type == DT_UNKNOWN || (type == DT_DIR && selection_.walks_folder(name))) {
            entries.push_back({.name = name, .type = type});
        } else if (type == DT_REG) {
            if (const auto verdict = selection_.walked_file(name); verdict != file_selection::verdict::leave) {
                entries.push_back({.name = name, .type = type, .verdict = verdict});
            }
        }
    }
    closedir(folder);
    std::sort(entries.begin(), entries.end(), [](const entry& left, const entry& right) {
        return left.name < right.name;
    });
    return error;
}

// Opens `taken`, an entry of the folder at `parent`, for what it is now.
folder_walk::opened folder_walk::open_entry(std::size_t parent, const entry& taken) {
    const int folder = folders_[parent].descriptor.get();
    const char* const name = taken.name.c_str();
    unsigned type = taken.type;
    file_selection::verdict verdict = taken.verdict;
    if (type == DT_UNKNOWN) {
        struct stat status {};
        if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return {outcome::failed, -1, errno};
        }
        type = IFTODT(status.st_mode);
        if (type == DT_DIR && !selection_.walks_folder(name)) {
            return {outcome::skipped};
        }
        if (type == DT_REG) {
            verdict = selection_.walked_file(name);
        }
    }
    if (type == DT_DIR) {
        const int descriptor = open_descriptor(parent, [&] {
            return openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        });
        if (descriptor >= 0) {
            return {outcome::folder, descriptor};
        }
        // A link or a file in its place since the listing: left, as such
        // entries are.
        return errno == ELOOP || errno == ENOTDIR ? opened{outcome::skipped} : opened{outcome::failed, -1, errno};
    }
    if (type != DT_REG || verdict == file_selection::verdict::leave) {
        return {outcome::skipped};
    }
    if (opens_later(parent)) {
        return {.what = outcome::later,
                .first_line_decides = verdict == file_selection::verdict::read_first_line};
    }
    return open_file(folder, parent, name, verdict);
}

// Opens the file `name` of the folder at `parent`, open on `folder`, if it
// is still a regular file and, when the verdict says so, its first line
// declares C or C++.
folder_walk::opened folder_walk::open_file(int folder, std::size_t parent, const char* name,
                                           file_selection::verdict verdict) {
    const int descriptor = open_descriptor(parent, [&] { return open_source_file(folder, name); });
    const opened_source source =
        checked_source(descriptor, verdict == file_selection::verdict::read_first_line);
    if (source.descriptor >= 0) {
        return {.what = outcome::file, .descriptor = source.descriptor, .status = source.status};
    }
    return source.error != 0 ? opened{outcome::failed, -1, source.error} : opened{outcome::skipped};
}

// Whether a source of the folder at `parent` is left for another thread to
// open: while the open files allowed leave room for them, and the walk has
// a descriptor of the folder to share, a copy of its own.
bool folder_walk::opens_later(std::size_t parent) {
    // The walk's own: its folders, those it lists ahead, git's pipes.
    constexpr std::size_t walk_spare = 64;
    if (descriptors_for_later_ == 0 ||
        folders_.size() + walk_spare + descriptors_for_later_ > open_limit_) {
        return false;
    }
    if (shared_ && shared_index_ == parent) {
        return true;
    }
    shared_.reset();
    owned_descriptor copy(
        open_descriptor(parent, [&] { return fcntl(folders_[parent].descriptor.get(), F_DUPFD_CLOEXEC, 0); }));
    // The copy may have cost the walk a descriptor of its own, and with it
    // the room to give sources away.
    if (!copy.is_open() || descriptors_for_later_ == 0) {
        return false;
    }
    shared_ = std::make_shared<const shared_folder>(std::move(copy));
    shared_index_ = parent;
    return true;
}

void folder_walk::open_sources_later(std::size_t descriptors) {
    open_limit_ = open_files_allowed().value_or(std::numeric_limits<std::uint64_t>::max());
    descriptors_for_later_ = descriptors;
}

// Opens the folder at `index` again, and those between it and the nearest
// folder still open, each checked to be the folder it was. Returns 0, or
// why not after leaving every folder from the first that failed down, with
// path_ that folder's path.
int folder_walk::reopen(std::size_t index) {
    std::size_t open = index;
    while (!folders_[open].descriptor.is_open()) {
        --open;  // the root is always open
    }
    for (std::size_t child = open + 1; child <= index; ++child) {
        const int parent = folders_[child - 1].descriptor.get();
        const char* const name = folders_[child].name.c_str();
        owned_descriptor descriptor(open_descriptor(
            child - 1, [&] { return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
        int error = descriptor.is_open() ? 0 : errno;
        struct stat status {};
        if (descriptor.is_open() && fstat(descriptor.get(), &status) != 0) {
            error = errno;
        } else if (descriptor.is_open() && (static_cast<std::uint64_t>(status.st_dev) != folders_[child].device ||
                                            static_cast<std::uint64_t>(status.st_ino) != folders_[child].inode)) {
            error = ENOENT;
        }
        if (error != 0) {
            path_.resize(folders_[child].path_length);
            while (folders_.size() > child) {
                leave();
            }
            return error;
        }
        folders_[child].descriptor = std::move(descriptor);
        lowest_open_ = std::min(lowest_open_, child);
    }
    return 0;
}

void folder_walk::leave() {
    const folder& left = folders_.back();
    on_the_way_.erase({left.device, left.inode});
    if (shared_ && shared_index_ == folders_.size() - 1) {
        shared_.reset();
    }
    if (!scopes_.empty() && scopes_.back().folder == folders_.size() - 1) {
        scopes_.pop_back();
    }
    folders_.pop_back();
}

// Runs `open` until it gives a descriptor or fails for a reason other than
// too many open files, freeing descriptors of folders nearer the root than
// the one at `keep_from` for it. Returns the descriptor, or -1 with errno set.
template <typename Opener>
int folder_walk::open_descriptor(std::size_t keep_from, Opener open) {
    for (;;) {
        const int descriptor = open();
        if (descriptor >= 0 || errno != EMFILE || !release_descriptor(keep_from)) {
            return descriptor;
        }
    }
}

// Makes room for one more descriptor: the soft limit raised to the hard one
// the first time, then the descriptor closed of the folder nearest the root,
// the root and those from `keep_from` down excepted. False when there is
// none to close; errno is left as it was.
bool folder_walk::release_descriptor(std::size_t keep_from) {
    const int error = errno;
    // The descriptors run short: sources are opened here from now on.
    descriptors_for_later_ = 0;
    shared_.reset();
    // Not open_files_allowed(): the hard limit is wanted too, and set.
    if (!limit_raised_) {
        limit_raised_ = true;
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            if (setrlimit(RLIMIT_NOFILE, &limit) == 0) {
                errno = error;
                return true;
            }
        }
    }
    for (std::size_t index = std::max<std::size_t>(lowest_open_, 1); index < keep_from; ++index) {
        if (folders_[index].descriptor.is_open()) {
            folders_[index].descriptor.close_quietly();
            lowest_open_ = index + 1;
            errno = error;
            return true;
        }
    }
    errno = error;
    return false;
}

}  // namespace ccomments
