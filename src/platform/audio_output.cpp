/*
 * Holds the chosen audio service by address, so useAudio must precede audio().
 */
#include "platform/audio_output.h"

namespace zarno::platform {

namespace {
const AudioService* Audio = nullptr;
}

void useAudio(const AudioService& service) { Audio = &service; }
const AudioService& audio() { return *Audio; }

}  // namespace zarno::platform
