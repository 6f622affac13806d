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
// Guarded by Mutex.
bool Running = false;
bool Held = false;
Clock::time_point Started;
Clock::time_point HeldAt;
uint64_t LastTick = 0;  // the latest interrupt the thread gave, by its number

// Deadline n lies n * 65,536 / 1,193,182 s after the start, computed from n each time so that
// rounding never accumulates.
Clock::time_point deadline(uint64_t n) {
    const auto ns = static_cast<int64_t>((static_cast<__int128>(n) * 65536 * 1000000000) / 1193182);
    return Started + std::chrono::nanoseconds(ns);
}

// Every pass waits for the next deadline afresh: a release moves the start, and with it them all.
void run() {
    std::unique_lock lock(Mutex);
    while (Running) {
        if (Held) {
            Ticked.wait(lock, [] { return !Running || !Held; });
            continue;
        }
        const uint64_t next = LastTick + 1;
        if (Ticked.wait_until(lock, deadline(next), [] { return !Running || Held; })) continue;
        callTimerHandler();
        LastTick = next;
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
    Held = false;
    LastTick = 0;
    Thread = std::thread(run);
}

// Held, the deadlines stand still; released, they all move on by the time held.
void hold(bool held) {
    std::lock_guard lock(Mutex);
    if (held == Held) return;
    const auto now = Clock::now();
    if (held)
        HeldAt = now;
    else
        Started += now - HeldAt;
    Held = held;
    Ticked.notify_all();
}

// Sleeps until a call of the handler ends the wait; the handler runs under the lock, so the
// test sees a tick either whole or not at all, and a tick between test and sleep is not lost.
// A held clock gives the tick at once.
void waitUntilTicked(bool (*stillWaiting)()) {
    std::unique_lock lock(Mutex);
    if (Held) {
        if (stillWaiting()) callTimerHandler();
        return;
    }
    while (Running && stillWaiting() && !quitRequested()) {
        Ticked.wait_for(lock, std::chrono::milliseconds(20));
        lock.unlock();
        pumpEvents();
        lock.lock();
    }
}

int64_t microsSinceStart() {
    std::lock_guard lock(Mutex);
    const auto now = Held ? HeldAt : Clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(now - Started).count();
}

int64_t lastTickSinceStart() {
    std::lock_guard lock(Mutex);
    return ticksToMicros(LastTick);
}

}  // namespace

const ClockService ThreadClock = {start, stop, waitUntilTicked, microsSinceStart, hold, lastTickSinceStart};

}  // namespace zarno::platform
