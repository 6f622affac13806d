/*
 * Both deadlines and elapsed time are measured from one stored start, so releasing a hold only has
 * to shift that start.
 */
#include "platform/tick_schedule.h"

namespace zarno::platform {

void TickSchedule::start(int64_t now) {
    start_ = now;
    held_ = false;
}

int64_t TickSchedule::deadline(uint64_t n) const {
    // From n = 140,738, about two hours in, the product no longer fits int64_t.
    return start_ + static_cast<int64_t>((static_cast<__int128>(n) * 65536 * 1000000000) / 1193182);
}

void TickSchedule::hold(int64_t now) {
    if (held_) return;
    heldAt_ = now;
    held_ = true;
}

void TickSchedule::release(int64_t now) {
    if (!held_) return;
    start_ += now - heldAt_;
    held_ = false;
}

int64_t TickSchedule::elapsed(int64_t now) const { return (held_ ? heldAt_ : now) - start_; }

}  // namespace zarno::platform
