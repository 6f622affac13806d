// The timer: a thread with absolute deadlines on the desktop; on the virtual platform a tick
// happens exactly when the engine waits for one.
// Deviation: the virtual clock does not run beside the drawing; it advances one tick per wait,
// so a headless run, its frame log and its video are the same on every machine.
#include "platform/timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/video.h"

namespace zarno::platform {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<TimerHandler> Handler{nullptr};
std::thread Thread;
std::mutex Mutex;
std::condition_variable Ticked;
bool Running = false;
uint64_t Calls = 0;           // handler calls since startTimer (guarded by Mutex)
Clock::time_point Started;
uint64_t VirtualTicks = 0;

// Deadline n lies n * 65,536 / 1,193,182 s after the start, computed from n each time so that
// rounding never accumulates.
Clock::time_point deadline(uint64_t n) {
    const auto ns = static_cast<int64_t>((static_cast<__int128>(n) * 65536 * 1000000000) / 1193182);
    return Started + std::chrono::nanoseconds(ns);
}

void callHandler() {
    if (TimerHandler h = Handler.load()) h();
}

void run() {
    std::unique_lock lock(Mutex);
    uint64_t n = 0;
    while (Running) {
        ++n;
        if (Ticked.wait_until(lock, deadline(n), [] { return !Running; })) break;
        callHandler();
        ++Calls;
        Ticked.notify_all();
    }
}

}  // namespace

TimerHandler timerHandler() { return Handler.load(); }
void setTimerHandler(TimerHandler handler) { Handler.store(handler); }

void startTimer() {
    stopTimer();
    Started = Clock::now();
    VirtualTicks = 0;
    if (backend() == Backend::Virtual) return;
    std::lock_guard lock(Mutex);
    Running = true;
    Calls = 0;
    Thread = std::thread(run);
}

void stopTimer() {
    {
        std::lock_guard lock(Mutex);
        Running = false;
        Ticked.notify_all();
    }
    if (Thread.joinable()) Thread.join();
}

void waitForTick(bool (*stillWaiting)()) {
    if (backend() == Backend::Virtual) {
        ++VirtualTicks;
        callHandler();
        return;
    }
    // The handler runs under the lock, so the test below sees a tick either whole or not at all.
    std::unique_lock lock(Mutex);
    while (Running && stillWaiting() && !quitRequested()) {
        Ticked.wait_for(lock, std::chrono::milliseconds(20));
        lock.unlock();
        pumpEvents();
        lock.lock();
    }
}

int64_t elapsedMicros() {
    if (backend() == Backend::Virtual)
        return static_cast<int64_t>((static_cast<__int128>(VirtualTicks) * 65536 * 1000000) / 1193182);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - Started).count();
}

}  // namespace zarno::platform
