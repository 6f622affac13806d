// The page around the program: the calls between the C++ side and the page's script.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarno::platform::web {

// The show's clock in milliseconds: the page's monotonic clock with the time the tab spent
// hidden taken out, so that a hidden tab stops the show and a shown one goes on where it was.
// Deviation: the PC's timer never stopped; a browser's background tab would throttle and then
// jump, so the page pauses picture and music together instead.
double nowMs();
// Hands the page the control for ms milliseconds (the program's stack is kept meanwhile), with
// the canvas brought up to date.
void sleepMs(double ms);

// The next key the viewer typed (a character code 0-255), or -1.
int takeKey();
// The next click on the text screen as a cell, or false.
bool takeClick(int& column, int& row);
// True once the viewer asked to end the show (Esc, or another file to play).
bool quitAsked();

// Shows rgba (width x height, four bytes a pixel) on the screen canvas: the text screen, or the
// picture at 320x200 or drawn at the canvas's size on the screen (the CRT look).
void showPicture(const uint8_t* rgba, int width, int height, bool text);
// The next control the viewer used in the page (a ViewerKey and its value), or -1.
int takeCommand(uint32_t& value);
// The page's seek bar, time, play button and volume follow the viewer.
void tellState(uint32_t frame, uint32_t frames, bool paused, int volume, bool muted);
// The canvas's size on the screen in device pixels; false when it is not shown.
bool canvasSize(int& width, int& height);
// Full screen on and off, where the page can switch it without a key or click of the viewer's.
void switchFullScreen();
// Hands frames frames of 16-bit samples (channels interleaved) to the page's audio output.
void playAudio(const int16_t* samples, size_t frames, int channels, uint32_t rate);
// A line for the console and the page's frame log.
void logLine(std::string_view text);

// The inspector's panels beside the canvas (rgba, width x height, four bytes a pixel), or none.
void showPanel(const uint8_t* rgba, int width, int height);
void hidePanel();
// What the page's test hooks read as the inspector's JSON: the state, or the palette.
void setInspectionSource(std::string (*source)(bool palette));

}  // namespace zarno::platform::web
