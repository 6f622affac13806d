// The program's options in one table, read by the command line, the settings file, --help and
// --print-config. A new option is one entry in optionTable(); when it is a setting, the settings
// file takes it under its long name.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/lifecycle.h"

namespace zarno {

struct ProgramOptions : ShowOptions {
    bool help = false;
    bool version = false;
    bool noConfig = false;
    bool printConfig = false;
};

enum class Scope {
    Setting,      // on the command line and in the settings file
    CommandLine,  // one run's request: an action, a mode or an output
};

struct Option {
    std::string name;       // the long option without its dashes, and the settings key
    char shortName = 0;     // 0 when there is none
    std::string valueName;  // "" for a switch; otherwise as the help shows it: "FILE", "ask|none|gus"
    std::string help;
    Scope scope = Scope::CommandLine;
    // Takes a value ("yes" or "no" for a switch); false with why the value is refused, as
    // "takes yes or no, not maybe".
    std::function<bool(ProgramOptions&, const std::string& value, std::string& why)> set;
    // The value in force, written as the settings file writes it.
    std::function<std::string(const ProgramOptions&)> get;
    bool valueOptional = false;  // the value may be left out, which gives it "yes", as a switch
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
