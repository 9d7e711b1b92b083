// Reading and replacing the files --apply edits (see file_replacement.hpp).

#include "file_replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ccomments {

namespace {

file_identity identity_of(const struct stat& info) {
    return {.device = static_cast<std::uint64_t>(info.st_dev),
            .inode = static_cast<std::uint64_t>(info.st_ino),
            .size = static_cast<std::uint64_t>(info.st_size),
            .modified_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec),
            .modified_nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

std::string reason_of(int error) { return std::strerror(error); }

}  // namespace

int read_to_end(int descriptor, std::string& bytes) {
    // A regular file's size is known: one allocation holds it.
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.reserve(bytes.size() + static_cast<std::size_t>(info.st_size));
    }
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count == 0) {
            return 0;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

namespace {

int write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

// A file made beside the one it will replace, removed again unless it took
// that file's place.
class temporary_file {
public:
    explicit temporary_file(const std::string& beside) {
        const std::size_t slash = beside.rfind('/');
        const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
        path_ = beside.substr(0, name_start) + "." + beside.substr(name_start) + ".ccomments-XXXXXX";
        descriptor_ = ::mkstemp(path_.data());
        created_ = descriptor_ >= 0;
        error_ = created_ ? 0 : errno;
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    ~temporary_file() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        if (created_ && !renamed_) {
            ::unlink(path_.c_str());
        }
    }

    [[nodiscard]] int descriptor() const { return descriptor_; }
    [[nodiscard]] int error() const { return error_; }

    // Closes the file, its bytes flushed to the disk; the errno value of a
    // failure.
    int close() {
        const int result = ::fsync(descriptor_) != 0 ? errno : 0;
        const int closed = ::close(descriptor_) != 0 ? errno : 0;
        descriptor_ = -1;
        return result != 0 ? result : closed;
    }

    int rename_to(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) {
            return errno;
        }
        renamed_ = true;
        return 0;
    }

private:
    std::string path_;
    int descriptor_ = -1;
    int error_ = 0;
    bool created_ = false;
    bool renamed_ = false;
};

// Writes `bytes` to `temporary` with the mode and owner of `file`; the
// reason when that fails.
std::optional<std::string> fill(temporary_file& temporary, const file_to_edit& file, std::string_view bytes) {
    if (const int error = write_all(temporary.descriptor(), bytes); error != 0) {
        return "cannot write the new file: " + reason_of(error);
    }
    // Another user's file keeps its owner only where this user may give it;
    // otherwise it becomes this user's, as an editor's save does.
    static_cast<void>(::fchown(temporary.descriptor(), file.owner, file.group));
    if (::fchmod(temporary.descriptor(), file.mode & 07777U) != 0) {
        return "cannot set the new file's mode: " + reason_of(errno);
    }
    if (const int error = temporary.close(); error != 0) {
        return "cannot write the new file: " + reason_of(error);
    }
    return std::nullopt;
}

}  // namespace

std::variant<file_to_edit, std::string> read_file_to_edit(const char* name) {
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(name, nullptr), &std::free);
    if (!target) {
        return reason_of(errno);
    }
    file_to_edit file;
    file.path = target.get();
    // Opened without waiting, so that a FIFO named in the edits is refused
    // rather than waited on for a writer; then read as any file is.
    const int descriptor = ::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return reason_of(errno);
    }
    struct stat info {};
    int error = ::fstat(descriptor, &info) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return std::string("not a regular file");
    }
    if (error == 0 && ::fcntl(descriptor, F_SETFL, 0) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = read_to_end(descriptor, file.bytes);
    }
    ::close(descriptor);
    if (error != 0) {
        return reason_of(error);
    }
    file.identity = identity_of(info);
    file.mode = info.st_mode;
    file.owner = info.st_uid;
    file.group = info.st_gid;
    return file;
}

std::optional<std::string> replace_file(const file_to_edit& file, std::string_view new_bytes) {
    temporary_file temporary(file.path);
    if (temporary.error() != 0) {
        return "cannot make a file beside it: " + reason_of(temporary.error());
    }
    if (auto fault = fill(temporary, file, new_bytes)) {
        return fault;
    }
    struct stat now {};
    if (::stat(file.path.c_str(), &now) != 0 || identity_of(now) != file.identity) {
        return std::string("the file changed while it was being edited; left as it is");
    }
    if (const int error = temporary.rename_to(file.path); error != 0) {
        return "cannot put the new file in its place: " + reason_of(error);
    }
    return std::nullopt;
}

}  // namespace ccomments
