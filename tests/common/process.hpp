#pragma once
// Runs the built program as a process: bytes in on standard input, bytes and
// exit status out.

#include <chrono>
#include <string>
#include <vector>

#include "program/text_stream.hpp"

namespace ccomments::testing {

struct process_result {
    std::string out;
    std::string err;
    int status = -1;      // exit status, when the process exited
    int signal = 0;       // the signal that ended it, if one did
    bool timed_out = false;
};

// The text conventions of the program under test: those of this platform, or
// those CCOMMENTS_TEST_TEXT_MODE names ("windows" or "posix") for a program
// built for another and run through an emulator.
text_mode program_text_mode();

// Runs `script` with /bin/sh, with "$1" the program under test, `input` on
// standard input unless the script redirects it, and standard output and
// error captured. The whole process group is killed after `limit`.
process_result run_shell(const std::string& script, const std::string& input,
                         std::chrono::milliseconds limit = std::chrono::seconds(30));

// The program itself with `input` on standard input.
inline process_result run_program(const std::string& input) { return run_shell("exec \"$1\"", input); }

// The program with pipes on both ends, driven step by step.
class live_process {
public:
    enum class input_mode { blocking, non_blocking };

    // `first_input` is in the pipe before the program starts, which is given
    // `arguments`.
    explicit live_process(const std::string& first_input = "", input_mode mode = input_mode::blocking,
                          const std::vector<std::string>& arguments = {});
    live_process(const live_process&) = delete;
    live_process& operator=(const live_process&) = delete;
    ~live_process();

    void send(const std::string& bytes);
    // What arrives on standard output within `limit`, once `count` bytes
    // have come or the limit has passed, taken at most `read_size` bytes per
    // read.
    std::string receive(std::size_t count, std::chrono::milliseconds limit, std::size_t read_size = 4096);
    // Makes the pipe on standard output hold only `bytes`, so that the
    // program's writes block early.
    void shrink_output_pipe(int bytes);
    // Stops the program with SIGSTOP, waits until it has stopped, and lets
    // it continue with SIGCONT.
    void stop_and_continue();
    void signal(int number);
    // Closes standard input and waits for the exit status.
    int finish();
    // Waits for the exit status with standard input still open.
    int wait();

private:
    int pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
};

}  // namespace ccomments::testing
