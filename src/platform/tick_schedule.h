// The timer's deadlines on a clock of nanoseconds: deadline n lies n * 65,536 / 1,193,182 s after
// the start. Each is computed from n, so rounding never accumulates. Held, the schedule stands
// still; released, every deadline moves on by the time it was held.
#pragma once
#include <cstdint>

namespace zarno::platform {

class TickSchedule {
public:
    void start(int64_t now);
    int64_t deadline(uint64_t n) const;  // deadline 0 is the start
    void hold(int64_t now);              // a second hold, or a release of what is not held, does nothing
    void release(int64_t now);
    bool held() const { return held_; }
    int64_t elapsed(int64_t now) const;  // since the start, without the time held

private:
    int64_t start_ = 0;
    int64_t heldAt_ = 0;
    bool held_ = false;
};

}  // namespace zarno::platform
