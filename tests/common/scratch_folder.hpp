#pragma once
// A folder of files for one test, removed after it, and shell scripts run in
// it against the program under test: what the process tests of files, trees
// and jobs build their cases in.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "process.hpp"

namespace ccomments::testing {

class scratch_folder {
public:
    scratch_folder() {
        std::string name = (std::filesystem::temp_directory_path() / "ccomments-test-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = name;
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder() { std::filesystem::remove_all(path_); }

    // Writes `bytes` to the file at `name`, a path inside the folder.
    void write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Runs `script` in the folder, "$1" the program, stopped after `limit`.
    [[nodiscard]] process_result run(const std::string& script, const std::string& input = "",
                                     std::chrono::milliseconds limit = std::chrono::minutes(1)) const {
        return run_shell("cd '" + path_.string() + "' || exit 99\n" + script, input, limit);
    }

private:
    std::filesystem::path path_;
};

}  // namespace ccomments::testing
