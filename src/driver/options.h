// The program's options in one table, read by the command line, the settings file, the page's
// address, --help and --print-config. A new option is one entry in optionTable(); when it is a
// setting, the settings file takes it under its long name, and when it has a page name the page's
// address takes it under that.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/lifecycle.h"

namespace zarno {

// What only the page's address asks for.
struct PageRequest {
    bool virtualClock = false;  // one tick per present, as fast as the page can draw
    bool frameLog = false;      // the frame log on the console and in the page
    uint32_t holdFrame = 0;     // stop on this frame and keep it on the screen (0: never)
};

struct ProgramOptions : ShowOptions {
    bool help = false;
    bool version = false;
    bool noConfig = false;
    bool printConfig = false;
    PageRequest page;
};

enum class Scope {
    Setting,      // on the command line and in the settings file
    CommandLine,  // one run's request: an action, a mode or an output
    Page,         // in the page's address only
};

// Why a value is refused: what the option takes ("takes yes or no"), which the message completes
// with the value as its reader wrote it ("..., not maybe"), or else a reason of its own, said
// after the value ("--start 9999: the show has frames 1 to 2291").
struct Refusal {
    std::string takes, reason;
};

struct Option {
    std::string name;       // the long option without its dashes, and the settings key
    char shortName = 0;     // 0 when there is none
    std::string valueName;  // "" for a switch; otherwise as the help shows it: "FILE", "ask|none|gus"
    std::string help;
    Scope scope = Scope::CommandLine;
    // Takes a value ("yes" or "no" for a switch) into its typed field; false with why the value
    // is refused.
    std::function<bool(ProgramOptions&, const std::string& value, Refusal& why)> set;
    // The value in force, written as the settings file writes it.
    std::function<std::string(const ProgramOptions&)> get;
    bool valueOptional = false;  // the value may be left out, which gives it "yes", as a switch
    std::string pageName = {};   // its name in the page's address; "" when the page does not take it
};

const std::vector<Option>& optionTable();

// "zarno2 <version>", the version being the build's.
std::string versionLine();
std::string helpText();

// Every option of the command line over o; false with a one-line error (bytes that are no text
// written as \xHH, as in applySettings).
bool applyCommandLine(const std::vector<std::string>& args, ProgramOptions& o, std::string& error);

// Every "key = value" line of a settings file over o; false with a one-line error that names
// the file, the line and the key. Blank lines and lines starting with # are skipped; an empty
// value puts the setting back to its default.
bool applySettings(const std::string& text, const std::string& fileName, ProgramOptions& o, std::string& error);

// The page's address's query ("?sound=gus&t=1:05.3", with or without its '?') over o, through
// the table's page names. A parameter the page does not take is passed over (an address carries
// others, as utm_source); false with a one-line error for a bad value of one it takes or one given
// twice.
bool applyPageQuery(std::string_view query, ProgramOptions& o, std::string& error);

// Every setting in force, one "key = value" line each, in the settings file's form.
std::string settingsText(const ProgramOptions& o);
// Whether settingsText(o) reads back as o's settings: no value holds a line break or begins or
// ends with a blank, which the file's form cannot keep. False with a one-line error.
bool settingsReadBack(const ProgramOptions& o, std::string& error);

// What the options imply: a recording, a contact sheet, the sound alone, the audio hash or an
// inspection is made on the virtual clock, and an inspection answers no sound question it was
// not given.
void settleOptions(ProgramOptions& o);

// Whether the show has the places --start and --end name: the built-in pack's show has its fixed
// length; the show of a pack given with --pack is mapped before it plays, and checked then.
bool checkPlaces(const ProgramOptions& o, std::string& error);

}  // namespace zarno
