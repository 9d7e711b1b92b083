// Inputs scanned on several threads, written in their order (see
// parallel_scan.hpp). One mutex guards the order, the held bytes and the
// run's output, which only the slot at the head writes to.

#include "parallel_scan.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "os_io.hpp"
#include "quote.hpp"

namespace ccomments {

// A worker's output goes to the slot of the input it scans.
class parallel_scan::slot_sink final : public byte_sink {
public:
    explicit slot_sink(parallel_scan& pool) : pool_(pool) {}
    int write_all(std::span<const char> bytes) override {
        if (held != nullptr) {
            return pool_.write_from(*place, bytes, *held);
        }
        std::unique_lock<spinning_mutex> lock(pool_.lock_);
        return pool_.write_from(*place, bytes, lock);
    }

    slot* place = nullptr;
    // The pool's lock, while the worker holds it (for its last write).
    std::unique_lock<spinning_mutex>* held = nullptr;

private:
    parallel_scan& pool_;
};

// An input that may make its worker wait (a pipe, a terminal): before each
// read, what the worker has written of it so far goes out, as far as the
// run's output when the input's place is at the head.
class parallel_scan::tied_source final : public byte_source {
public:
    tied_source(byte_source& source, parallel_scan& pool, text_output& output, const slot& place)
        : source_(source), pool_(pool), output_(output), place_(place) {}

    read_result read_some(std::span<char> buffer) override {
        output_.flush();
        pool_.flush_at_head(place_);
        return source_.read_some(buffer);
    }

private:
    byte_source& source_;
    parallel_scan& pool_;
    text_output& output_;
    const slot& place_;
};

// A worker's own output buffer writes through `sink` to its current slot
// without translating line ends: the run's output does that once.
struct parallel_scan::worker {
    explicit worker(parallel_scan& pool)
        : sink(pool), output(sink, text_mode::posix), format(make_format(pool.chosen_, output)) {}

    slot_sink sink;
    text_output output;
    std::unique_ptr<input_format> format;
    std::thread thread;
};

parallel_scan::parallel_scan(const settings& chosen, text_output& output, const input_format& format,
                             unsigned workers, text_mode input_mode, const file_status& output_status)
    : chosen_(chosen),
      output_(output),
      between_(output),
      keeps_apart_(format.keeps_inputs_apart()),
      most_workers_(workers),
      most_queued_(jobs_per_worker * workers),
      input_mode_(input_mode),
      output_status_(output_status),
      caller_(std::make_unique<worker>(*this)) {
    if (const std::optional<std::uint64_t> allowed = open_files_allowed()) {
        most_queued_ = std::max<std::size_t>(1, std::min<std::uint64_t>(most_queued_, *allowed / 4));
    }
}

parallel_scan::~parallel_scan() {
    {
        const std::lock_guard<spinning_mutex> lock(lock_);
        ending_ = true;
        if (!stopped_) {
            stop(ECANCELED);  // left early: nothing more is written
        }
    }
    for (const std::unique_ptr<worker>& each : workers_) {
        if (each->thread.joinable()) {
            each->thread.join();
        }
    }
}

void parallel_scan::scan(int descriptor, std::string name, const file_status& status, bool owned) {
    queue({.descriptor = descriptor,
           .status = status,
           .name = std::move(name),
           .owned = owned_descriptor(owned ? descriptor : -1),
           .place = nullptr});
}

void parallel_scan::scan_later(std::shared_ptr<const walked_folder> folder, std::string name,
                               std::size_t name_length, bool first_line_decides) {
    queue({.descriptor = -1,
           .status = {.is_regular = true},
           .name = std::move(name),
           .owned = {},  // until a worker has opened it
           .place = nullptr,
           .folder = std::move(folder),
           .name_length = name_length,
           .first_line_decides = first_line_decides});
}

void parallel_scan::queue(job&& given) {
    std::unique_lock<spinning_mutex> lock(lock_);
    wait_for_room(lock, true);
    if (stopped_) {
        throw write_error{write_failure_};
    }
    const bool regular = given.status.is_regular;
    slots_.push_back({.is_input = true, .is_regular = regular, .opened = !given.folder});
    given.place = &slots_.back();
    jobs_.push_back(std::move(given));
    if (workers_.size() + 1 < most_workers_ && idle_ < jobs_.size()) {
        worker& started = *workers_.emplace_back(std::make_unique<worker>(*this));
        started.thread = std::thread([this, &started] { work(started); });
    }
    advance();
    throw_if_stopped();
    // A worker woken for each job would sleep again after it, at the cost
    // of a context switch each time: it is woken once the queue is full, or
    // for an input that only a worker may take. And it is woken once the
    // lock is free, or on a processor shared with this thread it would run
    // at once only to wait for the lock.
    const bool wake = jobs_.size() == most_queued_ || !regular;
    lock.unlock();
    if (wake) {
        work_ready_.notify_one();
    }
}

void parallel_scan::report(std::string text, int error) {
    std::unique_lock<spinning_mutex> lock(lock_);
    wait_for_room(lock, false);
    throw_if_stopped();
    if (slots_.empty()) {
        write_to_standard_error(error != 0 ? text + std::strerror(error) + "\n" : text);
        return;
    }
    slots_.push_back({.done = true, .messages = {{std::move(text), error}}});
}

void parallel_scan::begin_waiting() {
    std::unique_lock<spinning_mutex> lock(lock_);
    // The inputs queued so far are scanned before the wait, not after it:
    // here, or by the workers, woken for those that may block.
    while (run_front_here(lock)) {
    }
    work_ready_.notify_all();
    throw_if_stopped();
    waiting_ = true;
    flush_output();
}

void parallel_scan::end_waiting() {
    const std::lock_guard<spinning_mutex> lock(lock_);
    waiting_ = false;
}

bool parallel_scan::finish(input_format& format) {
    {
        std::unique_lock<spinning_mutex> lock(lock_);
        work_ready_.notify_all();
        while (!stopped_ && !slots_.empty()) {
            if (!run_front_here(lock)) {
                changed_.wait(lock);
            }
        }
        ending_ = true;
        work_ready_.notify_all();
    }
    for (const std::unique_ptr<worker>& each : workers_) {
        each->thread.join();
    }
    throw_if_stopped();
    format.add_totals_of(*caller_->format);
    for (const std::unique_ptr<worker>& each : workers_) {
        format.add_totals_of(*each->format);
    }
    return failed_;
}

void parallel_scan::work(worker& self) {
    std::unique_lock<spinning_mutex> lock(lock_);
    for (;;) {
        ++idle_;
        work_ready_.wait(lock, [this] { return ending_ || stopped_ || !jobs_.empty(); });
        --idle_;
        if (stopped_ || jobs_.empty()) {
            return;
        }
        job taken = std::move(jobs_.front());
        jobs_.pop_front();
        changed_.notify_all();
        run_job(self, taken, lock);
    }
}

// Opens the source of `taken`, handed over unopened, with `lock` released;
// returns false, with `lock` held, when there is nothing to scan, its place
// then done: with no output, or with what failed.
bool parallel_scan::open_job(job& taken, std::unique_lock<spinning_mutex>& lock) {
    const opened_source source =
        taken.folder->open_source(taken.name.c_str() + taken.name.size() - taken.name_length, taken.first_line_decides);
    taken.folder.reset();  // the last of a folder's sources lets its descriptor go
    const bool is_output = source.descriptor >= 0 && is_output_file(source.status, output_status_);
    owned_descriptor opened(source.descriptor);
    if (opened.is_open() && !is_output) {
        taken.descriptor = source.descriptor;
        taken.owned = std::move(opened);
        taken.status = source.status;
        return true;
    }
    opened.close_quietly();  // before the lock, which the others wait for
    lock.lock();
    slot& place = *taken.place;
    place.is_input = false;  // no output, so no line between it and others
    place.opened = true;
    place.done = true;
    const std::string start = message_about(taken.name);
    if (is_output) {
        failed_ = true;
        place.messages.push_back({start + std::string(also_the_output) + "\n", 0});
    } else if (source.error != 0) {
        failed_ = true;
        place.messages.push_back({start, source.error});
    }
    advance();
    return false;
}

// Scans `taken` with `lock` released, and holds it again to write the last
// of its output and say it is done: one taking of the lock an input, which
// on small files is what two threads meet on.
void parallel_scan::run_job(worker& self, job& taken, std::unique_lock<spinning_mutex>& lock) {
    lock.unlock();
    if (taken.folder && !open_job(taken, lock)) {
        return;
    }
    slot& place = *taken.place;
    self.sink.place = &place;
    descriptor_source descriptor(taken.descriptor, taken.status);
    tied_source tied(descriptor, *this, self.output, place);
    text_input input(place.is_regular ? static_cast<byte_source&>(descriptor) : tied, input_mode_);
    int write_failure = 0;
    try {
        self.format->scan(input, taken.name);
    } catch (const write_error& failure) {
        write_failure = failure.error;
    }
    const int read_error = input.error();
    taken.owned.close_quietly();
    lock.lock();
    if (write_failure == 0) {
        self.sink.held = &lock;
        try {
            self.output.flush();
        } catch (const write_error& failure) {
            write_failure = failure.error;
        }
        self.sink.held = nullptr;
    }
    if (write_failure != 0) {
        if (!stopped_) {
            stop(write_failure);  // the format's own (a temporary file read back)
        }
        return;
    }
    place.opened = true;
    place.done = true;
    if (read_error != 0) {
        failed_ = true;
        place.messages.push_back({message_about(taken.name), read_error});
    }
    advance();
}

int parallel_scan::write_from(slot& place, std::span<const char> bytes, std::unique_lock<spinning_mutex>& lock) {
    if (!place.opened) {
        place.opened = true;
        if (&slots_.front() == &place) {
            advance();
        }
    }
    for (;;) {
        if (stopped_) {
            return write_failure_;
        }
        // Only the head is started.
        if (place.started) {
            try {
                output_.write(bytes.data(), bytes.size());
            } catch (const write_error& failure) {
                stop(failure.error);
                return failure.error;
            }
            return 0;
        }
        if (hold(place, bytes)) {
            return 0;
        }
        changed_.wait(lock);
    }
}

// Keeps `bytes` after what `place` holds, in blocks of its own, if they fit
// in the blocks the workers may hold together; returns whether they did.
bool parallel_scan::hold(slot& place, std::span<const char> bytes) {
    const std::size_t room = place.held.empty() ? 0 : held_block::size - place.held.back()->used;
    const std::size_t blocks = bytes.size() <= room ? 0 : (bytes.size() - room - 1) / held_block::size + 1;
    if (blocks_held_ + blocks > buffer_per_worker * most_workers_ / held_block::size) {
        return false;
    }
    blocks_held_ += blocks;
    while (!bytes.empty()) {
        if (place.held.empty() || place.held.back()->used == held_block::size) {
            place.held.push_back(spare_block());
        }
        held_block& last = *place.held.back();
        const std::size_t taken = std::min(bytes.size(), held_block::size - last.used);
        std::memcpy(last.bytes.data() + last.used, bytes.data(), taken);
        last.used += taken;
        bytes = bytes.subspan(taken);
    }
    return true;
}

std::unique_ptr<parallel_scan::held_block> parallel_scan::spare_block() {
    if (spare_blocks_.empty()) {
        return std::make_unique<held_block>();
    }
    std::unique_ptr<held_block> block = std::move(spare_blocks_.back());
    spare_blocks_.pop_back();
    block->used = 0;
    return block;
}

// Writes out what `head` holds, and keeps its blocks for reuse.
void parallel_scan::write_held(slot& head) {
    for (std::unique_ptr<held_block>& block : head.held) {
        output_.write(block->bytes.data(), block->used);
        spare_blocks_.push_back(std::move(block));
    }
    blocks_held_ -= head.held.size();
    head.held.clear();
}

void parallel_scan::flush_at_head(const slot& place) {
    const std::lock_guard<spinning_mutex> lock(lock_);
    throw_if_stopped();
    if (place.started) {
        flush_output();
    }
}

// Flushes the run's output, with the lock held; a failure stops the run,
// and is thrown on.
void parallel_scan::flush_output() {
    try {
        output_.flush();
    } catch (const write_error& failure) {
        stop(failure.error);
        throw;
    }
}

// Writes out the head while it can: each finished slot's bytes, the line
// between inputs, its messages; then the bytes held so far of the first
// unfinished one, which writes on from there itself. Called with the lock
// held, after anything that may move the head.
void parallel_scan::advance() {
    if (stopped_) {
        return;
    }
    try {
        while (!slots_.empty()) {
            slot& head = slots_.front();
            if (!head.started && !start(head)) {
                break;
            }
            if (!head.done) {
                // Its worker may wait on its input: what it gave is out.
                if (!head.is_regular) {
                    output_.flush();
                }
                break;
            }
            end(head);
            slots_.pop_front();
        }
        if (waiting_) {
            output_.flush();
        }
    } catch (const write_error& failure) {
        stop(failure.error);
    }
    changed_.notify_all();
}

// Starts `head`, come to the head of the order: what it holds is written.
// Not a source a worker has not opened yet, which may turn out to be none,
// with no line between it and the others; returns whether it started.
bool parallel_scan::start(slot& head) {
    if (!head.opened) {
        return false;
    }
    if (head.is_input && keeps_apart_) {
        between_.start();
    }
    head.started = true;
    write_held(head);
    return true;
}

// After the output of `head`, done: the line between inputs, its messages.
void parallel_scan::end(const slot& head) {
    if (head.is_input && keeps_apart_) {
        between_.end();
    }
    for (const message& each : head.messages) {
        write_to_standard_error(each.error != 0 ? each.text + std::strerror(each.error) + "\n" : each.text);
    }
}

// Waits, with the lock held, until the order has room for another place
// and, `for_a_job`, the queue for another job. While
// it waits this thread scans the inputs at the front itself: it would only
// sleep, and the walk that feeds the queue is, on small files, as much work
// as the scans. An input that may block is left to the workers, which
// are woken for it.
void parallel_scan::wait_for_room(std::unique_lock<spinning_mutex>& lock, bool for_a_job) {
    const auto has_room = [&] {
        return slots_.size() < slots_per_worker * most_workers_ && (!for_a_job || jobs_.size() < most_queued_);
    };
    while (!stopped_ && !has_room()) {
        if (!run_front_here(lock)) {
            work_ready_.notify_all();
            changed_.wait(lock);
        }
    }
}

// Scans the first input waiting for a worker in this thread, if it is a
// regular file, which never makes a scan wait; returns whether it did.
bool parallel_scan::run_front_here(std::unique_lock<spinning_mutex>& lock) {
    if (jobs_.empty() || !jobs_.front().place->is_regular) {
        return false;
    }
    job taken = std::move(jobs_.front());
    jobs_.pop_front();
    run_job(*caller_, taken, lock);
    return true;
}

void parallel_scan::stop(int error) {
    stopped_ = true;
    write_failure_ = error;
    changed_.notify_all();
    work_ready_.notify_all();
}

void parallel_scan::throw_if_stopped() const {
    if (stopped_) {
        throw write_error{write_failure_};
    }
}

}  // namespace ccomments
