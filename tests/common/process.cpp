/*
 * Starts the program under test in one of two ways and collects what it does. A shell script runs
 * to its end with its three standard streams on temporary files, while a live process stays
 * attached to two pipes that the test writes and reads in steps. Both take the command from the
 * same environment lookup and turn a failed system call during setup into an exception. A live
 * process is reaped once: waiting clears its process id, which tells the destructor that there is
 * nothing left to kill.
 */
#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>


namespace ccomments::testing {
namespace {

// The file a test process reads or writes, removed when the test is done.
class temporary_file {
public:
    // mkstemp replaces the X's in place, so the name must be a writable array, and it creates the
    // file. The descriptor is closed at once because parent and child both open the file by its
    // path.
    temporary_file() {
        char name[] = "/tmp/ccomments-test-XXXXXX";
        const int descriptor = mkstemp(name);
        if (descriptor < 0) {
            throw std::runtime_error("mkstemp failed");
        }
        close(descriptor);
        path_ = name;
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    ~temporary_file() { static_cast<void>(std::remove(path_.c_str())); }

    [[nodiscard]] const std::string& path() const { return path_; }

    // The stream is a temporary, so it is flushed and closed when the statement ends, before a
    // child can open the file.
    void write(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }

    [[nodiscard]] std::string read() const {
        std::ifstream file(path_, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

private:
    std::string path_;
};

// Fits both conventions used here: pipe and fcntl return -1 on failure, the posix_spawn family
// returns an error number.
void check(int result, const char* what) {
    if (result != 0) {
        throw std::runtime_error(what);
    }
}

// Opens a pipe whose ends are clear of the standard descriptors: the tests may
// run without standard input, and an end at 0 would be closed in the child
// right after becoming its standard input.
void open_pipe(int (&ends)[2]) {
    check(pipe(ends), "pipe");
    for (int& end : ends) {
        if (end <= 2) {
            // F_DUPFD takes the lowest free descriptor from 3 up. With standard input closed, pipe
            // may give 0 and 3; the 0 then moves to 4.
            const int moved = fcntl(end, F_DUPFD, 3);
            close(end);
            if (moved < 0) {
                throw std::runtime_error("pipe");
            }
            end = moved;
        }
    }
}

// The program built beside the tests, unless CCOMMENTS_TEST_PROGRAM names
// another command that runs one: the Windows build under Wine.
std::string program_under_test() {
    const char* const other = std::getenv("CCOMMENTS_TEST_PROGRAM");
    return other != nullptr && *other != '\0' ? other : CCOMMENTS_PROGRAM;
}

}  // namespace

// An unset or empty variable means the native mode; any word but the two known ones throws, so a
// misspelling cannot pass unnoticed.
text_mode program_text_mode() {
    const char* const mode = std::getenv("CCOMMENTS_TEST_TEXT_MODE");
    if (mode == nullptr || *mode == '\0') {
        return native_text_mode;
    }
    if (std::string_view(mode) == "windows") {
        return text_mode::windows;
    }
    if (std::string_view(mode) == "posix") {
        return text_mode::posix;
    }
    throw std::invalid_argument("CCOMMENTS_TEST_TEXT_MODE is neither windows nor posix");
}

process_result run_shell(const std::string& script, const std::string& input, std::chrono::milliseconds limit) {
    // Files rather than pipes: the child can't block on a full pipe, so the loop below only has to
    // watch for its end.
    temporary_file in;
    temporary_file out;
    temporary_file err;
    in.write(input);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    check(posix_spawn_file_actions_init(&actions), "file actions");
    check(posix_spawn_file_actions_addopen(&actions, 0, in.path().c_str(), O_RDONLY, 0), "stdin");
    check(posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(), O_WRONLY | O_TRUNC, 0), "stdout");
    check(posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0), "stderr");
    check(posix_spawnattr_init(&attributes), "attributes");
    // With no group set in the attributes, the child leads a new group whose id is its own pid,
    // which is what the kill of -pid below relies on.
    check(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP), "process group");
    const std::string program = program_under_test();
    // The word after the script becomes $0, so the program lands in $1.
    const char* const argv[] = {"sh", "-c", script.c_str(), "sh", program.c_str(), nullptr};
    pid_t pid = 0;
    check(posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ), "spawn");
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    process_result result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the shell still runs; once it has ended, the call reaps
    // it and fills status.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            kill(-pid, SIGKILL);
            // Reaps the killed shell, so that status is set for the decoding below: a timed-out
            // run normally also reports signal 9.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = out.read();
    result.err = err.read();
    return result;
}

live_process::live_process(const std::string& first_input, input_mode mode,
                           const std::vector<std::string>& arguments) {
    int input[2];
    int output[2];
    open_pipe(input);
    open_pipe(output);
    to_child_ = input[1];
    from_child_ = output[0];
    // Nothing reads the pipe yet, so the first input must fit in its buffer or this write blocks.
    send(first_input);
    if (mode == input_mode::non_blocking) {
        // The flag belongs to the open pipe end, not to the descriptor number, so it still holds
        // after the child duplicates it to 0.
        check(fcntl(input[0], F_SETFL, O_NONBLOCK), "non-blocking");
    }
    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "file actions");
    check(posix_spawn_file_actions_adddup2(&actions, input[0], 0), "stdin");
    check(posix_spawn_file_actions_adddup2(&actions, output[1], 1), "stdout");
    // Runs after the duplications. If the child kept input[1], it would hold its own input open
    // and never see its end.
    for (const int descriptor : {input[0], input[1], output[0], output[1]}) {
        check(posix_spawn_file_actions_addclose(&actions, descriptor), "close");
    }
    const std::string program = program_under_test();
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    check(posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv.data()), environ),
          "spawn");
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends; with output[1] still open here, reading would not reach
    // end of output after the child exits.
    close(input[0]);
    close(output[1]);
}

live_process::~live_process() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        finish();
    }
    if (to_child_ >= 0) {
        close(to_child_);
    }
    if (from_child_ >= 0) {
        close(from_child_);
    }
}

void live_process::send(const std::string& bytes) {
    if (!bytes.empty() && ::write(to_child_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("write to child failed");
    }
}

// The deadline is fixed once, so each poll gets only the time left. The result can be shorter than
// count, on timeout, end of output or error, or longer: with count 10 and 50 bytes waiting, one
// default read returns all 50.
std::string live_process::receive(std::size_t count, std::chrono::milliseconds limit, std::size_t read_size) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (received.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd ready{from_child_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(from_child_, buffer, std::min(read_size, sizeof buffer));
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

void live_process::shrink_output_pipe(int bytes) {
    // Either end can set the size, as both share one buffer. Linux rounds it up to at least a
    // page, so a request for 1 byte still leaves room for more.
    if (fcntl(from_child_, F_SETPIPE_SZ, bytes) < 0) {
        throw std::runtime_error("F_SETPIPE_SZ failed");
    }
}

void live_process::stop_and_continue() {
    signal(SIGSTOP);
    int status = 0;
    // WUNTRACED makes waitpid report a stop as well as an exit. Waiting here ensures that SIGCONT
    // is sent only after the stop has taken effect.
    if (waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status)) {
        throw std::runtime_error("the program did not stop");
    }
    signal(SIGCONT);
}

void live_process::signal(int number) {
    if (kill(pid_, number) != 0) {
        throw std::runtime_error("kill failed");
    }
}

int live_process::finish() {
    if (to_child_ >= 0) {
        close(to_child_);
        // Keeps the destructor from closing the same descriptor again.
        to_child_ = -1;
    }
    return wait();
}

// Returns -1 when a signal ended the program. Output is not drained here, so a program blocked on
// a full output pipe would keep this waiting.
int live_process::wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ccomments::testing
