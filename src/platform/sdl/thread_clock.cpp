// The desktop's timer: a thread that calls the handler at absolute deadlines, so that rounding
// and late wake-ups never add up.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"

namespace zarno::platform {

namespace {

using Clock = std::chrono::steady_clock;

std::thread Thread;
std::mutex Mutex;
std::condition_variable Ticked;
bool Running = false;
Clock::time_point Started;

// Deadline n lies n * 65,536 / 1,193,182 s after the start, computed from n each time so that
// rounding never accumulates.
Clock::time_point deadline(uint64_t n) {
    const auto ns = static_cast<int64_t>((static_cast<__int128>(n) * 65536 * 1000000000) / 1193182);
    return Started + std::chrono::nanoseconds(ns);
}

void run() {
    std::unique_lock lock(Mutex);
    uint64_t n = 0;
    while (Running) {
        ++n;
        if (Ticked.wait_until(lock, deadline(n), [] { return !Running; })) break;
        callTimerHandler();
        Ticked.notify_all();
    }
}

void stop() {
    {
        std::lock_guard lock(Mutex);
        Running = false;
        Ticked.notify_all();
    }
    if (Thread.joinable()) Thread.join();
}

void start() {
    stop();
    std::lock_guard lock(Mutex);
    Started = Clock::now();
    Running = true;
    Thread = std::thread(run);
}

// Sleeps until a call of the handler ends the wait; the handler runs under the lock, so the
// test sees a tick either whole or not at all, and a tick between test and sleep is not lost.
void waitUntilTicked(bool (*stillWaiting)()) {
    std::unique_lock lock(Mutex);
    while (Running && stillWaiting() && !quitRequested()) {
        Ticked.wait_for(lock, std::chrono::milliseconds(20));
        lock.unlock();
        pumpEvents();
        lock.lock();
    }
}

int64_t microsSinceStart() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - Started).count();
}

}  // namespace

const ClockService ThreadClock = {start, stop, waitUntilTicked, microsSinceStart};

}  // namespace zarno::platform
