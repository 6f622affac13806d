// Keys from standard input: on a terminal without echo and without line editing, from a pipe
// byte by byte. The terminal's settings are put back on every way out, a crash included.
#include "platform/keyboard.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"

namespace zarno::platform {

namespace {

termios Saved{};
termios Raw{};
volatile sig_atomic_t RawActive = 0;
// Set while the terminal is handed back for a stop (Ctrl+Z); the continue takes it again.
volatile sig_atomic_t StoppedWhileRaw = 0;
bool CrashHandlersInstalled = false;
pthread_t TerminalThread{};  // the thread that makes the terminal raw and reads the keys

// Every signal whose default action ends the program while the terminal may be raw, besides
// SIGINT and SIGTERM, which end the program through its own shutdown.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGQUIT, SIGHUP, SIGPIPE};
struct sigaction Previous[sizeof CrashSignals / sizeof CrashSignals[0]];

// The terminal first, then whatever handled the signal before (normally the default action).
void onCrash(int signal) {
    restoreTerminalSettings();
    for (size_t i = 0; i < sizeof CrashSignals / sizeof CrashSignals[0]; ++i)
        if (CrashSignals[i] == signal) sigaction(signal, &Previous[i], nullptr);
    raise(signal);
}

// The terminal's settings and the flag that tells them change together while a stop and a
// continue are held back: a Ctrl+Z between the two would find the flag clear and leave the shell
// a raw terminal, or a continue find it set and take the terminal raw again for a program done
// with it.
struct StopsHeld {
    sigset_t before;
    StopsHeld() {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        sigaddset(&stop, SIGCONT);
        sigprocmask(SIG_BLOCK, &stop, &before);
    }
    ~StopsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
};

void setRaw() {
    const StopsHeld held;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &Raw) == 0) {
        RawActive = 1;
        StoppedWhileRaw = 0;
    }
}

// Raw again, but only in the foreground: from the background the change would stop us again,
// and the next read there stops us until the shell brings us back, which continues us anew.
void takeTerminalAgain() {
    if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
    setRaw();
}

void installStopHandlers();

#if defined(__EMSCRIPTEN__)
// A page runs on one thread and knows no stops.
bool onTerminalThread() { return true; }
void handOnToTerminalThread(int) {}
#else
bool onTerminalThread() { return pthread_equal(pthread_self(), TerminalThread); }
void handOnToTerminalThread(int signal) { pthread_kill(TerminalThread, signal); }
#endif

// Deviation: a stop at a prompt hands the shell the terminal as it was found, and the continue
// takes it raw again; otherwise the prompt would come back echoing and waiting for Enter.
// Any thread may take a stop meant for the process: the thread that changes the terminal
// handles it, where StopsHeld holds it back while the settings and their flag change.
void onStop(int) {
    if (!onTerminalThread()) {
        handOnToTerminalThread(SIGTSTP);
        return;
    }
    const int saved = errno;
    if (RawActive) {
        restoreTerminalSettings();
        StoppedWhileRaw = 1;  // after the restore, which clears it
    }
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // the process stops here; a stop that is not allowed returns at once
    installStopHandlers();
    if (StoppedWhileRaw) takeTerminalAgain();
    errno = saved;
}

// A continue taken by another thread is left to the key wait, which takes the terminal again
// itself; sent on to the terminal thread it would be a new continue, which drops a stop pending.
void onContinue(int) {
    if (!onTerminalThread()) return;
    const int saved = errno;
    if (StoppedWhileRaw || RawActive) takeTerminalAgain();
    errno = saved;
}

// Each handler holds the other back: a continue handled inside the stop's handler, before the
// handler is put back, would take the terminal raw while a stop would still leave it so.
void installStopHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onStop;
    sigaction(SIGTSTP, &action, nullptr);
    action.sa_handler = onContinue;
    sigaction(SIGCONT, &action, nullptr);
}

void installCrashHandlers() {
    if (CrashHandlersInstalled) return;
    CrashHandlersInstalled = true;
    TerminalThread = pthread_self();
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    for (size_t i = 0; i < sizeof CrashSignals / sizeof CrashSignals[0]; ++i) {
        sigaction(CrashSignals[i], &action, &Previous[i]);
        // A signal the program ignores (SIGPIPE) ends nothing, and stays ignored.
        if (Previous[i].sa_handler == SIG_IGN) sigaction(CrashSignals[i], &Previous[i], nullptr);
    }
    installStopHandlers();
}

// Echo and line editing off; signals from the keyboard (Ctrl+C) stay on.
void enterRawMode() {
    if (RawActive || !isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &Saved) != 0) return;
    installCrashHandlers();
    Raw = Saved;
    Raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    Raw.c_cc[VMIN] = 1;
    Raw.c_cc[VTIME] = 0;
    // Saved is complete before the flag says so, so a signal handler never restores half of it.
    setRaw();
}

// One byte, or -1 at the end of the input; waitMs >= 0 gives up (with -2) after that long.
int readInputByte(int waitMs) {
    constexpr int SliceMs = 100;
    for (;;) {
        // A request that came before the read began would not interrupt it.
        if (quitRequested()) return -1;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (waitMs >= 0) {
            if (poll(&in, 1, waitMs) <= 0) return -2;
        } else if (StoppedWhileRaw) {
            // Continued after a stop: nothing is read before the terminal is ours and raw again,
            // which in the background waits for the shell's fg.
            takeTerminalAgain();
            if (StoppedWhileRaw) usleep(SliceMs * 1000);
            continue;
        } else {
            const int ready = poll(&in, 1, SliceMs);
            if (ready < 0 && errno != EINTR) return -1;
            if (ready <= 0) continue;
        }
        unsigned char key = 0;
        const ssize_t got = read(STDIN_FILENO, &key, 1);
        if (got == 1) return key;
        if (got == 0) return -1;
        if (errno != EINTR || quitRequested()) return -1;
    }
}

// A cursor or function key sends an escape sequence whose bytes may be digits; the PC sent a
// code 0 and a scan code that no question takes. The sequence is read whole and stands for
// one escape character.
void skipEscapeSequence() {
    constexpr int SequenceGapMs = 30;
    const int introducer = readInputByte(SequenceGapMs);
    if (introducer != '[' && introducer != 'O') return;
    for (int i = 0; i < 16; ++i) {
        const int b = readInputByte(SequenceGapMs);
        if (b < 0 || (b >= 0x40 && b <= 0x7E)) return;
    }
}

}  // namespace

int readTerminalKey() {
    enterRawMode();
    const int key = readInputByte(-1);
    if (key == 0x1B && RawActive) skipEscapeSequence();
    return key;
}

void restoreTerminalSettings() {
    StoppedWhileRaw = 0;
    if (!RawActive) return;
    const StopsHeld held;
    tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
    RawActive = 0;
}

}  // namespace zarno::platform
