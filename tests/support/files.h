// The tests' one reader of files and directories.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zarno::test {

// The whole file, byte for byte; "" when it cannot be read.
std::string readFile(const std::string& path);

// The text's lines, without their line feeds.
std::vector<std::string> textLines(const std::string& text);

// True when a line of the text begins with start (also after a carriage return, as a terminal's
// line that was drawn over).
bool hasLine(const std::string& text, const std::string& start);

// The names in a directory, sorted (for "nothing new was left here").
std::vector<std::string> entries(const std::filesystem::path& directory);

}  // namespace zarno::test
