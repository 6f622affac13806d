// Console text in the page: on the text screen, and in UTF-8 to the browser's console.
#include "platform/console.h"

#include <cstdio>

#include "platform/web/web_video.h"

namespace zarno::platform {

void writeLine(std::string_view cp437) {
    web::writeText(cp437);
    web::writeText("\n");
    std::puts(cp437ToUtf8(cp437).c_str());
}

void writeDollarText(std::string_view cp437) {
    const std::string_view text = cp437.substr(0, cp437.find('$'));
    web::writeText(text);
    std::fputs(cp437ToUtf8(text).c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace zarno::platform
