#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/whole_file.h"

namespace zarno::platform {

namespace {
std::atomic<bool> QuitFlag{false};
std::atomic<unsigned> QuitCount{0};
std::atomic<int> Abandoning{0};
void (*ExitNotice)(int code) = nullptr;
void (*ReportSink)(const std::string& line) = nullptr;
int FirstPrintError = 0;  // why the first write of printOut that failed did

void onQuitSignal(int signal) {
    if (signal == SIGHUP || signal == SIGQUIT) {
        int none = 0;
        Abandoning.compare_exchange_strong(none, signal);
    }
    QuitCount.fetch_add(1);
    QuitFlag.store(true);
}
}  // namespace

bool quitRequested() { return QuitFlag.load(); }

void requestQuit() {
    QuitCount.fetch_add(1);
    QuitFlag.store(true);
}

void clearQuit() {
    QuitFlag.store(false);
    QuitCount.store(0);
    Abandoning.store(0);
}

unsigned quitRequests() { return QuitCount.load(); }

int abandoningSignal() { return Abandoning.load(); }

void installQuitSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read or write returns and sees the flag
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    // A file that would grow past the size limit gets a failed write, which is reported and
    // cleaned up, instead of the signal that would end the program on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
}

void ignoreClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

void printOut(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) == EOF && FirstPrintError == 0) FirstPrintError = errno;
}

int finishPrinting(const char* program, int code) {
    // A text longer than the stream's buffer failed while it was written, not at the flush: why
    // is what printOut kept, or else what errno still holds.
    const int earlier = std::ferror(stdout) ? (FirstPrintError ? FirstPrintError : errno) : 0;
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    const int error = errno ? errno : earlier ? earlier : EIO;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(error));
    return code == 0 ? 1 : code;
}

void setReportSink(void (*sink)(const std::string& line)) { ReportSink = sink; }

bool reportLine(const std::string& line) {
    if (ReportSink) {
        ReportSink(line);
        return true;
    }
    printOut(line + "\n");
    return finishPrinting("zarno2", 0) == 0;
}

void setExitNotice(void (*notice)(int code)) { ExitNotice = notice; }

void endProcess(int code) {
    restoreTerminal();
    removeUnfinishedFiles();
    std::fflush(stdout);
    std::fflush(stderr);
    if (ExitNotice && Abandoning.load() == 0) ExitNotice(code);
    if (const int signal = Abandoning.load()) {
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        std::raise(signal);
    }
    std::_Exit(code);
}

}  // namespace zarno::platform
