// The video export: every presented frame piped to ffmpeg, then muxed with the soundtrack that
// the tick audio output wrote. Names reach ffmpeg as file: URLs of absolute paths.
#pragma once
#include <cstdint>
#include <string>

namespace zarno::exports {

inline constexpr int ShowFrames = 2291;  // one frame per tick of the whole show
inline constexpr int VideoWidth = 1440;  // 4:3 at 1080 lines
inline constexpr int VideoHeight = 1080;

// The encoder program, searched in PATH; "" means "ffmpeg" (tests point it elsewhere).
void setEncoderProgram(const std::string& program);

// Whether the encoder is there and file can take a video: a name ending in .mp4, .mkv or
// .mov in a directory that takes new files. False with a one-line message.
bool checkRecording(const std::string& file, std::string& error);
// Checks as checkRecording, makes the temporary directory, starts the encoder and takes the
// tick audio as the soundtrack. False with a one-line message when any of that fails.
bool startRecording(const std::string& file, std::string& error);
// False with a message once the encoder has failed; later frames are then dropped.
bool recordFrame(const uint8_t* pixels64000, const uint8_t* dac768, std::string& error);
// Ends the encode, muxes the soundtrack when one was captured into a temporary beside the file,
// renames it over the file and removes the temporary directory. False with a message when any
// step failed, the file then untouched. A request to quit that comes during a wait for the
// encoder gives the video up.
bool finishRecording(std::string& error);
// Ends the encoder by its process id and removes everything the recording made.
void abandonRecording();
bool recordingActive();

// How many frames the progress bar counts to: the whole show unless a clip is recorded. The
// recording's end puts it back to the whole show.
void setRecordingLength(int frames);

// The directory of the running recording's files (video, soundtrack, logs); empty when none.
std::string recordingDirectory();

}  // namespace zarno::exports
