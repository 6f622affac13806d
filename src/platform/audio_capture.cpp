#include "platform/audio_capture.h"

#include <atomic>

namespace zarno::platform {

namespace {
std::string CapturePath;
std::atomic<bool> Captured{false};
}  // namespace

void setAudioCapturePath(const std::string& path) { CapturePath = path; }
const std::string& audioCapturePath() { return CapturePath; }

void setAudioCaptured(bool captured) { Captured.store(captured); }
bool audioCaptured() { return Captured.load(); }

}  // namespace zarno::platform
