/*
 * Sends console text, key reads and the restore through one replaceable table of functions, which
 * starts as the process's own terminal.
 */
#include "platform/console.h"

#include <cstdio>

#include "platform/keyboard.h"

namespace zarno::platform {

namespace {

void writeToStandardOutput(std::string_view cp437) {
    const std::string text = cp437ToUtf8(cp437);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

const ConsoleService* Console = &TerminalConsole;

}  // namespace

const ConsoleService TerminalConsole = {writeToStandardOutput, readTerminalKey, restoreTerminalSettings};

void useConsole(const ConsoleService& console) { Console = &console; }

void writeLine(std::string_view cp437) { Console->write(std::string(cp437) + "\n"); }

// Without a '$', find gives npos and substr keeps the whole text; "Hi$x" writes "Hi" with no line
// feed.
void writeDollarText(std::string_view cp437) { Console->write(cp437.substr(0, cp437.find('$'))); }

int readKey() { return Console->readKey(); }

void restoreTerminal() { Console->restore(); }

}  // namespace zarno::platform
