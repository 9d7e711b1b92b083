// The descriptors under interrupted system calls.
//
// The program installs no signal handler, so in the program a signal never
// fails a read or a write with EINTR. A handler installed without SA_RESTART
// does, and it also cuts a blocked pipe write short after part of it: these
// tests install one and interrupt real pipe reads and writes over and over.
// Nothing may be lost or repeated, and no interruption may count as a failure.

#include "program/os_io.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "memory_io.hpp"
#include "program/extract.hpp"

namespace ccomments::testing {
namespace {

using namespace std::chrono_literals;

void ignore_signal(int /*number*/) {}

// SIGUSR1 with a handler that returns, installed without SA_RESTART, for the
// lifetime of the object.
class interrupting_handler {
public:
    interrupting_handler() {
        struct sigaction action {};
        action.sa_handler = ignore_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &previous_);
    }
    interrupting_handler(const interrupting_handler&) = delete;
    interrupting_handler& operator=(const interrupting_handler&) = delete;
    ~interrupting_handler() { sigaction(SIGUSR1, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

// Sends SIGUSR1 to the thread that made it, every `interval`, until destroyed.
class interrupter {
public:
    explicit interrupter(std::chrono::microseconds interval)
        : target_(pthread_self()), thread_([this, interval] {
              while (!done_) {
                  pthread_kill(target_, SIGUSR1);
                  std::this_thread::sleep_for(interval);
              }
          }) {}
    interrupter(const interrupter&) = delete;
    interrupter& operator=(const interrupter&) = delete;
    ~interrupter() {
        done_ = true;
        thread_.join();
    }

private:
    pthread_t target_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

struct pipe_ends {
    pipe_ends() {
        int ends[2];
        if (pipe(ends) != 0) {
            throw std::runtime_error("pipe failed");
        }
        read_end = ends[0];
        write_end = ends[1];
    }
    pipe_ends(const pipe_ends&) = delete;
    pipe_ends& operator=(const pipe_ends&) = delete;
    ~pipe_ends() {
        close(read_end);
        if (write_end >= 0) {
            close(write_end);
        }
    }

    int read_end;
    int write_end;
};

TEST(DescriptorSource, RetriesReadsInterruptedBySignals) {
    const std::string input = "a /* one\r\ntwo */ b // three\r\n'/*' \"//\" // four";
    pipe_ends pipe;
    interrupting_handler handler;
    interrupter interruptions(200us);
    char byte = 0;
    errno = 0;
    ASSERT_EQ(read(pipe.read_end, &byte, 1), -1) << "the signal did not interrupt a read";
    ASSERT_EQ(errno, EINTR);

    // One byte per write, so that the reader blocks, and is interrupted,
    // between every two bytes.
    std::thread writer([&pipe, &input] {
        for (const char each : input) {
            if (write(pipe.write_end, &each, 1) != 1) {
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        close(pipe.write_end);
        pipe.write_end = -1;
    });
    descriptor_source source(pipe.read_end);
    text_input text_in(source, text_mode::windows);
    string_sink sink;
    text_output text_out(sink, text_mode::windows);
    extract_comments(text_in, text_out);
    text_out.flush();
    writer.join();
    EXPECT_EQ(text_in.error(), 0);
    EXPECT_EQ(sink.written, with_crlf("/* one\ntwo */\n// three\n// four"));
}

TEST(DescriptorSink, FinishesWritesCutShortBySignals) {
    pipe_ends pipe;
    ASSERT_GE(fcntl(pipe.write_end, F_SETPIPE_SZ, 4096), 0);
    interrupting_handler handler;
    std::string data(std::size_t{1024} * 1024, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 7 % 251);
    }
    {
        // A write larger than the pipe blocks once the pipe is full; the
        // signal ends it there, short.
        interrupter interruptions(1ms);
        const auto written = write(pipe.write_end, data.data(), 65536);
        ASSERT_GT(written, 0);
        ASSERT_LT(written, 65536) << "the signal did not cut a write short";
        std::string drained(static_cast<std::size_t>(written), '\0');
        ASSERT_EQ(read(pipe.read_end, drained.data(), drained.size()), written);
    }

    std::string received;
    std::thread reader([&pipe, &received] {
        char buffer[100];
        while (const auto count = read(pipe.read_end, buffer, sizeof buffer)) {
            if (count < 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(count));
        }
    });
    {
        interrupter interruptions(100us);
        descriptor_sink sink(pipe.write_end);
        EXPECT_EQ(sink.write_all(data), 0);
        EXPECT_EQ(sink.close(), 0);
        pipe.write_end = -1;
    }
    reader.join();
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data) << "the bytes read differ from the bytes written";
}

bool is_open(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

// Each descriptor is closed once: by the owner that holds it last, or when
// another is moved into its owner. A second close would take the descriptor
// opened again under the same number.
TEST(OwnedDescriptor, ClosesEachDescriptorOnce) {
    const int first = open_for_reading("/dev/null");
    const int second = open_for_reading("/dev/null");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    int reopened = -1;
    {
        owned_descriptor taken(first);
        owned_descriptor kept(second);
        kept = std::move(taken);
        EXPECT_FALSE(is_open(second));
        ASSERT_TRUE(is_open(first));
        owned_descriptor last(std::move(kept));
        EXPECT_EQ(last.get(), first);
        EXPECT_EQ(last.close_checked(), 0);
        EXPECT_FALSE(is_open(first));
        reopened = open_for_reading("/dev/null");
        ASSERT_EQ(reopened, first);
    }
    EXPECT_TRUE(is_open(reopened));
    close_descriptor(reopened);
}

}  // namespace
}  // namespace ccomments::testing
