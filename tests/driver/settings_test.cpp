// The settings file as a user writes it: read before the command line, which overrides it; a bad
// file ends the program with one line naming the file, the line and the key.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno {
namespace {

// The macro and the literal are joined at compile time, so the macro has to expand to a string
// literal.
const std::string Program = ZARNO_BUILD_DIR "/zarno2";

// What lies where the settings file should be.
enum class Place { File, Nothing, Directory, Fifo, Unreadable, Large };

// One run of the program: what is put in the settings file's place, the arguments, and what must
// come out. The text is written only for File and Unreadable; the other places ignore it.
struct SettingsCase {
    const char* what;
    Place place;
    // A std::string and not a C string, because one case holds a zero byte in the middle and
    // passes its length, 15, so that the rest is not cut off.
    std::string text;
    std::vector<std::string> args;
    // A value of 2 also switches on the checks that stdout is empty and stderr is a single line.
    int exitCode;
    // A leading and a trailing newline in an entry tie it to a whole output line, so "\nsound =
    // none\n" cannot match inside a longer one.
    std::vector<std::string> expected;  // each in stdout or stderr; "@" stands for the file's path
};

// gtest finds this overload by the argument's type and shows the case by its description instead
// of dumping the struct.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.what; }

// XDG_CONFIG_HOME points at a directory of the test's own for as long as the object lives.
class PrivateConfigHome {
public:
    // Has to run before place(), which needs the zarno2 directory to exist, and before the launch,
    // which has to see the changed variable.
    PrivateConfigHome() {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        // Copied now, because setenv below may invalidate the pointer that getenv returned. A null
        // pointer must not reach the string.
        if (previous) previous_ = previous;
        // Keeps an unset variable apart from one set to the empty string, which previous_ alone
        // could not do.
        hadPrevious_ = previous != nullptr;
        setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
        std::filesystem::create_directories(home.path / "zarno2");
    }
    // Puts back the exact earlier state, unset included. The body runs before the member home is
    // destroyed, so the variable no longer names the directory by then.
    ~PrivateConfigHome() {
        if (hadPrevious_)
            setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // The one source of the path, used both to create the file and to fill in "@" in the expected
    // texts, so the two cannot drift apart.
    std::string settingsFile() const { return home / "zarno2/zarno2.conf"; }
    test::ScratchDirectory home;

private:
    std::string previous_;
    bool hadPrevious_ = false;
};

// Creates at the path whatever the case asks for. The parent directory must exist already, since
// none of these calls makes it.
void place(const SettingsCase& c, const std::string& path) {
    switch (c.place) {
        case Place::File:
        case Place::Unreadable:
            // Binary mode keeps CRLF, zero and control bytes as the case wrote them. The temporary
            // stream is closed at the end of this statement, so the text is on disk before the
            // mode changes.
            std::ofstream(path, std::ios::binary) << c.text;
            // Comes after the writing, because a file of mode 0 could not be opened for it by an
            // ordinary user.
            if (c.place == Place::Unreadable) chmod(path.c_str(), 0);
            break;
        // 70000 bytes exceed the limit of 65536 named in the expected message. As they form one
        // long comment line, the content itself gives no cause for an error and only the size
        // does.
        case Place::Large: std::ofstream(path, std::ios::binary) << std::string(70000, '#'); break;
        case Place::Directory: std::filesystem::create_directory(path); break;
        // Nobody opens the writing end, so a plain blocking open for reading would wait forever.
        // The program has to notice the file type first.
        case Place::Fifo: mkfifo(path.c_str(), 0600); break;
        // The directory is there but the file is not, which is the ordinary state of a user
        // without settings.
        case Place::Nothing: break;
    }
}

// Puts the real path in for each "@": with the path /t/c, "zarno2: @:2:" becomes "zarno2:
// /t/c:2:". The search goes on behind the inserted path, so an "@" within the path is not replaced
// again, which would never end.
std::string withPath(std::string text, const std::string& path) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size()))
        text.replace(at, 1, path);
    return text;
}

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

// Runs the real program as a child process, so the file, the environment and the command line are
// tested together.
TEST_P(SettingsFile, GivesTheSettingsOrOneLineAndTheExitCode) {
    const SettingsCase& c = GetParam();
    // Root reads a file whatever its mode; the directory case covers an unreadable file there.
    if (c.place == Place::Unreadable && geteuid() == 0) GTEST_SKIP() << "root can read a file of mode 000";
    // Lives until the end of the test, so the variable still points at the private directory while
    // the program runs.
    PrivateConfigHome config;
    place(c, config.settingsFile());
    std::vector<std::string> args = {Program};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::Outcome r = test::launch(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << test::report(r);
    // Both streams are joined for the search, so a case need not say which one carries the text.
    // The full output is shown on a mismatch.
    for (const std::string& e : c.expected)
        EXPECT_NE((r.out + r.err).find(withPath(e, config.settingsFile())), std::string::npos)
            << "expected: " << withPath(e, config.settingsFile()) << "\n"
            << r.out << r.err;
    // Exit code 2 means the settings were refused: no part of the normal output may have appeared,
    // and the first newline in stderr must also be its last byte, so a second line fails.
    if (c.exitCode == 2) {
        EXPECT_EQ(r.out, "") << "nothing but the error";
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

// Shared by the cases that check the settings by having them printed back, without running the
// show.
const std::vector<std::string> PrintConfig = {"--print-config"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    ::testing::Values(
        SettingsCase{"every setting", Place::File, "fullscreen = yes\nsound = gus\npack = my.pak\n", PrintConfig, 0,
                     {"settings from @ and the command line", "\nfullscreen = yes\n", "\nsound = gus\n",
                      "\npack = my.pak\n"}},
        SettingsCase{"comments, blank lines, spaces and CRLF", Place::File, "# mine\r\n\r\n  sound=none \t\r\n",
                     PrintConfig, 0, {"\nsound = none\n"}},
        SettingsCase{"the later line wins and an empty value is the default", Place::File,
                     "sound = gus\nfullscreen = yes\nsound =\n", PrintConfig, 0, {"\nsound = ask\n", "fullscreen = yes"}},
        SettingsCase{"a value holding = and #", Place::File, "pack = a=b#c.pak\n", PrintConfig, 0,
                     {"\npack = a=b#c.pak\n"}},
        SettingsCase{"the command line overrides the file", Place::File, "sound = gus\nfullscreen = yes\n",
                     {"--print-config", "--sound", "none", "--fullscreen=no"}, 0,
                     {"\nsound = none\n", "\nfullscreen = no\n"}},
        SettingsCase{"no file", Place::Nothing, "", PrintConfig, 0, {"no settings file at @", "\nsound = ask\n"}},
        SettingsCase{"--no-config reads no file, not even a bad one", Place::File, "colour = red\n",
                     {"--no-config", "--print-config"}, 0, {"(--no-config)", "\nsound = ask\n"}},
        SettingsCase{"--help is answered before the file is read", Place::File, "colour = red\n", {"--help"}, 0,
                     {"usage: zarno2"}},
        SettingsCase{"the settings reach the show", Place::File, "sound = none\n", {"--headless"}, 0,
                     {"ZARNO 2: Los Rulomes de la Zarno"}},
        SettingsCase{"unknown key", Place::File, "sound = gus\ncolour = red\n", PrintConfig, 2,
                     {"zarno2: @:2: unknown key 'colour'\n"}},
        SettingsCase{"an option with its dashes is no key", Place::File, "--sound = gus\n", PrintConfig, 2,
                     {"zarno2: @:1: unknown key '--sound'\n"}},
        SettingsCase{"bad value", Place::File, "\nsound = loud\n", PrintConfig, 2,
                     {"zarno2: @:2: sound takes ask, none or gus, not loud\n"}},
        SettingsCase{"bad switch value", Place::File, "fullscreen = maybe\n", PrintConfig, 2,
                     {"zarno2: @:1: fullscreen takes yes or no, not maybe\n"}},
        SettingsCase{"a line without =", Place::File, "# fine\nfullscreen\n", PrintConfig, 2,
                     {"zarno2: @:2: not a key = value line\n"}},
        SettingsCase{"a line with no key", Place::File, " = yes\n", PrintConfig, 2,
                     {"zarno2: @:1: not a key = value line\n"}},
        SettingsCase{"an option of one run", Place::File, "record = show.mp4\n", PrintConfig, 2,
                     {"zarno2: @:1: record is given on the command line only\n"}},
        SettingsCase{"a directory in the file's place", Place::Directory, "", PrintConfig, 2,
                     {"zarno2: @: cannot be read: is a directory\n"}},
        SettingsCase{"a FIFO in the file's place does not hold the start-up", Place::Fifo, "", PrintConfig, 2,
                     {"zarno2: @: cannot be read: not a regular file\n"}},
        SettingsCase{"a file too large", Place::Large, "", PrintConfig, 2,
                     {"zarno2: @: cannot be read: holds 70000 bytes, more than the 65536 allowed\n"}},
        SettingsCase{"an unreadable file", Place::Unreadable, "sound = gus\n", PrintConfig, 2,
                     {"zarno2: @: cannot be read: Permission denied\n"}},
        SettingsCase{"a bad file stops the show before it starts", Place::File, "sound = loud\n", {"--headless"}, 2,
                     {"sound takes ask, none or gus"}},
        SettingsCase{"bytes that are no text do not cut the line", Place::File, std::string("sound = lo\0ud\x01\n", 15),
                     PrintConfig, 2, {"zarno2: @:1: sound takes ask, none or gus, not lo\\x00ud\\x01\n"}},
        SettingsCase{"a value with blanks at its ends does not read back", Place::Nothing, "",
                     {"--print-config", "--shots", " shots"}, 2,
                     {"zarno2: --print-config: shots \" shots\" cannot be written as a setting"}},
        SettingsCase{"nor does one with a line break", Place::Nothing, "", {"--print-config", "--shots", "a\nb"}, 2,
                     {"zarno2: --print-config: shots \"a\\x0Ab\" cannot be written as a setting"}}));
// clang-format on

}  // namespace
}  // namespace zarno
