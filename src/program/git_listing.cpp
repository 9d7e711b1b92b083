// Running git's list of ignored paths on POSIX systems (see git_listing.hpp):
// posix_spawnp, with the folder as git's working folder by its descriptor,
// both of git's outputs read at once through poll.

#include "git_listing.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "os_io.hpp"

namespace ccomments {

namespace {

// Opens a pipe, both ends closed on exec; 0, or the errno value of a failure.
int open_pipe(owned_descriptor& read_end, owned_descriptor& write_end) {
    std::array<int, 2> ends{-1, -1};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        return errno;
    }
    read_end = owned_descriptor(ends[0]);
    write_end = owned_descriptor(ends[1]);
    return 0;
}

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

}  // namespace

git_run run_git_listing(const git_folder& folder, ignored_folders form) {
    git_run run;
    owned_descriptor out;
    owned_descriptor out_write;
    owned_descriptor err;
    owned_descriptor err_write;
    run.spawn_error = open_pipe(out, out_write);
    if (run.spawn_error == 0) {
        run.spawn_error = open_pipe(err, err_write);
    }
    if (run.spawn_error != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);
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
    std::vector<const char*> arguments{"git"};
    arguments.insert(arguments.end(), std::begin(git_listing_arguments), std::end(git_listing_arguments));
    if (form == ignored_folders::collapsed) {
        arguments.push_back(git_collapsing_argument);
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp's argument vector is char* const[] for C's sake; it
    // changes none of the strings.
    run.spawn_error = posix_spawnp(&child, "git", &actions, nullptr, const_cast<char* const*>(arguments.data()),
                                   environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // With only git's copies of the write ends open, the reads end with git.
    out_write.close_quietly();
    err_write.close_quietly();
    if (run.spawn_error == 0) {
        read_both(out.get(), err.get(), run);
    }
    // Before the wait, so that a git still writing after a failed read is
    // not left waiting for a reader.
    out.close_quietly();
    err.close_quietly();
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

bool looks_like_work_tree(const git_folder& folder) {
    owned_descriptor current(dup(folder));
    struct stat previous {};
    bool found = false;
    while (current.is_open() && fstat(current.get(), &previous) == 0) {
        struct stat entry {};
        if (fstatat(current.get(), ".git", &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            found = true;
            break;
        }
        current = owned_descriptor(openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!current.is_open() || fstat(current.get(), &above) != 0 ||
            (above.st_dev == previous.st_dev && above.st_ino == previous.st_ino)) {
            break;  // the top of the file system
        }
    }
    return found;
}

}  // namespace ccomments
