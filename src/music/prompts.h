#pragma once

namespace zarno {

// The four questions; false when the input ended before they were answered (message written).
bool chooseSoundSetup();

}  // namespace zarno

namespace zarno {

// --sound none / --sound gus: the answers are given instead of read (the prompts still print).
void setScriptedAnswers(const char* keys);

}  // namespace zarno
