// The audio output in the page: the tick audio output, whose every tick goes to the page's
// AudioWorklet at the heard volume. The silent device mixes nothing, as nothing of it is heard.
#include <string>
#include <vector>

#include "platform/heard_volume.h"
#include "platform/tick_audio.h"
#include "platform/web/page.h"
#include "platform/web/web_platform.h"

namespace zarno::platform::web {

namespace {

uint32_t Rate = 0;
int Channels = 2;
std::vector<int16_t> Heard;

bool openSink(uint32_t rate, int channels, std::string&) {
    Rate = rate;
    Channels = channels;
    return true;
}

void writeSink(const int16_t* samples, size_t count) {
    Heard.assign(samples, samples + count);
    view::applyVolume(Heard.data(), count, view::volumeGain(heardVolume()));
    playAudio(Heard.data(), count / size_t(Channels), Channels, Rate);
}

bool closeSink(std::string&) { return true; }

const TickAudioSink PageSink = {openSink, writeSink, closeSink};

int openOutput(uint32_t rate, int channels, Mixer mix, std::string& why) {
    setTickAudioSink(&PageSink);
    return openTickOutput(rate, channels, mix, why);
}

int closeOutput(std::string& why) {
    const int code = closeTickOutput(why);
    setTickAudioSink(nullptr);
    return code;
}

void startSilent(uint32_t, int, Mixer) {}
void stopSilent() {}

}  // namespace

const AudioService PageAudio = {openOutput, closeOutput, renderTick, startSilent, stopSilent};

}  // namespace zarno::platform::web
