#pragma once
// Inputs scanned on several threads (-j), their outputs and messages written
// in the order the inputs were handed over, byte for byte as one thread
// scanning them one after another writes them (POSIX systems).
//
// The caller opens each input in order and hands it over, or, for a source
// of the -r walk, hands over its folder and name for the worker to open
// (see walked_folder.hpp); a worker thread scans it with a format of its own
// into a slot, the input's place in the order. The caller is one of the workers: where it would wait for room in
// the queue, it scans the regular file at its front itself, so -jN runs N-1
// threads beside it. A sleeping worker is woken when the queue is full, not
// for each input: a thread woken for each small file costs more in context
// switches than its scan. A worker takes the lock once an input (the last
// of its output, its end and the next input at once) and tries it a while
// before sleeping on it, for the same reason.
//
// The slot at the head of the order writes into the run's output as its
// worker produces; the others hold their bytes until they reach the head, in
// blocks of 4 KiB that are kept for reuse, together at most
// `buffer_per_worker` bytes per worker, and a worker whose next bytes do not
// fit waits until its slot is at the head. So a slow
// input (a FIFO) holds up only its own place, and memory stays bounded
// whatever the tree: per worker its format's buffers (a read block, an
// output buffer, --json's held comment) and its share of the held bytes;
// per input waiting in the order, its name and messages, for at most
// `slots_per_worker` inputs per worker, of which at most `jobs_per_worker`
// are open and not yet taken by a worker (fewer under a low limit of open
// files: a quarter of it, so that the walk keeps enough for its folders).
//
// A message about an input (a read, or a worker's open, that failed; a
// source that is the run's output), or of the caller (a file that could not
// be opened), is written to standard error in its place in
// the same order. A failed write stops the run: nothing more is read or
// written, and the caller's next call, or finish(), throws the write_error.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "command_line.hpp"
#include "formats.hpp"
#include "os_io.hpp"
#include "text_stream.hpp"
#include "walked_folder.hpp"

namespace ccomments {

class parallel_scan {
public:
    static constexpr std::size_t buffer_per_worker = std::size_t{1} << 20U;
    static constexpr std::size_t slots_per_worker = 64;
    // Inputs opened and waiting for a worker: enough that the workers
    // seldom find none, few enough to bound the open descriptors.
    static constexpr std::size_t jobs_per_worker = 8;

    // The most descriptors the sources handed over hold at once.
    [[nodiscard]] std::size_t descriptors_held() const { return most_queued_ + most_workers_; }

    // Scans on the caller's thread and up to `workers` - 1 others, started as
    // inputs come, each with
    // a format made from `chosen` over a buffer of its own; writes into
    // `output`, between the formats' outputs what `format` (the run's own,
    // which scans nothing here) keeps apart. Inputs are read in `input_mode`;
    // a source opened by a worker that is the file `output_status` describes
    // is refused, as the caller refuses those it opens.
    parallel_scan(const settings& chosen, text_output& output, const input_format& format, unsigned workers,
                  text_mode input_mode, const file_status& output_status);
    parallel_scan(const parallel_scan&) = delete;
    parallel_scan& operator=(const parallel_scan&) = delete;
    // Stops the workers once their inputs are read, and waits for them.
    ~parallel_scan();

    // Scans the input open on `descriptor`, shown as `name`, with `status`,
    // in the next place; the descriptor is closed after when `owned`. An
    // input that is no regular file may keep its worker waiting: what it
    // gave is written out before each read once its place is at the head.
    void scan(int descriptor, std::string name, const file_status& status, bool owned);

    // Scans, in the next place, the source named by the last `name_length`
    // bytes of `name` in `folder`, once a worker has opened it: if it is
    // still a source (see walked_folder::open_source); what failed is said
    // in its place.
    void scan_later(std::shared_ptr<const walked_folder> folder, std::string name, std::size_t name_length,
                    bool first_line_decides);

    // `text` on standard error in the next place, followed by the words for
    // `error` and a line end when `error` is not 0.
    void report(std::string text, int error = 0);

    // Around a read of the caller's that may wait (a list of names from a
    // pipe): meanwhile, whatever reaches the output is written out at once.
    void begin_waiting();
    void end_waiting();

    // Waits until every input is scanned and written; adds the workers'
    // totals to `format`. Returns true when an input failed.
    bool finish(input_format& format);

private:
    struct message {
        std::string text;
        int error;
    };

    // Output held until its place reaches the head, in blocks kept for
    // reuse: fresh memory for each input's output cost a page fault every
    // 4 KiB, which took more time than the scan of a large file (2,000
    // faults on 15 MB of comments).
    struct held_block {
        static constexpr std::size_t size = 4096;
        std::size_t used = 0;
        std::array<char, size> bytes{};
    };

    // An input's place in the order, or a message's alone.
    struct slot {
        bool is_input = false;
        bool is_regular = true;
        bool opened = true;    // false until a worker has opened its source
        bool done = false;     // scanned, or a message
        bool started = false;  // at the head: its held bytes are out
        std::vector<std::unique_ptr<held_block>> held{};  // its output, until it is at the head
        std::vector<message> messages{};  // after its output: a failed read, or the caller's
    };

    struct job {
        int descriptor;
        file_status status;  // as it was opened
        std::string name;
        // The descriptor, when the scan closes it after: not standard input.
        owned_descriptor owned;
        slot* place;
        // For a source not yet open: where, and what to open.
        std::shared_ptr<const walked_folder> folder{};
        std::size_t name_length = 0;
        bool first_line_decides = false;
    };

    // A mutex tried for a while before its thread sleeps on it: it is held
    // for a few microseconds at a time (a copy of a worker's output), and a
    // thread put to sleep and woken for each wait (on a virtual machine, a
    // processor halted and woken) cost more than the wait, with the caches
    // it found cold after (-r /usr/include on two processors: 1,700 context
    // switches a run, 100 once tried first).
    class spinning_mutex {
    public:
        void lock() {
            for (unsigned tried = 0; tried < spins; ++tried) {
                if (mutex_.try_lock()) {
                    return;
                }
                pause();
            }
            mutex_.lock();
        }
        bool try_lock() { return mutex_.try_lock(); }
        void unlock() { mutex_.unlock(); }

    private:
        static constexpr unsigned spins = 1000;  // as good as 4,000, and spends less
        static void pause() {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        std::mutex mutex_;
    };

    class slot_sink;
    class tied_source;
    struct worker;

    void queue(job&& given);
    void work(worker& self);
    bool open_job(job& taken, std::unique_lock<spinning_mutex>& lock);
    void run_job(worker& self, job& taken, std::unique_lock<spinning_mutex>& lock);
    int write_from(slot& place, std::span<const char> bytes, std::unique_lock<spinning_mutex>& lock);
    bool hold(slot& place, std::span<const char> bytes);
    std::unique_ptr<held_block> spare_block();
    void write_held(slot& head);
    void flush_at_head(const slot& place);
    void flush_output();
    void advance();
    bool start(slot& head);
    void end(const slot& head);
    void stop(int error);
    void throw_if_stopped() const;
    void wait_for_room(std::unique_lock<spinning_mutex>& lock, bool for_a_job);
    bool run_front_here(std::unique_lock<spinning_mutex>& lock);

    const settings& chosen_;
    text_output& output_;
    line_between_inputs between_;
    bool keeps_apart_;
    unsigned most_workers_;
    std::size_t most_queued_;  // jobs handed over and not yet taken
    text_mode input_mode_;
    file_status output_status_;

    spinning_mutex lock_;
    std::condition_variable_any work_ready_;  // a job is queued, or the run ends
    std::condition_variable_any changed_;     // the head moved, bytes left, a job was taken, or the run stopped
    std::deque<slot> slots_;  // the places not yet written, the head first
    std::deque<job> jobs_;    // handed over, not yet taken
    std::unique_ptr<worker> caller_;  // the caller's, when it scans while it waits
    std::vector<std::unique_ptr<worker>> workers_;
    unsigned idle_ = 0;
    std::size_t blocks_held_ = 0;  // by slots_
    std::vector<std::unique_ptr<held_block>> spare_blocks_;
    bool waiting_ = false;
    bool ending_ = false;
    bool stopped_ = false;
    int write_failure_ = 0;
    bool failed_ = false;  // an input could not be opened, read, or was the output
};

}  // namespace ccomments
