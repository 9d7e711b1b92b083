// The standard streams as raw descriptors (os_io.hpp): the system calls of
// each platform, and the messages that name their failures.

#include "os_io.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>
#include <winerror.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <sys/stat.h>

namespace ccomments {

namespace {

#ifdef _WIN32
// _read takes an unsigned count and returns an int, WriteFile a 32-bit count:
// one transfer stays well within both.
constexpr unsigned max_transfer = 1U << 30U;

unsigned transfer_size(std::size_t count) { return static_cast<unsigned>(count < max_transfer ? count : max_transfer); }

long long os_read(int descriptor, char* buffer, std::size_t count) {
    SetLastError(ERROR_SUCCESS);
    const int got = _read(descriptor, buffer, transfer_size(count));
    // A standard input closed before the program started is, under Wine, a
    // handle that cannot be read ("incorrect function"), which the C library
    // calls an invalid argument: say bad file descriptor, as on Linux.
    if (got < 0 && GetLastError() == ERROR_INVALID_FUNCTION) {
        errno = EBADF;
    }
    return got;
}

// The errno value whose message names the reason a write failed with. The C
// library keeps its own mapping to itself.
int errno_of_write_failure(DWORD error) {
    switch (error) {
    case ERROR_BROKEN_PIPE:         // the reader has closed its end
    case ERROR_NO_DATA:             // the pipe is being closed
    case ERROR_PIPE_NOT_CONNECTED:  // no process is on the other end
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:  // a handle not open for writing
        return EBADF;
    default:
        return EIO;
    }
}

// Writes with WriteFile itself, not the C library's _write: when the reader
// of a pipe leaves mid-run, WriteFile writes part of a buffer and succeeds,
// and Wine's _write calls that a failure with no error, which it reports as
// an invalid argument. Here a short write counts what it wrote, and the
// failing write that follows gives its own reason, from GetLastError() at
// once. The C library's text mode is skipped too, which the program does not
// use: it writes its own line ends.
long long os_write(int descriptor, const char* bytes, std::size_t count) {
    const intptr_t os_handle = _get_osfhandle(descriptor);
    if (os_handle == -1) {
        errno = EBADF;
        return -1;
    }
    DWORD written = 0;
    if (WriteFile(reinterpret_cast<HANDLE>(os_handle), bytes, transfer_size(count), &written, nullptr) == 0) {
        errno = errno_of_write_failure(GetLastError());
        return -1;
    }
    return written;
}

int os_close(int descriptor) { return _close(descriptor); }

// Windows descriptors have no O_NONBLOCK.
bool clear_nonblocking(int /*descriptor*/) { return false; }
#else
long long os_read(int descriptor, char* buffer, std::size_t count) { return ::read(descriptor, buffer, count); }

long long os_write(int descriptor, const char* bytes, std::size_t count) {
    return ::write(descriptor, bytes, count);
}

int os_close(int descriptor) { return ::close(descriptor); }

// F_SETFL sets only the flags a descriptor may change, O_NONBLOCK the one
// among those a source is opened with: 0 clears it, with no F_GETFL.
bool clear_nonblocking(int descriptor) { return fcntl(descriptor, F_SETFL, 0) == 0; }
#endif

constexpr int standard_error = 2;

}  // namespace

read_result descriptor_source::read_some(std::span<char> buffer) {
    if (ended_) {
        return {};
    }
    for (;;) {
        const long long count = os_read(descriptor_, buffer.data(), buffer.size());
        if (count >= 0) {
            const auto taken = static_cast<std::size_t>(count);
            read_ += taken;
            ended_ = size_ && taken < buffer.size() && read_ >= *size_;
            return {taken, 0};
        }
        if (errno != EINTR && !(size_ && errno == EAGAIN && clear_nonblocking(descriptor_))) {
            return {0, errno};
        }
    }
}

int descriptor_sink::write_all(std::span<const char> bytes) {
    written_ = true;
    while (!bytes.empty()) {
        const long long count = os_write(descriptor_, bytes.data(), bytes.size());
        if (count > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
        } else if (count == 0) {
            return ENOSPC;  // no progress and no reason: treat as full
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int descriptor_sink::close() {
    const int result = os_close(descriptor_);
    descriptor_ = -1;
    if (result == 0) {
        return 0;
    }
    // A standard output that was closed before the program started is no
    // failure when nothing was ever written to it.
    if (errno == EBADF && !written_) {
        return 0;
    }
    return errno;
}

void use_binary_standard_streams() {
#ifdef _WIN32
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
#endif
}

file_status status_of(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        return {.error = errno};
    }
    return {.is_directory = S_ISDIR(info.st_mode),
            .is_regular = S_ISREG(info.st_mode),
            .device = static_cast<std::uint64_t>(info.st_dev),
            .inode = static_cast<std::uint64_t>(info.st_ino),
            .size = static_cast<std::uint64_t>(info.st_size)};
}

bool is_output_file(const file_status& input_status, const file_status& output_status) {
    return output_status.is_regular && output_status.error == 0 && input_status.error == 0 &&
           output_status.inode != 0 && input_status.inode == output_status.inode &&
           input_status.device == output_status.device;
}

bool is_standard_output(int input, const file_status& input_status, const file_status& output_status) {
    if (!is_output_file(input_status, output_status)) {
        return false;
    }
#ifdef _WIN32
    const long long position = _lseeki64(input, 0, SEEK_CUR);
#else
    const long long position = ::lseek(input, 0, SEEK_CUR);
#endif
    return position >= 0 && static_cast<std::uint64_t>(position) < input_status.size;
}

int open_for_reading(const char* name) {
#ifdef _WIN32
    // Names are UTF-8 within the program; Windows takes them in UTF-16.
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (size == 0) {
        errno = ENOENT;  // not UTF-8: no file can have that name
        return -1;
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide.data(), size);
    const int descriptor = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
    // Windows opens no folder for reading, and calls it access denied: say
    // what it is, as POSIX systems do when a folder is read.
    if (descriptor < 0 && errno == EACCES) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
        }
    }
    return descriptor;
#else
    return ::open(name, O_RDONLY | O_CLOEXEC);
#endif
}

void close_descriptor(int descriptor) { os_close(descriptor); }

int owned_descriptor::close_checked() {
    return os_close(std::exchange(descriptor_, -1)) != 0 ? errno : 0;
}

void write_to_standard_error(std::string_view text) {
    // With the platform's line ends, as standard output has them: the
    // descriptors pass bytes unchanged.
    descriptor_sink sink(standard_error);
    text_output output(sink, native_text_mode);
    try {
        output.write(text.data(), text.size());
        output.flush();
    } catch (const write_error&) {
        // Nowhere is left to say that a message could not be written.
    }
}

void report_error(const char* what, int error) {
    std::string message = "ccomments: ";
    message += what;
    message += ": ";
    message += std::strerror(error);
    message += '\n';
    write_to_standard_error(message);
}

std::optional<std::uint64_t> open_files_allowed() {
#ifdef _WIN32
    return std::nullopt;
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
#endif
}

}  // namespace ccomments
