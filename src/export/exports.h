// Where presented frames go besides the screen: frame log, PNG frames, video export, contact
// sheet. The driver feeds them through the present and scene observers.
#pragma once
#include <cstdint>
#include <string>

namespace zarno::exports {

struct SinkOptions {
    std::string frameLog;
    std::string framesDir;
    std::string record;
    std::string contactSheet;
};

// False with a one-line message in error when a sink cannot be opened.
bool openSinks(const SinkOptions& options, std::string& error);
// Called once per present, after the wait for the tick.
void framePresented(const uint8_t* pixels64000, const uint8_t* dac768, uint16_t tickCount);
// The scene the following frames belong to (for the log and the contact sheet).
void markScene(const char* name);
// False with a message when finishing a sink failed (an encoder that did not finish).
bool closeSinks(std::string& error);

}  // namespace zarno::exports
