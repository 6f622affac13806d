/*
 * Steps, mutes and parses a volume level and applies its gain to samples; nothing is stored here,
 * so callers keep the returned Volume.
 */
#include "view/volume.h"

#include <algorithm>

namespace zarno::view {

namespace {
constexpr uint32_t UnitGain = 65536;
}  // namespace

Volume louder(Volume v) { return {std::min(FullVolume, v.level + VolumeStep), false}; }
Volume quieter(Volume v) { return {std::max(0, v.level - VolumeStep), false}; }
Volume toggledMute(Volume v) { return {v.level, !v.muted}; }

uint32_t volumeGain(Volume v) {
    if (v.muted) return 0;
    const auto level = static_cast<uint32_t>(std::clamp(v.level, 0, FullVolume));
    // Level 50 gives 2,500 * 65,536 / 10,000 = 16,384, a quarter. The largest product,
    // 655,360,000, fits 32 bits.
    return level * level * UnitGain / (FullVolume * FullVolume);
}

void applyVolume(int16_t* samples, size_t count, uint32_t gain) {
    // Below this gain, even -32,768 times it stays within int32_t.
    if (gain >= UnitGain) return;
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>((int32_t{samples[i]} * static_cast<int32_t>(gain)) / int32_t{UnitGain});
}

bool parseVolume(const std::string& text, int& level) {
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > FullVolume) return false;
    level = value;
    return true;
}

}  // namespace zarno::view
