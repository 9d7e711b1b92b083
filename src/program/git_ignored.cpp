// Asking git what it ignores (see git_ignored.hpp).
//
// The rules are git's and only git's: its ignore files, their patterns
// (negation, anchoring, folders only, "**", escapes), which of them wins,
// that a tracked file is never ignored, which work tree a folder belongs to.
// So git decides, through
//
//     git ls-files -z --others --ignored --exclude-standard --directory
//
// run in the folder: the untracked paths its ignore files leave, relative to
// the folder, in git's bytes (no quoting with -z); a folder that is ignored,
// or all of whose content is, as "name/" (with its content again, when it is
// ignored only for that content: the set holds both). One process per walked
// repository, whatever the number of patterns or files; the walk then looks
// each of its entries up in a hash set.
//
// The repository may be a stranger's (a tarball with its .git): git is given
// an argument vector, never a shell, and core.fsmonitor is set off, since a
// repository's own config may name there a command git would run while
// reading the index. ls-files runs nothing else a config could name: no
// hooks, no filters (it reads no file's content) and, writing to a pipe, no
// pager. --no-optional-locks: the walk reads the repository, never writes it.
// git speaks in the C locale, so that its "not a git repository" can be told
// from its other complaints, which are passed on in its words.

#include "git_ignored.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ccomments {

namespace {

struct git_run {
    int spawn_error = 0;  // why git could not be started
    int status = -1;      // its exit status; -1 when a signal ended it
    std::string out;
    std::string err;
};

// Reads the pipes on `out` and `err` to their ends, both at once, so that
// neither of git's outputs can fill its pipe and hold git while the other is
// read.
void read_both(int out, int err, git_run& run) {
    std::array<pollfd, 2> pipes{{{.fd = out, .events = POLLIN, .revents = 0},
                                 {.fd = err, .events = POLLIN, .revents = 0}}};
    std::array<std::string*, 2> targets{&run.out, &run.err};
    std::array<char, 65536> buffer{};
    int open = 2;
    while (open > 0) {
        if (poll(pipes.data(), pipes.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (std::size_t which = 0; which < pipes.size(); ++which) {
            if (pipes[which].fd < 0 || pipes[which].revents == 0) {
                continue;
            }
            const ssize_t count = read(pipes[which].fd, buffer.data(), buffer.size());
            if (count > 0) {
                targets[which]->append(buffer.data(), static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                pipes[which].fd = -1;  // poll skips it from now on
                --open;
            }
        }
    }
}

// Runs git's list of ignored paths in the folder open on `folder`.
git_run run_git(int folder) {
    git_run run;
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    if (pipe2(out.data(), O_CLOEXEC) != 0) {
        run.spawn_error = errno;
        return run;
    }
    if (pipe2(err.data(), O_CLOEXEC) != 0) {
        run.spawn_error = errno;
        close(out[0]);
        close(out[1]);
        return run;
    }
    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addfchdir_np(&actions, folder);
    // The environment as it is (GIT_CONFIG_GLOBAL and the like hold), but
    // for the language of git's messages.
    std::vector<char*> environment;
    for (char** each = environ; *each != nullptr; ++each) {
        if (std::strncmp(*each, "LC_ALL=", 7) != 0) {
            environment.push_back(*each);
        }
    }
    std::string c_locale = "LC_ALL=C";
    environment.push_back(c_locale.data());
    environment.push_back(nullptr);
    std::array<const char*, 12> arguments{"git",         "--no-pager",  "--no-optional-locks", "-c",
                                          "core.fsmonitor=false",       "ls-files",            "-z",
                                          "--others",    "--ignored",   "--exclude-standard",  "--directory",
                                          nullptr};
    pid_t child = 0;
    // posix_spawnp's argument vector is char* const[] for C's sake; it
    // changes none of the strings.
    run.spawn_error = posix_spawnp(&child, "git", &actions, nullptr, const_cast<char* const*>(arguments.data()),
                                   environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (run.spawn_error == 0) {
        read_both(out[0], err[0], run);
    }
    close(out[0]);
    close(err[0]);
    if (run.spawn_error != 0) {
        return run;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            run.spawn_error = errno;
            return run;
        }
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// git's way of saying the folder is in no work tree: outside any repository,
// or inside a .git folder.
bool outside_work_tree(const git_run& run) {
    return run.status == 128 && (run.err.find("not a git repository") != std::string::npos ||
                                 run.err.find("must be run in a work tree") != std::string::npos);
}

// Whether the folder open on `folder`, or one above it, holds a .git entry:
// where git may have something to say, known before starting it.
bool looks_like_work_tree(int folder) {
    int current = dup(folder);
    struct stat previous {};
    bool found = false;
    while (current >= 0 && fstat(current, &previous) == 0) {
        struct stat entry {};
        if (fstatat(current, ".git", &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            found = true;
            break;
        }
        const int parent = openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(current);
        current = parent;
        struct stat above {};
        if (current < 0 || fstat(current, &above) != 0 ||
            (above.st_dev == previous.st_dev && above.st_ino == previous.st_ino)) {
            break;  // the top of the file system
        }
    }
    if (current >= 0) {
        close(current);
    }
    return found;
}

}  // namespace

ignored_paths::ignored_paths(std::string_view listing) {
    while (!listing.empty()) {
        const std::size_t end = listing.find('\0');
        std::string_view name = listing.substr(0, end);
        listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
        if (name.ends_with('/')) {
            name.remove_suffix(1);
        }
        if (name == ".") {
            everything_ = true;
        } else if (!name.empty()) {
            paths_.emplace(name);
        }
    }
}

std::optional<ignored_paths> git_ignored::under(int folder, std::vector<std::string>& complaints) {
    // git is started only where it may have something to say: starting it
    // costs more than walking a small tree. The environment can point git
    // at a repository from anywhere.
    const bool git_pointed_at = std::getenv("GIT_DIR") != nullptr || std::getenv("GIT_WORK_TREE") != nullptr;
    if (!git_pointed_at && !looks_like_work_tree(folder)) {
        return std::nullopt;
    }
    const git_run run = git_missing_ ? git_run{.spawn_error = ENOENT, .status = -1, .out = {}, .err = {}}
                                     : run_git(folder);
    // A shell's "command not found", 127, is what an exec that failed in
    // the child gives where posix_spawnp cannot report it (under qemu-user).
    if (run.spawn_error == ENOENT || (run.status == 127 && run.out.empty() && run.err.empty())) {
        git_missing_ = true;
        if (!missing_reported_) {
            missing_reported_ = true;
            complaints.emplace_back("git not found: ignore files not honoured");
        }
        return std::nullopt;
    }
    if (run.spawn_error != 0) {
        complaints.push_back(std::string("cannot run git: ") + std::strerror(run.spawn_error));
        return std::nullopt;
    }
    if (outside_work_tree(run)) {
        return std::nullopt;
    }
    // Whatever git says (an ignore file it could not read, with status 0;
    // a repository it refuses), line by line.
    std::string_view said = run.err;
    while (!said.empty()) {
        const std::size_t end = said.find('\n');
        if (const std::string_view line = said.substr(0, end); !line.empty()) {
            complaints.push_back("git: " + std::string(line));
        }
        said.remove_prefix(end == std::string_view::npos ? said.size() : end + 1);
    }
    if (run.status != 0) {
        if (run.err.empty()) {
            complaints.push_back(run.status < 0 ? std::string("git ended by a signal")
                                                : "git failed with status " + std::to_string(run.status));
        }
        return std::nullopt;
    }
    return ignored_paths(run.out);
}

}  // namespace ccomments
