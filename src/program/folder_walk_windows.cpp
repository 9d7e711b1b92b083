// The -r walk over one tree on Windows (see folder_walk_windows.hpp).
//
// Each folder is listed with FindFirstFileExW (basic information, large
// fetches) and its entries sorted by their names in UTF-8, as the POSIX walk
// sorts its bytes. The walk opens everything by its full path with "\\?\"
// before it, built once from the root's full path: no MAX_PATH limit, only
// the system's own of 32,767 UTF-16 units per path; and a stack of folders,
// not recursion, so that depth costs memory alone.
//
// Links: a reparse point that names another file (a symbolic link, a
// junction; IsReparseTagNameSurrogate of its tag) is neither followed nor
// read, as the POSIX walk leaves symbolic links. A file is opened with
// FILE_FLAG_OPEN_REPARSE_POINT and looked at once open, so that a link put
// in its place after the listing is left too. Other reparse points
// (deduplicated files, cloud placeholders) are ordinary files and folders
// to the user, and are read through.
//
// A name that is not valid UTF-16 (a lone surrogate) is written with U+FFFD
// in its place, and still opened by its own name.

#include "folder_walk_windows.hpp"

#include <ccomments/file_names.hpp>

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <utility>


namespace ccomments {

namespace {

// The errno value whose message says why a listing or an open failed.
int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return EIO;
    }
}

std::string utf8_of(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow.data(), size, nullptr, nullptr);
    narrow.pop_back();  // the NUL
    return narrow;
}

// Empty when `narrow` is not UTF-8.
std::wstring wide_of(const std::string& narrow) {
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, narrow.c_str(), -1, nullptr, 0);
    if (size <= 1) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, narrow.c_str(), -1, wide.data(), size);
    wide.pop_back();
    return wide;
}

// The full path of `name`, in the form that lifts the MAX_PATH limit:
// "\\?\C:\...", or "\\?\UNC\server\share\..." for a share. Empty on failure.
std::wstring extended_full_path(const std::wstring& name) {
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return {};
    }
    full.resize(length);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
        return full;
    }
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

void append_wide(std::wstring& path, const std::wstring& name) {
    if (!path.ends_with(L'\\')) {
        path += L'\\';
    }
    path += name;
}

// `name` added to the written path: no separator after one the root's name
// ends with, nor after a drive alone ("C:a.c" is in C:'s current folder,
// "C:\a.c" is not), nor at the start of the unnamed current folder.
void append_name(std::string& path, std::string_view name, char separator) {
    if (!path.empty() && !path.ends_with('/') && !path.ends_with('\\') && !path.ends_with(':')) {
        path += separator;
    }
    path += name;
}

}  // namespace

folder_walk::folder_walk(int root, std::string root_name, const file_selection& selection, git_ignored* ignores)
    : selection_(selection),
      ignores_(ignores),
      path_(std::move(root_name)),
      // Paths written as the root is named: a root written with "/" alone,
      // as in a POSIX shell or by a script, gets "/" between names too;
      // otherwise "\", as Windows itself writes paths.
      separator_(path_.find('/') != std::string::npos && path_.find('\\') == std::string::npos ? '/' : '\\') {
    if (root >= 0) {
        close_descriptor(root);
    }
    const std::wstring wide_root = path_.empty() ? std::wstring(L".") : wide_of(path_);
    wide_path_ = wide_root.empty() ? std::wstring() : extended_full_path(wide_root);
    if (wide_path_.empty()) {
        pending_error_ = ENOENT;
        return;
    }
    pending_error_ = enter({.wide_length = wide_path_.size(), .path_length = path_.size()});
}

std::optional<folder_walk::found> folder_walk::next() {
    if (pending_error_ != 0) {
        return found{.error = std::exchange(pending_error_, 0)};
    }
    if (!complaints_.empty()) {
        return next_complaint();
    }
    while (!folders_.empty()) {
        folder& top = folders_.back();
        if (top.next == top.entries.size()) {
            leave();
            continue;
        }
        const entry taken = std::move(top.entries[top.next++]);
        wide_path_.resize(top.wide_length);
        append_wide(wide_path_, taken.wide_name);
        path_.resize(top.path_length);
        append_name(path_, taken.name, separator_);
        if (taken.is_folder) {
            if (const int error = enter({.wide_length = wide_path_.size(), .path_length = path_.size()});
                error != 0) {
                return found{.error = error};
            }
            if (!complaints_.empty()) {
                return next_complaint();  // at the folder's path
            }
            continue;
        }
        bool skipped = false;
        found result = open_file(taken, skipped);
        if (!skipped) {
            return result;
        }
    }
    return std::nullopt;
}

folder_walk::found folder_walk::next_complaint() {
    complaint_ = std::move(complaints_.front());
    complaints_.erase(complaints_.begin());
    return found{.complaint = complaint_.c_str()};
}

// Takes the folder at wide_path_ and path_ as the walk's deepest, and lists
// it; returns 0, or why it could not be, and then it is left. The root may
// lie anywhere in a work tree; below it, git is asked again only where a
// repository starts.
int folder_walk::enter(folder entered) {
    if (const int error = list(entered); error != 0) {
        return error;
    }
    folders_.push_back(std::move(entered));
    const std::size_t index = folders_.size() - 1;
    if (ignores_ != nullptr && (index == 0 || folders_[index].repository)) {
        if (auto paths = ignores_->under(wide_path_, complaints_)) {
            scopes_.push_back({.folder = index, .paths = std::move(*paths)});
        }
    }
    if (!scopes_.empty()) {
        leave_ignored(folders_[index]);
    }
    return 0;
}

// Drops from the entries of `listed`, the folder at path_, those git
// ignores, by their paths from the folder git was asked in, with "/"
// between names as git writes them.
void folder_walk::leave_ignored(folder& listed) {
    const ignore_scope& scope = scopes_.back();
    std::string relative = path_.substr(folders_[scope.folder].path_length);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative.starts_with('/')) {
        relative.erase(0, 1);
    }
    scope.paths.drop_from(listed.entries, std::move(relative));
}

void folder_walk::leave() {
    if (!scopes_.empty() && scopes_.back().folder == folders_.size() - 1) {
        scopes_.pop_back();
    }
    folders_.pop_back();
}

// The visible entries of the folder at wide_path_ that the walk may take,
// sorted by their names' bytes in UTF-8. Hidden entries ("." and ".." among
// them), links, devices and what the selection leaves are left out. Returns
// 0, or why the listing failed; what was listed before a failure is kept.
int folder_walk::list(folder& listed) {
    WIN32_FIND_DATAW data{};
    const std::wstring pattern = wide_path_ + (wide_path_.ends_with(L'\\') ? L"*" : L"\\*");
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // The root of a drive has no "." or "..": an empty one has nothing.
        return error == ERROR_FILE_NOT_FOUND ? 0 : errno_of(error);
    }
    int error = 0;
    for (bool more = true; more; more = FindNextFileW(search, &data) != 0) {
        if (data.cFileName[0] == L'.') {
            listed.repository |= std::wcscmp(data.cFileName, L".git") == 0;
            continue;
        }
        const DWORD attributes = data.dwFileAttributes;
        // With FILE_ATTRIBUTE_REPARSE_POINT, dwReserved0 holds the tag.
        const bool reparse_point = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if ((reparse_point && IsReparseTagNameSurrogate(data.dwReserved0)) ||
            (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
            continue;
        }
        entry found{.wide_name = data.cFileName,
                    .name = utf8_of(data.cFileName),
                    .is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                    .is_other_reparse_point = reparse_point,
                    .verdict = file_selection::verdict::take};
        if (found.is_folder) {
            if (!selection_.walks_folder(found.name.c_str())) {
                continue;
            }
        } else {
            found.verdict = selection_.walked_file(found.name.c_str());
            if (found.verdict == file_selection::verdict::leave) {
                continue;
            }
        }
        listed.entries.push_back(std::move(found));
    }
    if (const DWORD last = GetLastError(); last != ERROR_NO_MORE_FILES) {
        error = errno_of(last);
    }
    FindClose(search);
    std::sort(listed.entries.begin(), listed.entries.end(),
              [](const entry& left, const entry& right) { return left.name < right.name; });
    return error;
}

// Opens the file `taken`, at wide_path_, if it is still a file and no link
// and, when the verdict says so, its first line declares C or C++; sets
// `skipped` when it is not.
folder_walk::found folder_walk::open_file(const entry& taken, bool& skipped) {
    const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | (taken.is_other_reparse_point ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE file = CreateFileW(wide_path_.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {.error = errno_of(GetLastError())};
    }
    const auto fail = [&](int error) {
        CloseHandle(file);
        return found{.error = error};
    };
    const auto skip = [&] {
        CloseHandle(file);
        skipped = true;
        return found{};
    };
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information) == 0) {
        return fail(errno_of(GetLastError()));
    }
    const DWORD attributes = information.dwFileAttributes;
    // A folder, or a link, in its place since the listing.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !taken.is_other_reparse_point) ||
        GetFileType(file) != FILE_TYPE_DISK) {
        return skip();
    }
    if (taken.verdict == file_selection::verdict::read_first_line) {
        std::array<char, first_line_limit> start{};
        DWORD count = 0;
        if (ReadFile(file, start.data(), static_cast<DWORD>(start.size()), &count, nullptr) == 0) {
            return fail(errno_of(GetLastError()));
        }
        if (!declares_c_or_cpp(std::string_view(start.data(), count))) {
            return skip();
        }
        // Back to the start, where the reader begins.
        if (SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0) {
            return fail(errno_of(GetLastError()));
        }
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        return fail(EMFILE);
    }
    // No inode: as status_of has it on Windows.
    return {.descriptor = descriptor,
            .status = {.is_regular = true,
                       .size = (std::uint64_t{information.nFileSizeHigh} << 32U) | information.nFileSizeLow}};
}

}  // namespace ccomments
