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
// ignored only for that content: the set holds both). Where git cannot list
// so, it is asked again without --directory, for each file. One process per walked
// repository, whatever the number of patterns or files; the walk then looks
// each of its entries up in a hash set.
//
// How git is run, and what keeps a stranger's repository from running
// anything through it: git_listing.hpp. Its complaints are passed on in its
// words.

#include "git_ignored.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "git_listing.hpp"

namespace ccomments {

namespace {

// git 2.39 cannot collapse an ignored folder when it runs two or more
// folders below it: it fails with an internal error. Listed file by file,
// the answer is the same, only longer.
git_run list_ignored(const git_folder& folder) {
    git_run run = run_git_listing(folder, ignored_folders::collapsed);
    if (run.status == 128 && run.err.find("directory entry not superset of prefix") != std::string::npos) {
        run = run_git_listing(folder, ignored_folders::file_by_file);
    }
    return run;
}

// git's way of saying the folder is in no work tree: outside any repository,
// or inside a .git folder.
bool outside_work_tree(const git_run& run) {
    return run.status == 128 && (run.err.find("not a git repository") != std::string::npos ||
                                 run.err.find("must be run in a work tree") != std::string::npos);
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

git_ignored::question::question(const git_folder& folder) {
    try {
        thread_ = std::thread([this, folder] {
            run_ = list_ignored(folder);
            answered_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to spare: git runs here, and the walk waits.
        run_ = list_ignored(folder);
        answered_.store(true, std::memory_order_release);
    }
}

git_ignored::question::question(git_run known) : run_(std::move(known)) {
    answered_.store(true, std::memory_order_release);
}

git_ignored::question::~question() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

git_run git_ignored::question::take() {
    if (thread_.joinable()) {
        thread_.join();
    }
    return std::move(run_);
}

std::unique_ptr<git_ignored::question> git_ignored::ask(const git_folder& folder) const {
    // git is started only where it may have something to say: starting it
    // costs more than walking a small tree. The environment can point git
    // at a repository from anywhere.
    const bool git_pointed_at = std::getenv("GIT_DIR") != nullptr || std::getenv("GIT_WORK_TREE") != nullptr;
    if (!git_pointed_at && !looks_like_work_tree(folder)) {
        return nullptr;
    }
    if (git_missing_) {
        return std::make_unique<question>(git_run{.spawn_error = ENOENT, .status = -1, .out = {}, .err = {}});
    }
    return std::make_unique<question>(folder);
}

std::optional<ignored_paths> git_ignored::answer(question& asked, std::vector<std::string>& complaints) {
    const git_run run = asked.take();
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
