#include "export/sink_queue.h"

#include "platform/threads.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace zarno::exports {

namespace {

// Sleeping workers are woken once this many slots wait for them, or when the ring is full, so
// that the show's thread seldom pays for a wake-up.
constexpr uint64_t WakeBatch = 4;
// How long a worker waits for the next slot awake before it sleeps: a score of frames of the
// headless show, whose quick scenes come in bursts. A worker that sleeps between them costs the
// show's thread a wake-up and a full ring.
constexpr auto AwakeFor = std::chrono::microseconds(250);

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void SinkQueue::start(int workers, Stage first, Stage second) {
    drop();
    first_ = first;
    second_ = second;
    started_ = true;
    outOfMemory_ = false;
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

// A full ring frees a slot within a frame's hash or so: the show's thread waits for it awake
// first, as a sleeping thread on a virtual machine can take long to be woken.
QueuedItem& SinkQueue::claim() {
    if (threads_.empty()) return slots_.front();
    const uint64_t next = filled_.load(std::memory_order_relaxed);
    // The workers' count is read only when the last one read says the ring may be full.
    if (next - doneSeen_ < Slots) return slots_[next % Slots];
    doneSeen_ = done_.load();
    for (auto awakeUntil = std::chrono::steady_clock::now() + AwakeFor;
         next - doneSeen_ >= Slots && std::chrono::steady_clock::now() < awakeUntil; doneSeen_ = done_.load())
        for (int i = 0; i < 16; ++i) pause();
    if (next - doneSeen_ >= Slots) {
        std::unique_lock lock(mutex_);
        fillerWaits_ = true;
        if (sleeping_ > 0) work_.notify_all();
        space_.wait(lock, [this, next] { return next - done_.load() < Slots; });
        fillerWaits_ = false;
        doneSeen_ = done_.load();
    }
    return slots_[next % Slots];
}

// Waking a sleeping thread costs the waker a system call, which on a virtual machine is dear,
// so the workers wait for the next slot awake for a while before they sleep, and the show's
// thread wakes them only when all of them sleep and a few slots wait. A worker counts itself
// sleeping before it looks once more, and the show's thread publishes before it looks for
// sleepers, so one of the two always sees the other.
void SinkQueue::publish() {
    if (threads_.empty()) {
        run(first_, slots_.front());
        run(second_, slots_.front());
        return;
    }
    const uint64_t filled = filled_.fetch_add(1) + 1;
    if (sleeping_.load() < static_cast<int>(threads_.size())) return;
    const uint64_t waiting = filled - taken_.load();
    if (waiting < WakeBatch && filled - done_.load() < Slots) return;
    std::lock_guard lock(mutex_);
    work_.notify_one();
}

bool SinkQueue::take(uint64_t& mine) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point awakeUntil = Clock::now() + AwakeFor;
    for (;;) {
        if (dropping_) return false;
        mine = taken_.load();
        if (mine < filled_.load()) {
            if (taken_.compare_exchange_weak(mine, mine + 1)) break;
            continue;
        }
        if (ending_) return false;
        if (Clock::now() < awakeUntil) {
            for (int i = 0; i < 128; ++i) pause();
            continue;
        }
        std::unique_lock lock(mutex_);
        ++sleeping_;
        work_.wait(lock, [this] { return dropping_ || ending_ || taken_.load() < filled_.load(); });
        --sleeping_;
        awakeUntil = Clock::now() + AwakeFor;
    }
    // More slots wait than this worker takes: a sleeping one helps.
    if (mine + 1 < filled_.load() && sleeping_ > 0) {
        std::lock_guard lock(mutex_);
        work_.notify_one();
    }
    return true;
}

void SinkQueue::deliverReady() {
    while (!delivering_.exchange(true)) {
        for (uint64_t next = done_.load(); !dropping_ && ready_[next % Slots]; next = done_.load()) {
            ready_[next % Slots] = false;
            run(second_, slots_[next % Slots]);
            done_.store(next + 1);
            if (fillerWaits_) {
                std::lock_guard lock(mutex_);
                space_.notify_one();
            }
        }
        delivering_ = false;
        // A slot made ready while this worker delivered, by a worker that saw it delivering,
        // is this worker's to deliver.
        if (dropping_ || !ready_[done_.load() % Slots]) return;
    }
}

void SinkQueue::run(Stage stage, QueuedItem& item) {
    try {
        stage(item);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
    }
}

// A worker that has taken a slot through the first stage leaves it ready; whichever worker
// finds the next slot in order ready, while no other does, runs the second stage on it and on
// every ready one after it, so that no worker waits for its turn.
void SinkQueue::work() {
    platform::nameThisThread("zarno2 sinks");
    for (uint64_t mine = 0; take(mine);) {
        run(first_, slots_[mine % Slots]);
        ready_[mine % Slots] = true;
        deliverReady();
    }
}

void SinkQueue::finish() { end(ending_); }

void SinkQueue::drop() { end(dropping_); }

void SinkQueue::end(std::atomic<bool>& flag) {
    {
        std::lock_guard lock(mutex_);
        flag = true;
        work_.notify_all();
    }
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    std::vector<QueuedItem>().swap(slots_);
    filled_ = taken_ = done_ = 0;
    doneSeen_ = 0;
    sleeping_ = 0;
    for (std::atomic<bool>& ready : ready_) ready = false;
    fillerWaits_ = delivering_ = ending_ = dropping_ = false;
    started_ = false;
}

}  // namespace zarno::exports
