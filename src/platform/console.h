// Console text. Texts are code page 437 bytes; the console shows them in the terminal's UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace zarno::platform {

void writeLine(std::string_view cp437);
// Writes the text up to (not including) its first '$'.
void writeDollarText(std::string_view cp437);

std::string cp437ToUtf8(std::string_view cp437);

}  // namespace zarno::platform
