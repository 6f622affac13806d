// The video export: every presented frame piped to one ffmpeg as its indices and palette, the
// soundtrack that the tick audio output mixes piped to another at the same time, then both
// streams copied into the file. Names reach ffmpeg as file: URLs of absolute paths. Everything
// but the start, the finish and the abandon runs on the exports' worker.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zarno::exports {

inline constexpr int ShowFrames = 2291;  // one frame per tick of the whole show
inline constexpr int VideoWidth = 1440;  // 4:3 at 1080 lines
inline constexpr int VideoHeight = 1080;

// Standard: H.264 with AAC sound, for watching and sharing. Archive: every pixel as it was
// shown (FFV1) and the sound as it was mixed (FLAC), in Matroska.
enum class VideoQuality { Standard, Archive };

// The encoder program, searched in PATH; "" means "ffmpeg" (tests point it elsewhere).
void setEncoderProgram(const std::string& program);

// Whether the encoder is there and file can take a video: a name ending in .mp4, .mkv or
// .mov (.mkv for an archive) in a directory that takes new files. False with a one-line
// message.
bool checkRecording(const std::string& file, VideoQuality quality, std::string& error);
// Checks as checkRecording, makes the temporary directory and starts the video's encoder.
// False with a one-line message when any of that fails.
bool startRecording(const std::string& file, VideoQuality quality, std::string& error);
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
