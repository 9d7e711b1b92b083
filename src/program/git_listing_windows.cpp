// Running git's list of ignored paths on Windows (see git_listing.hpp):
// CreateProcessW, with the folder as git's working folder, git's standard
// error read on a thread of its own while its output is read here.
//
// git.exe is looked for in the folders of PATH that are full paths, and
// started by its full path: not by CreateProcessW's own search, which looks
// in the current folder first, where a tree being walked could have put a
// git.exe of its own.

#include "git_listing.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwchar>
#include <thread>
#include <vector>

namespace ccomments {

namespace {

// Whether `path` names a place from a drive's or a share's root, not from a
// current folder.
bool is_full_path(const std::wstring& path) {
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) || path.starts_with(L"\\\\");
}

// The full path of git.exe in the first folder of PATH that has one, or
// empty.
std::wstring find_git() {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring folders(size, L'\0');
    folders.resize(GetEnvironmentVariableW(L"PATH", folders.data(), size));
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(L';', start), folders.size());
        std::wstring folder = folders.substr(start, end - start);
        start = end + 1;
        std::erase(folder, L'"');
        if (!is_full_path(folder)) {
            continue;
        }
        if (!folder.ends_with(L'\\') && !folder.ends_with(L'/')) {
            folder += L'\\';
        }
        const std::wstring candidate = folder + L"git.exe";
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return candidate;
        }
    }
    return {};
}

void append_argument(std::wstring& line, const char* argument) {
    line += L' ';
    for (; *argument != '\0'; ++argument) {
        line += static_cast<wchar_t>(*argument);  // ASCII, none to quote
    }
}

std::wstring command_line_of(const std::wstring& git, ignored_folders form) {
    std::wstring line = L"\"" + git + L"\"";
    for (const char* argument : git_listing_arguments) {
        append_argument(line, argument);
    }
    if (form == ignored_folders::collapsed) {
        append_argument(line, git_collapsing_argument);
    }
    return line;
}

// This process's environment with LC_ALL=C in place of any LC_ALL, sorted
// by name regardless of case, as CreateProcessW expects; each entry ended by
// a NUL, and the block by another.
std::wstring environment_with_c_locale() {
    std::vector<std::wstring> entries;
    if (wchar_t* const block = GetEnvironmentStringsW(); block != nullptr) {
        for (const wchar_t* each = block; *each != L'\0'; each += std::wcslen(each) + 1) {
            if (_wcsnicmp(each, L"LC_ALL=", 7) != 0) {
                entries.emplace_back(each);
            }
        }
        FreeEnvironmentStringsW(block);
    }
    entries.emplace_back(L"LC_ALL=C");
    std::sort(entries.begin(), entries.end(), [](const std::wstring& left, const std::wstring& right) {
        return _wcsicmp(left.c_str(), right.c_str()) < 0;
    });
    std::wstring joined;
    for (const std::wstring& entry : entries) {
        joined += entry;
        joined += L'\0';
    }
    joined += L'\0';
    return joined;
}

// A folder's path without the "\\?\" that lifts the length limit, which a
// process's working folder cannot have.
std::wstring plain_path(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) {
        return L"\\\\" + path.substr(8);
    }
    if (path.starts_with(L"\\\\?\\")) {
        return path.substr(4);
    }
    return path;
}

void read_all(HANDLE pipe, std::string& target) {
    std::array<char, 65536> buffer{};
    DWORD count = 0;
    while (ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) != 0 && count != 0) {
        target.append(buffer.data(), count);
    }
}

// A pipe whose write end the child inherits and whose read end it does not.
struct child_pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;

    bool open() {
        SECURITY_ATTRIBUTES inherited{
            .nLength = sizeof inherited, .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
        return CreatePipe(&read, &write, &inherited, 0) != 0 && SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0) != 0;
    }
    void close_write() {
        if (write != nullptr) {
            CloseHandle(write);
            write = nullptr;
        }
    }
    ~child_pipe() {
        close_write();
        if (read != nullptr) {
            CloseHandle(read);
        }
    }
};

}  // namespace

git_run run_git_listing(const git_folder& folder, ignored_folders form) {
    git_run run;
    const std::wstring git = find_git();
    if (git.empty()) {
        run.spawn_error = ENOENT;
        return run;
    }
    child_pipe out;
    child_pipe err;
    SECURITY_ATTRIBUTES inherited{.nLength = sizeof inherited, .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
    HANDLE nothing =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    if (!out.open() || !err.open() || nothing == INVALID_HANDLE_VALUE) {
        if (nothing != INVALID_HANDLE_VALUE) {
            CloseHandle(nothing);
        }
        run.spawn_error = EMFILE;
        return run;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    std::wstring command_line = command_line_of(git, form);
    std::wstring environment = environment_with_c_locale();
    const std::wstring working_folder = plain_path(folder);
    PROCESS_INFORMATION child{};
    const bool started =
        CreateProcessW(git.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       environment.data(), working_folder.c_str(), &startup, &child) != 0;
    const DWORD start_error = GetLastError();
    CloseHandle(nothing);
    out.close_write();
    err.close_write();
    if (!started) {
        run.spawn_error = start_error == ERROR_FILE_NOT_FOUND || start_error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return run;
    }
    CloseHandle(child.hThread);
    std::thread error_reader([&] { read_all(err.read, run.err); });
    read_all(out.read, run.out);
    error_reader.join();
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    run.status = GetExitCodeProcess(child.hProcess, &status) != 0 ? static_cast<int>(status) : -1;
    CloseHandle(child.hProcess);
    return run;
}

bool looks_like_work_tree(const git_folder& folder) {
    // The walk's paths start with "\\?\C:" or "\\?\UNC\server\share": above
    // that there is nothing to look in.
    std::size_t root_length = 6;
    if (folder.starts_with(L"\\\\?\\UNC\\")) {
        const std::size_t server_end = folder.find(L'\\', 8);
        root_length = server_end == std::wstring::npos ? folder.size()
                                                       : std::min(folder.find(L'\\', server_end + 1), folder.size());
    }
    std::wstring current = folder;
    while (current.size() > root_length && current.ends_with(L'\\')) {
        current.pop_back();
    }
    for (;;) {
        if (GetFileAttributesW((current + L"\\.git").c_str()) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        const std::size_t cut = current.rfind(L'\\');
        if (cut == std::wstring::npos || cut < root_length) {
            return false;
        }
        current.resize(cut);
    }
}

}  // namespace ccomments
