#include "os_io.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>
#include <winerror.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#include <sys/stat.h>

namespace ccomments {

namespace {

#ifdef _WIN32
// _read and _write take an unsigned count and return an int: one transfer
// stays well within both.
constexpr unsigned max_transfer = 1U << 30U;

unsigned transfer_size(std::size_t count) { return static_cast<unsigned>(count < max_transfer ? count : max_transfer); }

long long os_read(int descriptor, char* buffer, std::size_t count) {
    return _read(descriptor, buffer, transfer_size(count));
}

long long os_write(int descriptor, const char* bytes, std::size_t count) {
    const int written = _write(descriptor, bytes, transfer_size(count));
    // A pipe whose reader has gone fails with "the pipe is being closed" (or,
    // under Wine, "no process is on the other end"), which the C library
    // reports as an invalid argument: say broken pipe.
    if (written < 0 && (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_PIPE_NOT_CONNECTED)) {
        errno = EPIPE;
    }
    return written;
}

int os_close(int descriptor) { return _close(descriptor); }
#else
long long os_read(int descriptor, char* buffer, std::size_t count) { return ::read(descriptor, buffer, count); }

long long os_write(int descriptor, const char* bytes, std::size_t count) {
    return ::write(descriptor, bytes, count);
}

int os_close(int descriptor) { return ::close(descriptor); }
#endif

constexpr int standard_error = 2;

}  // namespace

read_result descriptor_source::read_some(std::span<char> buffer) {
    for (;;) {
        const long long count = os_read(descriptor_, buffer.data(), buffer.size());
        if (count >= 0) {
            return {static_cast<std::size_t>(count), 0};
        }
        if (errno != EINTR) {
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

bool is_standard_output(int input, const file_status& input_status, const file_status& output_status) {
    if (!output_status.is_regular || output_status.error != 0 || input_status.error != 0 ||
        output_status.inode == 0 || input_status.inode != output_status.inode ||
        input_status.device != output_status.device) {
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
    return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
#else
    return ::open(name, O_RDONLY | O_CLOEXEC);
#endif
}

void close_descriptor(int descriptor) { os_close(descriptor); }

void write_to_standard_error(std::string_view text) { descriptor_sink(standard_error).write_all(text); }

void report_error(const char* what, int error) {
    std::string message = "ccomments: ";
    message += what;
    message += ": ";
    message += std::strerror(error);
    message += '\n';
    write_to_standard_error(message);
}

}  // namespace ccomments
