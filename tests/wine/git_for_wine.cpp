// A git.exe for testing the Windows program's use of git under Wine, where
// no Windows git is installed: it runs the machine's own git through Wine's
// ability to start Unix programs, with the same arguments and in the same
// folder, and passes on its output, its messages and its exit status.
// Wine connects no pipe to a Unix program's output, gives back no exit
// status and does not wait for its end, so git writes them to files, the
// status last (by a rename, whole), which this program waits for and then
// copies.
//
// Built by .ci/windows with the MinGW-w64 compiler; only for the tests.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string contents_of(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_all(HANDLE handle, const std::string& bytes) {
    DWORD written = 0;
    for (std::size_t done = 0; done < bytes.size(); done += written) {
        if (WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) == 0) {
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments the program under test gives git have no spaces, quotes
    // or wildcards: they cross both command lines as they are.
    const std::string base = "/tmp/ccomments-wine-git-" + std::to_string(GetCurrentProcessId());
    std::string command = "Z:\\bin\\sh -c \"git \\\"$@\\\" >$0.out 2>$0.err; echo $? >$0.part; mv $0.part $0.status\" " + base;
    for (int index = 1; index < argc; ++index) {
        command += ' ';
        command += argv[index];
    }
    std::wstring wide(command.begin(), command.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child) == 0) {
        std::fprintf(stderr, "git_for_wine: cannot start sh (%lu)\n", GetLastError());
        return 127;
    }
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    const std::string windows_base = "Z:" + base;
    for (int waited = 0; GetFileAttributesA((windows_base + ".status").c_str()) == INVALID_FILE_ATTRIBUTES; ++waited) {
        if (waited == 60000) {
            std::fprintf(stderr, "git_for_wine: git did not end within a minute\n");
            return 127;
        }
        Sleep(1);
    }
    write_all(GetStdHandle(STD_OUTPUT_HANDLE), contents_of(windows_base + ".out"));
    write_all(GetStdHandle(STD_ERROR_HANDLE), contents_of(windows_base + ".err"));
    const std::string status = contents_of(windows_base + ".status");
    for (const char* suffix : {".out", ".err", ".status"}) {
        std::remove((windows_base + suffix).c_str());
    }
    return status.empty() ? 127 : std::stoi(status);
}
