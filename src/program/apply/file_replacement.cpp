// Reading and replacing the files --apply edits (see file_replacement.hpp).

#include "file_replacement.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "program/byte_buffer.hpp"
#include "program/os_io.hpp"

namespace ccomments {

namespace {

// A batch holds a descriptor open for each new file until it is flushed:
// at most a quarter of those the process may open.
constexpr std::size_t most_files_per_batch = 256;
constexpr std::uint64_t bytes_per_batch = std::uint64_t{64} << 20U;

std::size_t files_per_batch() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return most_files_per_batch;
    }
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 1, most_files_per_batch);
}

file_identity identity_of(const struct stat& info) {
    return {.device = static_cast<std::uint64_t>(info.st_dev),
            .inode = static_cast<std::uint64_t>(info.st_ino),
            .size = static_cast<std::uint64_t>(info.st_size),
            .modified_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec),
            .modified_nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

std::string reason_of(int error) { return std::strerror(error); }

// The file `name` stands for: itself, or a symbolic link's final target,
// whose place the new file takes so that the link stays a link. A link to a
// folder on the way is no matter: the new file is made beside the old one,
// through the same folders.
std::variant<std::string, int> file_named(const char* name) {
    struct stat info {};
    if (::lstat(name, &info) != 0) {
        return errno;
    }
    if (!S_ISLNK(info.st_mode)) {
        return std::string(name);
    }
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(name, nullptr), &std::free);
    if (!target) {
        return errno;
    }
    return std::string(target.get());
}

// Files are read this many bytes at a time.
constexpr std::size_t read_block = std::size_t{256} << 10U;

}  // namespace

std::variant<file_to_edit, std::string> open_file_to_edit(const char* name) {
    auto path = file_named(name);
    if (const int* error = std::get_if<int>(&path)) {
        return reason_of(*error);
    }
    file_to_edit file;
    file.path = std::move(std::get<std::string>(path));
    // Opened without waiting, so that a FIFO named in the edits is refused
    // rather than waited on for a writer; a regular file is then read as
    // any is (the source clears O_NONBLOCK if a read ever says it matters).
    file.descriptor = owned_descriptor(::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.descriptor.is_open()) {
        return reason_of(errno);
    }
    struct stat info {};
    if (::fstat(file.descriptor.get(), &info) != 0) {
        return reason_of(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::string("not a regular file");
    }
    file.identity = identity_of(info);
    file.mode = info.st_mode;
    file.owner = info.st_uid;
    file.group = info.st_gid;
    return file;
}

int read_chunks(const file_to_edit& file, const std::function<bool(std::string_view)>& take) {
    descriptor_source source(file.descriptor.get(), file_status{.is_regular = true, .size = file.identity.size});
    // A byte more than a small file holds: one read takes it all.
    const std::size_t size = file.identity.size < read_block ? static_cast<std::size_t>(file.identity.size) + 1
                                                             : read_block;
    const auto buffer = make_byte_buffer(size);
    for (;;) {
        const read_result got = source.read_some(std::span(buffer.get(), size));
        if (got.error != 0) {
            return got.error;
        }
        if (got.count == 0 || !take(std::string_view(buffer.get(), got.count))) {
            return 0;
        }
    }
}

// A file made beside the one it will replace, removed again unless it took
// that file's place.
class temporary_file {
public:
    explicit temporary_file(const std::string& beside) {
        const std::size_t slash = beside.rfind('/');
        const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
        path_ = beside.substr(0, name_start) + "." + beside.substr(name_start) + ".ccomments-XXXXXX";
        descriptor_ = owned_descriptor(::mkstemp(path_.data()));
        created_ = descriptor_.is_open();
        error_ = created_ ? 0 : errno;
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    ~temporary_file() {
        if (created_ && !renamed_) {
            ::unlink(path_.c_str());
        }
    }

    [[nodiscard]] int descriptor() const { return descriptor_.get(); }
    [[nodiscard]] int error() const { return error_; }

    // Closes the file; the errno value of a failure, which may concern bytes
    // written before.
    int close() { return descriptor_.close_checked(); }

    int rename_to(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) {
            return errno;
        }
        renamed_ = true;
        return 0;
    }

private:
    std::string path_;
    owned_descriptor descriptor_;
    int error_ = 0;
    bool created_ = false;
    bool renamed_ = false;
};

struct replacement_batch::pending {
    std::string name;  // as the edits name the file
    std::string path;
    file_identity identity;
    std::unique_ptr<temporary_file> temporary;
    int error = 0;  // of flushing the new file to the disk
};

namespace {

// A new file's bytes on their way: counted, and the first failure kept,
// after which nothing more is written.
class new_file_sink final : public byte_sink {
public:
    explicit new_file_sink(int descriptor) : sink_(descriptor) {}

    int write_all(std::span<const char> bytes) override {
        if (error_ == 0) {
            error_ = sink_.write_all(bytes);
            written_ += bytes.size();
        }
        return error_;
    }

    [[nodiscard]] int error() const { return error_; }
    [[nodiscard]] std::uint64_t written() const { return written_; }

private:
    descriptor_sink sink_;
    int error_ = 0;
    std::uint64_t written_ = 0;
};

// Writes `contents` to `temporary` with the mode and owner of `file`; the
// reason when that fails. `written` counts the bytes.
std::optional<std::string> fill(temporary_file& temporary, const file_to_edit& file, const new_contents& contents,
                                std::uint64_t& written) {
    new_file_sink sink(temporary.descriptor());
    std::optional<std::string> refusal = contents(sink);
    written = sink.written();
    if (sink.error() != 0) {
        return "cannot write the new file: " + reason_of(sink.error());
    }
    if (refusal) {
        return refusal;
    }
    // Another user's file keeps its owner only where this user may give it;
    // otherwise it becomes this user's, as an editor's save does.
    static_cast<void>(::fchown(temporary.descriptor(), file.owner, file.group));
    if (::fchmod(temporary.descriptor(), file.mode & 07777U) != 0) {
        return "cannot set the new file's mode: " + reason_of(errno);
    }
    return std::nullopt;
}

#ifdef __linux__
// Writes every new file of the batch to the disk: one syncfs for each file
// system they are on, in place of a journal commit per file. syncfs reports
// a failure to write back data of that file system since its descriptor was
// opened (Linux 5.8 and later), and each descriptor here was opened before
// its file was written; fdatasync on each file then has nothing left to
// write, and reports a failure that concerns that file on any Linux.
template <typename pending>
void flush_to_disk(std::vector<pending>& files) {
    std::map<std::uint64_t, int> error_of_device;
    for (const pending& file : files) {
        if (!error_of_device.contains(file.identity.device)) {
            const int descriptor = file.temporary->descriptor();
            error_of_device[file.identity.device] = ::syncfs(descriptor) != 0 ? errno : 0;
        }
    }
    for (pending& file : files) {
        file.error = error_of_device[file.identity.device];
        if (file.error == 0 && ::fdatasync(file.temporary->descriptor()) != 0) {
            file.error = errno;
        }
    }
}
#else
template <typename pending>
void flush_to_disk(std::vector<pending>& files) {
    for (pending& file : files) {
        file.error = ::fsync(file.temporary->descriptor()) != 0 ? errno : 0;
    }
}
#endif

}  // namespace

replacement_batch::replacement_batch() : files_per_batch_(files_per_batch()) {}

replacement_batch::~replacement_batch() = default;

std::optional<std::string> replacement_batch::add(const std::string& name, const file_to_edit& file,
                                                  const new_contents& contents) {
    auto temporary = std::make_unique<temporary_file>(file.path);
    if (temporary->error() != 0) {
        discarded_bytes nowhere;
        if (auto refusal = contents(nowhere)) {
            return refusal;
        }
        return "cannot make a file beside it: " + reason_of(temporary->error());
    }
    std::uint64_t written = 0;
    if (auto fault = fill(*temporary, file, contents, written)) {
        return fault;
    }
    pending_.push_back({.name = name, .path = file.path, .identity = file.identity, .temporary = std::move(temporary)});
    pending_bytes_ += written;
    return std::nullopt;
}

bool replacement_batch::full() const {
    return pending_.size() >= files_per_batch_ || pending_bytes_ >= bytes_per_batch;
}

std::vector<replacement_fault> replacement_batch::finish() {
    flush_to_disk(pending_);
    std::vector<replacement_fault> faults;
    for (pending& file : pending_) {
        const int closed = file.temporary->close();
        const int error = file.error != 0 ? file.error : closed;
        if (error != 0) {
            faults.push_back({.name = file.name, .reason = "cannot write the new file: " + reason_of(error)});
            continue;
        }
        struct stat now {};
        if (::stat(file.path.c_str(), &now) != 0 || identity_of(now) != file.identity) {
            faults.push_back({.name = file.name, .reason = "the file changed while it was being edited; left as it is"});
            continue;
        }
        if (const int renamed = file.temporary->rename_to(file.path); renamed != 0) {
            faults.push_back({.name = file.name, .reason = "cannot put the new file in its place: " + reason_of(renamed)});
        }
    }
    pending_.clear();
    pending_bytes_ = 0;
    return faults;
}

}  // namespace ccomments
