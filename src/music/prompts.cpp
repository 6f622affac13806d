// The four sound questions, one accepted key each.
#include "music/prompts.h"

#include <string>

#include "music/playback.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace zarno {

namespace {

bool Scripted = false;
std::string ScriptedKeys;
size_t ScriptedNext = 0;

int nextKey() {
    if (!Scripted) return platform::readKey();
    return ScriptedNext < ScriptedKeys.size() ? static_cast<unsigned char>(ScriptedKeys[ScriptedNext++]) : -1;
}

// Writes the question's two lines, then waits for one of the keys "1" to the choice count;
// gives the answer's index from 0, or -1 when no key can come.
int ask(const char* question, const char* choices, int choiceCount) {
    platform::writeLine(question);
    platform::writeLine(choices);
    for (;;) {
        const int key = nextKey();
        if (key < 0) return -1;
        if (key >= '1' && key < '1' + choiceCount) return key - '1';
    }
}

// Deviation: the keyboard could not run dry; a closed standard input or Ctrl+C ends the
// questions with a line of its own instead of waiting forever.
bool noAnswer() {
    platform::restoreTerminal();
    platform::writeLine(platform::quitRequested() ? "No answer to the sound questions: the program was interrupted"
                                                  : "No answer to the sound questions: standard input ended");
    return false;
}

}  // namespace

void setScriptedAnswers(const char* keys) {
    Scripted = keys != nullptr;
    ScriptedKeys = keys ? keys : "";
    ScriptedNext = 0;
}

bool chooseSoundSetup() {
    constexpr int16_t Ports[] = {0x210, 0x220, 0x230, 0x240};
    constexpr uint8_t Irqs[] = {1, 3, 5, 7, 11};
    constexpr uint8_t Dmas[] = {1, 3};

    const int device = ask("Sound...", "1) gus      2) sb/nosound", 2);
    if (device < 0) return noAnswer();
    SoundSettings.deviceNumber = int16_t(device);
    if (device == 1) {
        platform::restoreTerminal();
        return true;
    }
    const int port = ask("Porto...", "1) 210h     2) 220h     3) 230h     4) 240h", 4);
    if (port < 0) return noAnswer();
    SoundSettings.port = Ports[port];
    const int irq = ask("IRQ...", "1) irq 1    2) irq 3    3) irq 5    4) irq 7     5) irq 11", 5);
    if (irq < 0) return noAnswer();
    SoundSettings.irq = Irqs[irq];
    const int dma = ask("DMA...", "1) dma 1    2) dma 3", 2);
    if (dma < 0) return noAnswer();
    SoundSettings.dma = Dmas[dma];
    platform::restoreTerminal();
    return true;
}

}  // namespace zarno
