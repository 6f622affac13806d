// The video export: every presented frame drawn by the picture pipeline and piped to one ffmpeg,
// the soundtrack that the tick audio output mixes piped to another at the same time, then both
// streams copied into the file with a chapter for every scene, its index at the front. Names reach ffmpeg as file: URLs
// of absolute paths. Everything but the start, the finish and the abandon runs on the exports' worker.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "view/picture.h"

namespace zarno::exports {

inline constexpr int ShowFrames = 2291;  // one frame per tick of the whole show
inline constexpr int VideoWidth = 1440;  // 4:3 at 1080 lines, unless a size is asked for
inline constexpr int VideoHeight = 1080;

// How the video's frames are drawn: by the picture pipeline, at this size, in this look, the
// picture fitted in the frame as scale and aspect say.
struct VideoPicture {
    view::Look look = view::Look::Sharp;
    view::FrameSize size{VideoWidth, VideoHeight};
    view::Scale scale = view::Scale::Fit;
    view::Aspect aspect = view::Aspect::Crt;
};

// What the file says of itself besides its chapters.
struct VideoTags {
    std::string title;
    std::string date;  // the year
};

// Standard: H.264 with AAC sound, for watching and sharing. Archive: every pixel as it was
// shown (FFV1) and the sound as it was mixed (FLAC), in Matroska.
enum class VideoQuality { Standard, Archive };

// The encoder program, searched in PATH; "" means "ffmpeg" (tests point it elsewhere).
void setEncoderProgram(const std::string& program);
const std::string& encoderProgram();

// Whether the encoder is there and file can take a video: a name ending in .mp4, .mkv or
// .mov (.mkv for an archive) in a directory that takes new files. False with a one-line
// message.
bool checkRecording(const std::string& file, VideoQuality quality, std::string& error);
// Checks as checkRecording, makes the temporary directory and starts the video's encoder.
// False with a one-line message when any of that fails.
bool startRecording(const std::string& file, VideoQuality quality, const VideoPicture& picture, const VideoTags& tags,
                    std::string& error);
// A chapter of that name begins with the next frame.
void recordScene(const std::string& name);
// False with a message once the encode has failed; later frames are then dropped.
bool recordFrame(const uint8_t* pixels64000, const uint8_t* dac768, std::string& error);
// A tick's samples (channels interleaved): the sound's encoder starts with the first.
void recordSound(uint32_t rate, int channels, const int16_t* samples, size_t count);
// From any thread: every wait for an encoder gives up at once (the recording is then
// abandoned).
void giveUpRecordingWaits();
// Ends both encodes, copies the picture and the sound (when there was any) into a temporary
// beside the file, renames it over the file and removes the temporary directory. False with a
// message when any step failed, the file then untouched. A request to quit that comes during a
// wait for an encoder gives the video up.
bool finishRecording(std::string& error);
// Ends the encoders by their process ids and removes everything the recording made.
void abandonRecording();
bool recordingActive();

// How many frames the progress bar counts to: the whole show unless a clip is recorded. The
// recording's end puts it back to the whole show.
void setRecordingLength(int frames);

// The directory of the running recording's files (video, soundtrack, logs); empty when none.
std::string recordingDirectory();

}  // namespace zarno::exports
