// Keys in the page: typed keys, and clicks on the numbered choices of the question on the text
// screen. The tick clock goes on while the page waits for them.
#include "platform/keyboard.h"

#include "platform/platform.h"
#include "platform/web/clock.h"
#include "platform/web/page.h"
#include "platform/web/web_video.h"

namespace zarno::platform {

namespace {
constexpr double KeyPollMs = 20;
}

int readKey() {
    for (;;) {
        if (web::quitAsked()) requestQuit();
        if (quitRequested()) return -1;
        const int key = web::takeKey();
        if (key >= 0) return key;
        int column = 0, row = 0;
        while (web::takeClick(column, row)) {
            const int choice = web::clickedChoice(column, row);
            if (choice >= 0) return choice;
        }
        web::serviceDeadlines();
        web::sleepMs(KeyPollMs);
    }
}

// The page has no terminal to put back.
void restoreTerminal() {}

}  // namespace zarno::platform
