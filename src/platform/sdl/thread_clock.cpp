// The desktop's timer: a thread that calls the handler at the schedule's absolute deadlines, so
// that rounding and late wake-ups never add up.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/tick_schedule.h"

namespace zarno::platform {

namespace {

using Clock = std::chrono::steady_clock;

std::thread Thread;
std::mutex Mutex;
std::condition_variable Ticked;
// Guarded by Mutex.
bool Running = false;
TickSchedule Schedule;  // on the steady clock's nanoseconds
uint64_t LastTick = 0;  // the latest interrupt the thread gave, by its number

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

Clock::time_point deadline(uint64_t n) { return Clock::time_point(std::chrono::nanoseconds(Schedule.deadline(n))); }

// Every pass waits for the next deadline afresh: a release moves the start, and with it them all.
void run() {
    std::unique_lock lock(Mutex);
    while (Running) {
        if (Schedule.held()) {
            Ticked.wait(lock, [] { return !Running || !Schedule.held(); });
            continue;
        }
        const uint64_t next = LastTick + 1;
        if (Ticked.wait_until(lock, deadline(next), [] { return !Running || Schedule.held(); })) continue;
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
    Schedule.start(nowNanos());
    Running = true;
    LastTick = 0;
    Thread = std::thread(run);
}

void hold(bool held) {
    std::lock_guard lock(Mutex);
    if (held)
        Schedule.hold(nowNanos());
    else
        Schedule.release(nowNanos());
    Ticked.notify_all();
}

// Sleeps until a call of the handler ends the wait; the handler runs under the lock, so the
// test sees a tick either whole or not at all, and a tick between test and sleep is not lost.
// A held clock gives the tick at once.
void waitUntilTicked(bool (*stillWaiting)()) {
    std::unique_lock lock(Mutex);
    if (Schedule.held()) {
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
    return Schedule.elapsed(nowNanos()) / 1000;
}

int64_t lastTickSinceStart() {
    std::lock_guard lock(Mutex);
    return ticksToMicros(LastTick);
}

}  // namespace

const ClockService ThreadClock = {start, stop, waitUntilTicked, microsSinceStart, hold, lastTickSinceStart};

}  // namespace zarno::platform
