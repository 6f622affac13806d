// The console in the page: text on the text screen, and in UTF-8 on the browser's console;
// keys typed, and clicks on the numbered choices of the question on the screen. The page clock
// goes on while the page waits for a key.
#include <cstdio>
#include <utility>

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/web/page.h"
#include "platform/web/page_clock.h"
#include "platform/web/screen.h"
#include "platform/web/web_platform.h"

namespace zarno::platform::web {

namespace {

constexpr double KeyPollMs = 20;

bool FirstWrite = true;

void write(std::string_view cp437) {
    writeText(cp437);
    std::fputs(cp437ToUtf8(cp437).c_str(), stdout);
    std::fflush(stdout);
    // The program's first text is painted at once, while start-up goes on.
    if (std::exchange(FirstWrite, false)) sleepMs(0);
}

// Deviation: besides the keys, a click on a numbered choice answers a question, for a page that
// may have no keyboard.
int readKey() {
    for (;;) {
        if (quitAsked()) requestQuit();
        if (quitRequested()) return -1;
        const int key = takeKey();
        if (key >= 0) return key;
        int column = 0, row = 0;
        while (takeClick(column, row)) {
            const int choice = clickedChoice(column, row);
            if (choice >= 0) return choice;
        }
        serveDeadlines();
        sleepMs(KeyPollMs);
    }
}

// The page has no terminal to put back; as the program ends, the screen's last state goes on the canvas.
void restore() { updateCanvas(); }

}  // namespace

const ConsoleService PageConsole = {write, readKey, restore};

}  // namespace zarno::platform::web
