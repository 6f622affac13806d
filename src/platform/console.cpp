#include "platform/console.h"

#include <cstdio>

namespace zarno::platform {

void writeLine(std::string_view cp437) {
    const std::string text = cp437ToUtf8(cp437) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void writeDollarText(std::string_view cp437) {
    const auto end = cp437.find('$');
    const std::string text = cp437ToUtf8(cp437.substr(0, end));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace zarno::platform
