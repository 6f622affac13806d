#include "export/sink_queue.h"

#include <algorithm>
#include <sched.h>
#include <system_error>

namespace zarno::exports {

namespace {

// Sleeping workers are woken once this many slots wait for them, or when the ring is full, so
// that the show's thread seldom pays for a wake-up.
constexpr uint64_t WakeBatch = 4;

}  // namespace

int usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

void SinkQueue::start(int workers, Stage first, Stage second) {
    drop();
    first_ = first;
    second_ = second;
    started_ = true;
    slots_.resize(Slots);
    // Without threads (a page built without them, a process at its limit) the stages run on
    // the show's thread as each slot is published.
    for (int i = 0; i < std::max(workers, 1); ++i) {
        try {
            threads_.emplace_back(&SinkQueue::work, this);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (threads_.empty()) slots_.resize(1);
}

QueuedItem& SinkQueue::claim() {
    if (threads_.empty()) return slots_.front();
    const uint64_t next = filled_.load(std::memory_order_relaxed);
    if (next - done_.load() >= Slots) {
        std::unique_lock lock(mutex_);
        fillerWaits_ = true;
        if (idle_ > 0) work_.notify_one();
        space_.wait(lock, [this, next] { return next - done_.load() < Slots; });
        fillerWaits_ = false;
    }
    return slots_[next % Slots];
}

// A worker about to sleep counts itself idle before it looks for a slot, and the show's thread
// publishes before it looks for idle workers, so one of the two always sees the other. The show's
// thread wakes them only when every one sleeps; a worker that takes a slot wakes the next.
void SinkQueue::publish() {
    if (threads_.empty()) {
        first_(slots_.front());
        second_(slots_.front());
        return;
    }
    const uint64_t filled = filled_.fetch_add(1) + 1;
    const uint64_t waiting = filled - done_.load();
    if (idle_.load() < static_cast<int>(threads_.size()) || (waiting < WakeBatch && waiting < Slots)) return;
    std::lock_guard lock(mutex_);
    work_.notify_one();
}

// A worker that has taken a slot through the first stage leaves it ready; whichever worker
// finds the next slot in order ready, while no other does, runs the second stage on it and on
// every ready one after it, so that no worker waits for its turn.
void SinkQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [this] { return dropping_ || ending_ || taken_ < filled_.load(); });
        --idle_;
        if (dropping_ || taken_ == filled_.load()) return;
        const uint64_t mine = taken_++;
        if (taken_ < filled_.load() && idle_ > 0) work_.notify_one();
        lock.unlock();
        first_(slots_[mine % Slots]);
        lock.lock();
        ready_[mine % Slots] = true;
        if (delivering_) continue;
        delivering_ = true;
        for (uint64_t next = done_.load(); !dropping_ && ready_[next % Slots]; next = done_.load()) {
            ready_[next % Slots] = false;
            lock.unlock();
            second_(slots_[next % Slots]);
            lock.lock();
            done_.store(next + 1);
            if (fillerWaits_) space_.notify_one();
        }
        delivering_ = false;
    }
}

void SinkQueue::finish() { end(ending_); }

void SinkQueue::drop() { end(dropping_); }

void SinkQueue::end(bool& flag) {
    {
        std::lock_guard lock(mutex_);
        flag = true;
        work_.notify_all();
    }
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    slots_.clear();
    filled_ = done_ = 0;
    taken_ = 0;
    idle_ = 0;
    ready_.fill(false);
    fillerWaits_ = delivering_ = ending_ = dropping_ = false;
    started_ = false;
}

}  // namespace zarno::exports
