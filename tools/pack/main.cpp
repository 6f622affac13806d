#include <csignal>
#include <string>
#include <vector>

#include "pack/packer.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

namespace {

// A file half written when the tool is ended is removed, then the signal does what it would have.
void onEnd(int signal) {
    zarno::platform::removeUnfinishedFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, onEnd);
    // A file grown past the size limit gets a failed write (reported, old file kept), not a kill.
    std::signal(SIGXFSZ, SIG_IGN);
    zarno::platform::ignoreClosedPipes();
    return zarno::pack::runPackTool(std::vector<std::string>(argv + 1, argv + argc));
}
