// Where presented frames go besides the screen: frame log, PNG frames, video export, contact
// sheet. The driver feeds them through the present and scene observers. The show's thread only
// copies what it is given into a bounded queue; workers write the outputs from there, in order.
// Every output appears whole or not at all: it is written beside its target and renamed over
// it when it is done.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "export/recorder.h"

namespace zarno::exports {

struct SinkOptions {
    std::string frameLog;
    std::string framesDir;
    std::string record;
    std::string contactSheet;
    VideoQuality quality = VideoQuality::Standard;
    VideoPicture picture;  // the video's frames, and the look of the frames at a size
    VideoTags tags;
    std::string audio;           // the mixed sound alone, .wav or .flac
    view::FrameSize framesSize;  // the frames' PNGs at this size in the picture's look; none: indexed
};

// Whether every output can be written where it is to go (and the encoder is there), before
// anything is started. False with a one-line message.
bool checkSinks(const SinkOptions& options, std::string& error);
// Starts them: temporaries made, the encoder running, the workers waiting, and with a video
// the tick audio taken as its soundtrack. False with a one-line message when a sink cannot be
// opened; nothing is then left behind.
bool openSinks(const SinkOptions& options, std::string& error);
// Called once per present, after the wait for the tick: frame is its number in the show (from
// 1; after a seek the numbers go on from the frame reached) and shownMicros when it was handed
// to the screen, on the timer's clock. Returns once the frame is copied; it waits only while the
// queue is full.
void framePresented(const uint8_t* pixels64000, const uint8_t* dac768, uint16_t tickCount, uint32_t frame,
                    int64_t shownMicros);
// The scene the following frames belong to (for the log and the contact sheet).
void markScene(const char* name);
// Each line of the frame log as it is written, without its line feed, to the tap as well (a
// page shows them as the frames are shown); nullptr for none. Called on the worker that writes.
void setFrameLogTap(void (*tap)(std::string_view line));
// Lets the workers write everything queued, then finishes every output and puts it in place.
// False with a message when one failed; that one is not written and whatever was there before
// stays.
bool closeSinks(std::string& error);
// Drops every output unfinished: the workers stop, the encoders are ended, the temporaries are
// removed, the old files stay as they were. Harmless when nothing is open.
void abandonSinks();

}  // namespace zarno::exports
