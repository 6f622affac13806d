// Console text. Texts are code page 437 bytes; the console shows them in the terminal's UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace zarno::platform {

void writeLine(std::string_view cp437);
// Writes the text up to (not including) its first '$'.
void writeDollarText(std::string_view cp437);

std::string cp437ToUtf8(std::string_view cp437);

// A console implementation: where the console's text goes (code page 437, line feeds as they
// are), where keys come from and how the terminal is put back (readKey and restoreTerminal in
// keyboard.h). The terminal of the process is the one in use unless another is chosen.
struct ConsoleService {
    void (*write)(std::string_view cp437);
    int (*readKey)();
    void (*restore)();
};

// Standard output and standard input's terminal.
extern const ConsoleService TerminalConsole;

// The console from now on.
void useConsole(const ConsoleService& console);

}  // namespace zarno::platform
