#include "driver/options.h"

#include <algorithm>

#include "display/blur.h"
#include "driver/show_places.h"
#include "driver/viewer.h"
#include "export/recorder.h"
#include "view/picture.h"
#include "view/volume.h"

namespace zarno {

namespace {

std::string joinChoices(const std::vector<std::string>& choices, std::string_view last) {
    std::string out;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) out += i + 1 == choices.size() ? std::string(last) : std::string(", ");
        out += choices[i];
    }
    return out;
}

Option toggle(std::string name, char shortName, bool ProgramOptions::*field, std::string help, Scope scope) {
    return {name,
            shortName,
            "",
            std::move(help),
            scope,
            [field](ProgramOptions& o, const std::string& value, std::string& why) {
                if (value != "yes" && value != "no") {
                    why = "takes yes or no, not " + value;
                    return false;
                }
                o.*field = value == "yes";
                return true;
            },
            [field](const ProgramOptions& o) { return std::string(o.*field ? "yes" : "no"); }};
}

Option text(std::string name, std::string valueName, std::string ShowOptions::*field, std::string help, Scope scope) {
    return {name,
            0,
            std::move(valueName),
            std::move(help),
            scope,
            [field](ProgramOptions& o, const std::string& value, std::string&) {
                o.*field = value;
                return true;
            },
            [field](const ProgramOptions& o) { return o.*field; }};
}

Option choice(std::string name, std::vector<std::string> choices, std::string ShowOptions::*field, std::string help,
              Scope scope) {
    std::string valueName = choices.front();
    for (size_t i = 1; i < choices.size(); ++i) valueName += "|" + choices[i];
    return {name,
            0,
            valueName,
            std::move(help),
            scope,
            [field, choices](ProgramOptions& o, const std::string& value, std::string& why) {
                if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
                    why = "takes " + joinChoices(choices, " or ") + ", not " + value;
                    return false;
                }
                o.*field = value;
                return true;
            },
            [field](const ProgramOptions& o) { return o.*field; }};
}

// Every variant gives the same frames; choosing one is for timing them.
Option blurChoice() {
    std::vector<std::string> names = {"fastest"};
    for (BlurVariant v : AllBlurVariants)
        if (blurVariantBuiltIn(v)) names.push_back(blurVariantName(v));
    Option option =
        choice("blur", names, &ShowOptions::blur, "the blur code to run, to time it (same frames)", Scope::CommandLine);
    option.valueName = "VARIANT";
    option.set = [take = option.set](ProgramOptions& o, const std::string& value, std::string& why) {
        if (!take(o, value, why)) return false;
        const auto variant = findBlurVariant(value);
        if (variant && !blurVariantAvailable(*variant)) {
            why = value + " is not run by this processor";
            return false;
        }
        return true;
    };
    return option;
}

// A place in the show for --start and --end, checked here against the show's fixed length; where
// a scene begins is known once a replay has mapped the show.
Option place(std::string name, std::string ShowOptions::*field, std::string help) {
    Option option = text(name, "PLACE", field, std::move(help), Scope::CommandLine);
    option.set = [field](ProgramOptions& o, const std::string& value, std::string& why) {
        Place parsed;
        if (!parsePlace(value, parsed, why) || !placeWithin(parsed, exports::ShowFrames, why)) {
            why = value + ": " + why;
            return false;
        }
        o.*field = value;
        return true;
    };
    return option;
}

// The video's quality: its choices named in the help line, not in the label.
Option quality() {
    Option option = choice("quality", {"standard", "archive"}, &ShowOptions::quality,
                           "standard (H.264) or archive (lossless) video", Scope::CommandLine);
    option.valueName = "KIND";
    return option;
}

// A frame of the show by its number; the places of --start and --end are not taken here.
Option inspectFrame() {
    return {"inspect-frame",
            0,
            "N",
            "frame N stage by stage, into the --to directory",
            Scope::CommandLine,
            [](ProgramOptions& o, const std::string& value, std::string& why) {
                const bool digits =
                    !value.empty() && value.size() <= 9 &&
                    std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
                const long frame = digits ? std::stol(value) : 0;
                if (frame < 1 || frame > exports::ShowFrames) {
                    why = "takes a frame number from 1 to " + std::to_string(exports::ShowFrames) + ", not " + value;
                    return false;
                }
                o.inspectFrame = static_cast<uint32_t>(frame);
                return true;
            },
            [](const ProgramOptions& o) { return o.inspectFrame ? std::to_string(o.inspectFrame) : std::string(); }};
}

// --inspect-frame and --to come together, and the frame is played to from the show's start.
bool checkInspectRequest(const ProgramOptions& o, std::string& error) {
    if (o.inspectFrame != 0 && o.inspectTo.empty())
        error = "--inspect-frame needs --to DIR";
    else if (o.inspectFrame == 0 && !o.inspectTo.empty())
        error = "--to names where --inspect-frame writes, and no --inspect-frame is given";
    else if (o.inspectFrame != 0 && (!o.start.empty() || !o.end.empty()))
        error = "--inspect-frame plays the show up to its frame, without --start or --end";
    return error.empty();
}

// The look: a name, or yes (the VGA look) and no (sharp pixels); --crt alone is yes.
Option crtLook() {
    Option option = {"crt",
                     0,
                     "LOOK",
                     "a monitor's look: " + view::lookNames() + " (C)",
                     Scope::Setting,
                     [](ProgramOptions& o, const std::string& value, std::string& why) {
                         const std::string name = value == "yes"  ? std::string(view::lookName(view::DefaultCrtLook))
                                                  : value == "no" ? std::string(view::lookName(view::Look::Sharp))
                                                                  : value;
                         if (!view::findLook(name)) {
                             why = "takes " + view::lookNames() + ", or yes or no, not " + value;
                             return false;
                         }
                         o.crt = name;
                         return true;
                     },
                     [](const ProgramOptions& o) { return o.crt; }};
    option.valueOptional = true;
    return option;
}

Option frameSize() {
    return {"size",
            0,
            "LINES|WxH",
            "the size of the video, --frames and Shift+F12",
            Scope::CommandLine,
            [](ProgramOptions& o, const std::string& value, std::string& why) {
                if (view::parseFrameSize(value)) {
                    o.size = value;
                    return true;
                }
                why = "takes " + std::string(view::FrameSizeForms) + ", not " + value;
                return false;
            },
            [](const ProgramOptions& o) { return o.size; }};
}

Option volume() {
    return {"volume",
            0,
            "0..100",
            "the music's loudness as heard (+, -, M)",
            Scope::Setting,
            [](ProgramOptions& o, const std::string& value, std::string& why) {
                if (view::parseVolume(value, o.volume)) return true;
                why = "takes a whole number from 0 to 100, not " + value;
                return false;
            },
            [](const ProgramOptions& o) { return std::to_string(o.volume); }};
}

// Deviation: the original read no command line and no settings; these are desktop conveniences.
std::vector<Option> buildTable() {
    using S = ShowOptions;
    using P = ProgramOptions;
    return {
        toggle("help", 'h', &P::help, "print this help and exit", Scope::CommandLine),
        toggle("version", 'V', &P::version, "print the version and exit", Scope::CommandLine),
        choice("sound", {"ask", "none", "gus"}, &S::sound, "answer the sound questions: with music or silent",
               Scope::Setting),
        toggle("fullscreen", 0, &S::fullscreen, "start in full screen (F toggles it)", Scope::Setting),
        text("pack", "FILE", &S::pack, "play the show with another pack, checked first", Scope::Setting),
        toggle("headless", 0, &S::headless, "no window: the show on the virtual clock", Scope::CommandLine),
        text("frame-log", "FILE", &S::frameLog, "a line per frame: number, ticks, hash, scene", Scope::CommandLine),
        text("frames", "DIR", &S::framesDir, "every frame as a PNG: indexed, or at --size", Scope::CommandLine),
        text("record", "FILE.mp4", &S::record, "the show as a video with sound (needs ffmpeg)", Scope::CommandLine),
        quality(),
        frameSize(),
        text("audio", "FILE.wav", &S::audio, "the mixed sound alone, as WAV or FLAC", Scope::CommandLine),
        text("contact-sheet", "FILE.png", &S::contactSheet, "one frame from the middle of every scene",
             Scope::CommandLine),
        choice("pacing", {"host", "exact"}, &S::pacing, "on the display's refresh, or timed exactly", Scope::Setting),
        choice("scale", {"fit", "integer"}, &S::scale, "fit the window, or whole lines per picture line",
               Scope::Setting),
        choice("aspect", {"4:3", "square"}, &S::aspect, "4:3 as on the PC's monitor, or square pixels", Scope::Setting),
        crtLook(),
        volume(),
        text("shots", "DIR", &S::shots, "where F12 and Shift+F12 save screenshots", Scope::Setting),
        toggle("inspect", 0, &S::inspect, "open the inspector at the start (I toggles it)", Scope::Setting),
        place("start", &S::start, "begin at a frame, a time (65.3, 1:05) or a scene"),
        place("end", &S::end, "end there; with --record, cut a clip"),
        blurChoice(),
        inspectFrame(),
        text("to", "DIR", &S::inspectTo, "where --inspect-frame writes (made if missing)", Scope::CommandLine),
        toggle("audio-hash", 0, &S::audioHash, "after the show, a hash of all the audio it mixed", Scope::CommandLine),
        toggle("no-config", 0, &P::noConfig, "read no settings file", Scope::CommandLine),
        toggle("print-config", 0, &P::printConfig, "print the settings in force and exit", Scope::CommandLine),
    };
}

const Option* findLong(std::string_view name) {
    for (const Option& option : optionTable())
        if (option.name == name) return &option;
    return nullptr;
}

const Option* findShort(char name) {
    for (const Option& option : optionTable())
        if (option.shortName != 0 && option.shortName == name) return &option;
    return nullptr;
}

std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::string optionLabel(const Option& option) {
    std::string label = option.shortName ? std::string("-") + option.shortName + ", " : "    ";
    label += "--" + option.name;
    if (!option.valueName.empty())
        label += option.valueOptional ? " [" + option.valueName + "]" : " " + option.valueName;
    return label;
}

}  // namespace

const std::vector<Option>& optionTable() {
    static const std::vector<Option> table = buildTable();
    return table;
}

std::string versionLine() { return "zarno2 " ZARNO_VERSION; }

std::string helpText() {
    std::string out =
        "usage: zarno2 [OPTION]...\n"
        "Plays the show in a window after the start-up lines and the sound questions.\n"
        "The settings file $XDG_CONFIG_HOME/zarno2/zarno2.conf (else ~/.config/zarno2/)\n"
        "is read first; the options override it. See zarno2(6).\n\n";
    size_t width = 0;
    for (const Option& option : optionTable()) width = std::max(width, optionLabel(option).size());
    for (const Option& option : optionTable()) {
        const std::string label = optionLabel(option);
        out += "  " + label + std::string(width + 2 - label.size(), ' ') + option.help + "\n";
    }
    out += "\n" + viewerHelp() + "\nAt the sound questions: 1 to 5 answer them, Ctrl+C ends the program.\n";
    out +=
        "Ctrl+C or SIGTERM during the show ends it and finishes the outputs with what\n"
        "was shown; a second one gives up a video still being finished. SIGHUP and\n"
        "SIGQUIT keep no output.\n"
        "\nExit status:\n"
        "  0  the show ended (also early), or start-up stopped as the original's did:\n"
        "     memory, the built-in pack, \"GUS Error\", no answer to the sound questions\n"
        "  1  an output could not be finished, or no window could be shown\n"
        "  2  a refused command line, settings file, pack or output name\n";
    return out;
}

bool applyCommandLine(const std::vector<std::string>& args, ProgramOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const Option* option = nullptr;
        std::string value;
        bool hasValue = false;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const size_t equals = arg.find('=');
            option =
                findLong(std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                hasValue = true;
            }
        } else if (arg.size() == 2 && arg[0] == '-') {
            option = findShort(arg[1]);
        }
        if (!option) {
            error = "unknown option " + arg;
            return false;
        }
        const std::string shown = "--" + option->name;
        // An optional value is the next argument unless that is an option itself.
        const bool nextIsValue = i + 1 < args.size() && (!option->valueOptional || args[i + 1].rfind('-', 0) != 0);
        if (option->valueName.empty() || (option->valueOptional && !hasValue && !nextIsValue)) {
            if (!hasValue) value = "yes";
        } else if (!hasValue) {
            if (nextIsValue) value = args[++i];
        }
        if (!option->valueName.empty() && value.empty()) {
            error = shown + " needs a value";
            return false;
        }
        std::string why;
        if (!option->set(o, value, why)) {
            error = shown + " " + why;
            return false;
        }
    }
    return checkInspectRequest(o, error);
}

bool applySettings(const std::string& text, const std::string& fileName, ProgramOptions& o, std::string& error) {
    const ProgramOptions defaults;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        const size_t equals = line.find('=');
        const std::string key = trimmed(std::string_view(line).substr(0, equals));
        if (equals == std::string::npos || key.empty()) {
            error = where + "not a key = value line";
            return false;
        }
        const Option* option = findLong(key);
        if (!option) {
            error = where + "unknown key '" + key + "'";
            return false;
        }
        if (option->scope != Scope::Setting) {
            error = where + key + " is given on the command line only";
            return false;
        }
        const std::string value = trimmed(std::string_view(line).substr(equals + 1));
        std::string why;
        if (!option->set(o, value.empty() ? option->get(defaults) : value, why)) {
            error = where + key + " " + why;
            return false;
        }
    }
    return true;
}

std::string settingsText(const ProgramOptions& o) {
    std::string out;
    for (const Option& option : optionTable()) {
        if (option.scope != Scope::Setting) continue;
        const std::string value = option.get(o);
        out += option.name + (value.empty() ? " =" : " = " + value) + "\n";
    }
    return out;
}

void settleOptions(ProgramOptions& o) {
    if (!o.record.empty() || !o.contactSheet.empty() || !o.audio.empty() || o.audioHash || o.inspectFrame != 0)
        o.headless = true;
    // An inspection is a tool's run: it asks nothing.
    if (o.inspectFrame != 0 && o.sound == "ask") o.sound = "none";
}

}  // namespace zarno
