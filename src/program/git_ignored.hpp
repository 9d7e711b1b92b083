#pragma once
// What git ignores under a folder the -r walk enters: the untracked files
// and folders its ignore files (.gitignore in each folder,
// .git/info/exclude, core.excludesFile) leave, as git itself says, asked
// once per folder: the walk's root, and each repository nested in it.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "git_listing.hpp"

namespace ccomments {

// The paths git ignores under one folder, relative to it, joined by "/":
// every ignored untracked file, and every folder whose whole content git
// ignores, once, whatever lies in it. It holds as many names as git
// ignores there (a build folder is one name), not as many as the walk meets.
class ignored_paths {
public:
    // Reads git's list: names ended by NUL bytes, folders with a "/" after
    // them; "./" for the folder itself.
    explicit ignored_paths(std::string_view listing);

    [[nodiscard]] bool contains(const std::string& relative) const {
        return everything_ || paths_.contains(relative);
    }

    // Drops from `entries` (each with a UTF-8 `name`) those ignored, by
    // their paths from the folder git was asked in: `folder` is the path of
    // their folder from there, names joined by "/", "" for that folder.
    template <typename Entry>
    void drop_from(std::vector<Entry>& entries, std::string folder) const {
        if (!folder.empty()) {
            folder += '/';
        }
        const std::size_t folder_length = folder.size();
        std::erase_if(entries, [&](const Entry& each) {
            folder.resize(folder_length);
            folder += each.name;
            return contains(folder);
        });
    }

private:
    std::unordered_set<std::string> paths_;
    bool everything_ = false;
};

// Asks git, for each folder it is given, which paths it ignores there; one
// per run, so that a missing git is reported once.
class git_ignored {
public:
    // git asked about one folder, running on a thread of its own, so that
    // the walk can meanwhile do what does not depend on the answer.
    class question {
    public:
        explicit question(const git_folder& folder);
        explicit question(git_run known);  // an answer known without git
        question(const question&) = delete;
        question& operator=(const question&) = delete;
        ~question();

        // Whether git is done: reading the answer waits no more.
        [[nodiscard]] bool answered() const { return answered_.load(std::memory_order_acquire); }
        // Waits for git's end.
        git_run take();

    private:
        git_run run_;
        std::atomic<bool> answered_{false};
        std::thread thread_;
    };

    // Starts git in the folder open on `folder`, which stays open until the
    // answer is read; none when the folder is in no work tree, as far as
    // can be told before starting git.
    [[nodiscard]] std::unique_ptr<question> ask(const git_folder& folder) const;

    // The paths git ignores there, or none when the folder is in no work
    // tree, or when git could not say; then each complaint (git's own words,
    // or that git is missing) is added to `complaints`, which make the run
    // fail.
    std::optional<ignored_paths> answer(question& asked, std::vector<std::string>& complaints);

    // Both at once: asks about the folder open on `folder` and waits.
    std::optional<ignored_paths> under(const git_folder& folder, std::vector<std::string>& complaints) {
        const std::unique_ptr<question> asked = ask(folder);
        return asked ? answer(*asked, complaints) : std::nullopt;
    }

private:
    bool git_missing_ = false;
    bool missing_reported_ = false;
};

}  // namespace ccomments
