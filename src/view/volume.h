// The music's loudness on the desktop: a level in steps, a mute, and the gain they give.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zarno::view {

// Deviation: the PC's music had no volume control; on a desktop +, - and M set it.
inline constexpr int VolumeStep = 10;
inline constexpr int FullVolume = 100;

struct Volume {
    int level = FullVolume;  // 0 to 100
    bool muted = false;
};

// One step up or down, within 0 to 100; a step unmutes.
Volume louder(Volume v);
Volume quieter(Volume v);
Volume toggledMute(Volume v);

// The sample gain in 1/65,536ths: the square of the level's fraction, which sounds about even
// from step to step; exactly 65,536 at full volume, 0 when muted.
uint32_t volumeGain(Volume v);
// Scales 16-bit samples by the gain; at full volume they are left as they are.
void applyVolume(int16_t* samples, size_t count, uint32_t gain);

// "0" to "100" and nothing else; false otherwise.
bool parseVolume(const std::string& text, int& level);

}  // namespace zarno::view
