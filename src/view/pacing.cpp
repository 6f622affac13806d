#include "view/pacing.h"

#include <algorithm>

namespace zarno::view {

namespace {

// 70.086 Hz as a ratio of whole numbers: retrace n lies n * 10^12 / 70,086 ns after the start.
constexpr int64_t RetraceRateMilliHz = 70086;
constexpr int64_t PicoPerSecond = 1000000000000;

int64_t ceilDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a > 0) == (b > 0)) ? q + 1 : q;
}

}  // namespace

int64_t pcRetraceTime(int64_t n) {
    return static_cast<int64_t>(static_cast<__int128>(n) * PicoPerSecond / RetraceRateMilliHz);
}

int64_t pcShowTime(int64_t ready) {
    if (ready <= 0) return 0;
    auto n = static_cast<int64_t>(static_cast<__int128>(ready) * RetraceRateMilliHz / PicoPerSecond);
    while (pcRetraceTime(n) < ready) ++n;
    while (n > 0 && pcRetraceTime(n - 1) >= ready) --n;
    return pcRetraceTime(n);
}

HostSlot hostSlot(int64_t due, int64_t now, int64_t previous, const HostRefresh& host, int64_t margin) {
    if (host.period <= 0) {
        const int64_t at = std::max(due, now);
        return {at, at};
    }
    // A refresh within half a period of the previous one is that refresh seen on a newer grid.
    const int64_t afterPrevious = previous == INT64_MIN ? INT64_MIN : previous + host.period / 2 + 1;
    const int64_t earliest = std::max({due, now + 1, afterPrevious});
    const int64_t refresh = host.seen + ceilDiv(earliest - host.seen, host.period) * host.period;
    return {refresh, std::max(refresh - margin, now)};
}

WaitStep preciseWaitStep(int64_t now, int64_t deadline, int64_t spinWindow) {
    const int64_t left = deadline - now;
    if (left <= 0) return {WaitStep::Done, 0};
    if (left > spinWindow) return {WaitStep::Sleep, left - spinWindow};
    return {WaitStep::Spin, 0};
}

}  // namespace zarno::view
