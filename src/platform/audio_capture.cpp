/*
 * Keeps the capture path, a flag and a running hash as process-wide state; only the flag is
 * atomic, so it alone may be shared between threads without a lock.
 */
#include "platform/audio_capture.h"

#include <atomic>

#include "platform/frame_log.h"

namespace zarno::platform {

namespace {
std::string CapturePath;
std::atomic<bool> Captured{false};
uint64_t MixedHash = FnvOffsetBasis;
}  // namespace

void setAudioCapturePath(const std::string& path) { CapturePath = path; }
const std::string& audioCapturePath() { return CapturePath; }

void setAudioCaptured(bool captured) { Captured.store(captured); }
bool audioCaptured() { return Captured.load(); }

void resetMixedAudioHash() { MixedHash = FnvOffsetBasis; }

void hashMixedAudio(const int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        // Low byte first, whatever the host's byte order: -2 becomes 0xFFFE and goes in as FE,
        // then FF.
        MixedHash = (MixedHash ^ (v & 0xFF)) * FnvPrime;
        MixedHash = (MixedHash ^ (v >> 8)) * FnvPrime;
    }
}

uint64_t mixedAudioHash() { return MixedHash; }

}  // namespace zarno::platform
