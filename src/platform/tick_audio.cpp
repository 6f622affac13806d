/*
 * Turns timer ticks into mixed sound. Opening stores the mixer and notes the timer's count;
 * renderTick then compares the frames due by now with those already mixed, has the mixer fill the
 * difference, hashes it and passes it to the sink, if there is one. Holding skips that work, and
 * resuming rebases both counts.
 */
#include "platform/tick_audio.h"

#include <atomic>
#include <vector>

#include "platform/timer.h"

namespace zarno::platform {

namespace {

const TickAudioSink* Sink = nullptr;
const TickAudioSink* OpenSink = nullptr;
std::atomic<bool> Open{false};
std::atomic<bool> Held{false};
Mixer Mix = nullptr;
uint32_t Rate = 0;
int Channels = 2;
uint64_t CallsAtOpen = 0;
uint64_t FramesMixed = 0;
std::vector<int16_t> TickBuffer;

constexpr uint64_t FnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;
uint64_t MixedHash = FnvOffsetBasis;

void hashSamples(const int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        MixedHash = (MixedHash ^ (v & 0xFF)) * FnvPrime;
        MixedHash = (MixedHash ^ (v >> 8)) * FnvPrime;
    }
}

}  // namespace

uint64_t mixedAudioHash() { return MixedHash; }

uint64_t framesMixed() { return FramesMixed; }

void setTickAudioSink(const TickAudioSink* sink) { Sink = sink; }

uint64_t framesAfterTicks(uint64_t ticks, uint32_t rate) {
    // Rounding down the running total keeps fractions from piling up: at 44100 Hz four ticks give
    // 9688 frames and five give 12111, so the fifth tick mixes 2423, not 2422.
    return uint64_t((unsigned __int128)ticks * 65536 * rate / 1193182);
}

int openTickOutput(uint32_t rate, int channels, Mixer mix, std::string& why) {
    Mix = mix;
    Rate = rate;
    Channels = channels;
    CallsAtOpen = timerCalls();
    FramesMixed = 0;
    MixedHash = FnvOffsetBasis;
    Held.store(false);
    // Copied, so a sink set while the output is open waits for the next opening.
    OpenSink = Sink;
    if (OpenSink && !OpenSink->open(rate, channels, why)) {
        OpenSink = nullptr;
        return 3;
    }
    Open.store(true);
    return 0;
}

// The ticks are counted by the timer itself, so this share is the one the clock has reached.
void renderTick() {
    if (!Open.load() || Held.load()) return;
    const uint64_t target = framesAfterTicks(timerCalls() - CallsAtOpen, Rate);
    const size_t frames = size_t(target - FramesMixed);
    FramesMixed = target;
    TickBuffer.resize(frames * size_t(Channels));
    if (frames == 0) return;
    Mix(TickBuffer.data(), frames);
    hashSamples(TickBuffer.data(), TickBuffer.size());
    if (OpenSink) OpenSink->write(TickBuffer.data(), TickBuffer.size());
}

void holdTickOutput() { Held.store(true); }

// Called on the thread that gives the ticks, between two of them.
void resumeTickOutputAt(uint64_t ticks) {
    // May wrap below zero when ticks exceeds the timer's count; the unsigned subtraction in
    // renderTick wraps back, so the next tick still counts as ticks + 1.
    CallsAtOpen = timerCalls() - ticks;
    FramesMixed = framesAfterTicks(ticks, Rate);
    Held.store(false);
}

int closeTickOutput(std::string& why) {
    Open.store(false);
    Held.store(false);
    const TickAudioSink* sink = OpenSink;
    // Cleared first, so a second close returns 0 without closing the sink again.
    OpenSink = nullptr;
    if (!sink) return 0;
    return sink->close(why) ? 0 : 4;
}

}  // namespace zarno::platform
