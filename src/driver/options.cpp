/*
 * Turns command-line arguments, settings-file lines and the pairs of a page's address into one
 * ProgramOptions through a single table of options, each with a set and a get closure bound to its
 * field. The takers look an option up by name and call set, which stores the value or fills a
 * Refusal that refusalLine words; get gives the value back as text for the printed settings, the
 * defaults and the errors. Later writes win, so the settings file is applied before the command
 * line that overrides it. settleOptions follows the last source, because it derives fields from
 * the others.
 */
#include "driver/options.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <type_traits>
#include <utility>

#include "display/blur.h"
#include "driver/show_places.h"
#include "driver/viewer.h"
#include "export/recorder.h"
#include "view/picture.h"
#include "view/volume.h"

namespace zarno {

namespace {

// The text in last stands before the final name only: ask, none, gus with " or " gives "ask, none
// or gus"; a single name comes back alone.
std::string joinChoices(const std::vector<std::string>& choices, std::string_view last) {
    std::string out;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) out += i + 1 == choices.size() ? std::string(last) : std::string(", ");
        out += choices[i];
    }
    return out;
}

bool refuse(Refusal& why, std::string takes) {
    why = {std::move(takes), {}};
    return false;
}

// The empty value name marks a switch: takeCommandLine then leaves the next argument alone and
// hands set "yes". A field of ShowOptions fits the ProgramOptions pointer because ProgramOptions
// derives from it.
Option toggle(std::string name, char shortName, bool ProgramOptions::*field, std::string help, Scope scope) {
    return {name,
            shortName,
            "",
            std::move(help),
            scope,
            [field](ProgramOptions& o, const std::string& value, Refusal& why) {
                // Just these two words pass, so --headless=1 and an empty --headless= are refused,
                // and so is a settings line such as fullscreen = true.
                if (value != "yes" && value != "no") return refuse(why, "takes yes or no");
                o.*field = value == "yes";
                return true;
            },
            [field](const ProgramOptions& o) { return std::string(o.*field ? "yes" : "no"); }};
}

// Takes the value unchecked; whether a file or directory can be used is found at start-up. An
// empty value does not come this far from the command line, and a settings line with none hands in
// the default.
Option text(std::string name, std::string valueName, std::string ShowOptions::*field, std::string help, Scope scope) {
    return {name,
            0,
            std::move(valueName),
            std::move(help),
            scope,
            [field](ProgramOptions& o, const std::string& value, Refusal&) {
                o.*field = value;
                return true;
            },
            [field](const ProgramOptions& o) { return o.*field; }};
}

// One of a few named values, taken into its field as the value it names.
template <class Value, class Holder>
Option choice(std::string name, std::vector<std::pair<std::string, Value>> choices, Value Holder::*field,
              std::string help, Scope scope) {
    std::vector<std::string> names;
    for (const auto& c : choices) names.push_back(c.first);
    // front() needs at least one choice. The names build both the label, such as ask|none|gus, and
    // the refusal, "takes ask, none or gus".
    std::string valueName = names.front();
    for (size_t i = 1; i < names.size(); ++i) valueName += "|" + names[i];
    const std::string takes = "takes " + joinChoices(names, " or ");
    return {name,
            0,
            valueName,
            std::move(help),
            scope,
            [field, choices, takes](ProgramOptions& o, const std::string& value, Refusal& why) {
                // The names compare exactly, capitals included. The closures hold their own copies
                // of the choices, since the table outlives this call.
                for (const auto& [n, v] : choices)
                    if (n == value) {
                        o.*field = v;
                        return true;
                    }
                return refuse(why, takes);
            },
            [field, choices](const ProgramOptions& o) {
                for (const auto& [n, v] : choices)
                    if (v == o.*field) return n;
                return std::string();
            }};
}

// Every variant gives the same frames; choosing one is for timing them.
Option blurChoice() {
    std::vector<std::pair<std::string, std::optional<BlurVariant>>> names = {{"fastest", std::nullopt}};
    // A variant missing from the build gets no name, so asking for it is refused with the list of
    // names; one that is built in but cannot run here is refused by the wrapper below.
    for (BlurVariant v : AllBlurVariants)
        if (blurVariantBuiltIn(v)) names.push_back({blurVariantName(v), v});
    Option option =
        choice("blur", names, &ShowOptions::blur, "the blur code to run, to time it (same frames)", Scope::CommandLine);
    option.valueName = "VARIANT";
    // The capture copies choice's setter before the assignment replaces it, so the new one can run
    // the old first. "fastest" leaves o.blur empty and skips the processor check.
    option.set = [take = option.set](ProgramOptions& o, const std::string& value, Refusal& why) {
        if (!take(o, value, why)) return false;
        if (o.blur && !blurVariantAvailable(*o.blur)) {
            why = {{}, "not run by this processor"};
            return false;
        }
        return true;
    };
    return option;
}

// A place in the show for --start and --end, taken here by its form; whether the show has it
// depends on the pack in use (checkPlaces), and where a scene begins is known once a replay has
// mapped the show.
Option place(std::string name, Place ShowOptions::*field, std::string help) {
    return {name,
            0,
            "PLACE",
            std::move(help),
            Scope::CommandLine,
            [field](ProgramOptions& o, const std::string& value, Refusal& why) {
                // Parsed into a local first, so a refused place leaves the field as it was; Place
                // gives its own reason, which goes into the Refusal without a takes.
                Place parsed(value);
                if (!parsed.why.empty()) {
                    why = {{}, parsed.why};
                    return false;
                }
                o.*field = std::move(parsed);
                return true;
            },
            [field](const ProgramOptions& o) { return (o.*field).text; }};
}

// The video's quality: its choices named in the help line, not in the label.
Option quality() {
    using exports::VideoQuality;
    Option option =
        choice<VideoQuality>("quality", {{"standard", VideoQuality::Standard}, {"archive", VideoQuality::Archive}},
                             &ShowOptions::quality, "standard (H.264) or archive (lossless) video", Scope::CommandLine);
    option.valueName = "KIND";
    return option;
}

// A whole number from first to last; false for anything else.
bool frameNumber(const std::string& value, int64_t first, int64_t last, int64_t& frame) {
    // Ten characters hold UINT32_MAX, 4294967295, and keep std::stoll far from overflow, so it
    // cannot throw here. Leading zeros count: 0000000007 is 7, one more zero is refused. A text
    // that is no number gives frame 0 and false.
    const bool digits = !value.empty() && value.size() <= 10 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    frame = digits ? std::stoll(value) : 0;
    return digits && frame >= first && frame <= last;
}

// A frame of the show by its number; the places of --start and --end are not taken here.
Option inspectFrame() {
    return {"inspect-frame",
            0,
            "N",
            "frame N stage by stage, into the --to directory",
            Scope::CommandLine,
            [](ProgramOptions& o, const std::string& value, Refusal& why) {
                int64_t frame = 0;
                if (!frameNumber(value, 1, exports::ShowFrames, frame))
                    return refuse(why, "takes a frame number from 1 to " + std::to_string(exports::ShowFrames));
                o.inspectFrame = static_cast<uint32_t>(frame);
                return true;
            },
            [](const ProgramOptions& o) { return o.inspectFrame ? std::to_string(o.inspectFrame) : std::string(); }};
}

// --inspect-frame and --to come together, and the frame is played to from the show's start.
bool checkInspectRequest(const ProgramOptions& o, std::string& error) {
    // error doubles as the result, so it must come in empty. The checks span several fields, which
    // is why they wait until every argument is taken: --to may stand before --inspect-frame.
    if (o.inspectFrame != 0 && o.inspectTo.empty())
        error = "--inspect-frame needs --to DIR";
    else if (o.inspectFrame == 0 && !o.inspectTo.empty())
        error = "--to names where --inspect-frame writes, and no --inspect-frame is given";
    else if (o.inspectFrame != 0 && (o.start.given() || o.end.given()))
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
                     [](ProgramOptions& o, const std::string& value, Refusal& why) {
                         // yes and no are turned into looks here, so get writes back the look's
                         // name and not the word given.
                         const auto look = value == "yes"  ? std::optional(view::DefaultCrtLook)
                                           : value == "no" ? std::optional(view::Look::Sharp)
                                                           : view::findLook(value);
                         if (!look) return refuse(why, "takes " + view::lookNames() + ", or yes or no");
                         o.crt = *look;
                         return true;
                     },
                     [](const ProgramOptions& o) { return std::string(view::lookName(o.crt)); }};
    // Lets --crt stand alone: before another option or at the end it means yes, while in "--crt
    // no" the next argument is its value.
    option.valueOptional = true;
    return option;
}

Option frameSize() {
    return {"size",
            0,
            "LINES|WxH",
            "the size of the video and of Shift+F12's shots",
            Scope::CommandLine,
            [](ProgramOptions& o, const std::string& value, Refusal& why) {
                const auto size = view::parseFrameSize(value);
                if (!size) return refuse(why, "takes " + std::string(view::FrameSizeForms));
                o.size = *size;
                return true;
            },
            [](const ProgramOptions& o) {
                return o.size.width == 0 ? std::string()
                                         : std::to_string(o.size.width) + "x" + std::to_string(o.size.height);
            }};
}

Option volume() {
    return {"volume",
            0,
            "0..100",
            "the music's loudness as heard (+, -, M)",
            Scope::Setting,
            [](ProgramOptions& o, const std::string& value, Refusal& why) {
                return view::parseVolume(value, o.volume) || refuse(why, "takes a whole number from 0 to 100");
            },
            [](const ProgramOptions& o) { return std::to_string(o.volume); }};
}

// An option the page's address takes too, under its name there.
Option onPage(Option option, std::string pageName) {
    // The scope stays as it was: findOnPage goes by pageName alone, so start is taken from the
    // command line as --start and from the address as t.
    option.pageName = std::move(pageName);
    return option;
}

// The page's own switches, named as its address names them: two words for off and on. Each sets
// a request of the page's own or a field of the run's.
template <class Holder>
Option pageSwitch(std::string name, std::string off, std::string on, bool Holder::*field) {
    // One accessor serves set and get: auto& takes the options const or not, and the holder type
    // picks o.page or the run's own fields at compile time.
    const auto at = [field](auto& o) -> auto& {
        if constexpr (std::is_same_v<Holder, PageRequest>)
            return o.page.*field;
        else
            return o.*field;
    };
    const std::string takes = "takes " + off + " or " + on;
    return {name,
            0,
            off + "|" + on,
            "",
            Scope::Page,
            [=](ProgramOptions& o, const std::string& value, Refusal& why) {
                if (value != off && value != on) return refuse(why, takes);
                at(o) = value == on;
                return true;
            },
            [=](const ProgramOptions& o) { return at(o) ? on : off; },
            false,
            name};
}

// The frame the page stops on and keeps on the screen.
Option pageHold() {
    return {"frame",
            0,
            "N",
            "",
            Scope::Page,
            [](ProgramOptions& o, const std::string& value, Refusal& why) {
                int64_t frame = 0;
                // The upper bound is what the uint32_t field can hold, so the cast loses nothing;
                // the show's length is not checked here.
                if (!frameNumber(value, 1, UINT32_MAX, frame)) return refuse(why, "takes a frame number from 1");
                o.page.holdFrame = static_cast<uint32_t>(frame);
                return true;
            },
            [](const ProgramOptions& o) { return std::to_string(o.page.holdFrame); },
            false,
            "frame"};
}

// Deviation: the original read no command line, no settings and no address; these are the
// desktop's conveniences and the page's.
std::vector<Option> buildTable() {
    using S = ShowOptions;
    using P = ProgramOptions;
    using view::Aspect, view::Pacing, view::Scale;
    // The order here is the order of the help and of the printed settings. inspect stands twice:
    // findLong skips the page's entry by its scope, and findOnPage skips the toggle for its empty
    // pageName.
    std::vector<Option> table = {
        toggle("help", 'h', &P::help, "print this help and exit", Scope::CommandLine),
        toggle("version", 'V', &P::version, "print the version and exit", Scope::CommandLine),
        onPage(choice<SoundChoice>("sound",
                                   {{"ask", SoundChoice::Ask}, {"none", SoundChoice::None}, {"gus", SoundChoice::Gus}},
                                   &S::sound, "answer the sound questions: with music or silent", Scope::Setting),
               "sound"),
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
        choice<Pacing>("pacing", {{"host", Pacing::Host}, {"exact", Pacing::Exact}}, &S::pacing,
                       "on the display's refresh, or timed exactly", Scope::Setting),
        choice<Scale>("scale", {{"fit", Scale::Fit}, {"integer", Scale::Integer}}, &S::scale,
                      "fit the window, or whole lines per picture line", Scope::Setting),
        choice<Aspect>("aspect", {{"4:3", Aspect::Crt}, {"square", Aspect::Square}}, &S::aspect,
                       "4:3 as on the PC's monitor, or square pixels", Scope::Setting),
        crtLook(),
        volume(),
        text("shots", "DIR", &S::shots, "where F12 and Shift+F12 save screenshots", Scope::Setting),
        toggle("inspect", 0, &S::inspect, "open the inspector at the start (I toggles it)", Scope::Setting),
        onPage(place("start", &S::start, "begin at a frame, a time (65.3, 1:05) or a scene"), "t"),
        place("end", &S::end, "end there; with --record, cut a clip"),
        blurChoice(),
        inspectFrame(),
        text("to", "DIR", &S::inspectTo, "where --inspect-frame writes (made if missing)", Scope::CommandLine),
        toggle("audio-hash", 0, &S::audioHash, "after the show, a hash of all the audio it mixed", Scope::CommandLine),
        toggle("no-config", 0, &P::noConfig, "read no settings file", Scope::CommandLine),
        toggle("print-config", 0, &P::printConfig, "print the settings in force and exit", Scope::CommandLine),
        pageSwitch("clock", "real", "virtual", &PageRequest::virtualClock),
        pageSwitch("log", "0", "1", &PageRequest::frameLog),
        pageSwitch("inspect", "0", "1", &ShowOptions::inspect),
        pageHold(),
    };
    return table;
}

// The options of the command line and the settings file by their long name.
const Option* findLong(std::string_view name) {
    // Whole names only, no shortened ones; the pointer stays good for the rest of the run because
    // the table is built once and not changed.
    for (const Option& option : optionTable())
        if (option.scope != Scope::Page && option.name == name) return &option;
    return nullptr;
}

const Option* findOnPage(std::string_view name) {
    for (const Option& option : optionTable())
        if (!option.pageName.empty() && option.pageName == name) return &option;
    return nullptr;
}

// The line for a refused value: the option as its reader names it, and why, with the value as
// the reader sees it written.
std::string refusalLine(const std::string& named, const std::string& shownValue, const Refusal& why) {
    // The two forms: "--volume takes a whole number from 0 to 100, not 150", or, with takes empty,
    // the option, its value, a colon and the reason.
    if (why.takes.empty()) return named + " " + shownValue + ": " + why.reason;
    return named + " " + why.takes + ", not " + shownValue;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An address's escapes undone: "%3A" is ':', '+' a blank; a '%' without two hex digits stays.
std::string unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            // For %3A: 3 * 16 + 10 = 58, a colon. i moves by 2 here and by 1 in the loop, past the
            // whole escape. The test above needs two characters after the percent sign, so %3 at
            // the end is kept.
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

const Option* findShort(char name) {
    for (const Option& option : optionTable())
        if (option.shortName != 0 && option.shortName == name) return &option;
    return nullptr;
}

// A text as a line can show it: the bytes of a settings file or an argument that are no text
// (a NUL, a control character) written as \xHH, so that no byte cuts or garbles the line.
std::string visible(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Unsigned, or a byte from 0x80 up could compare as negative and be escaped; as it is,
        // UTF-8 letters pass unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        out += escaped;
    }
    return out;
}

std::string trimmed(std::string_view s) {
    // The carriage return counts as blank, so a file with CRLF line ends reads the same; blanks
    // inside the text stay. settingsReadBack must use the same set.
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
    // Built at the first call and kept to the end of the process; the finders hand out pointers
    // into it, so it must not be changed or rebuilt.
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
    // The widest label sets the column. Both loops skip the page's options by the same test: a
    // label missing here but printed below could make width + 2 - label.size() wrap round, as
    // size_t is unsigned.
    size_t width = 0;
    for (const Option& option : optionTable())
        if (option.scope != Scope::Page) width = std::max(width, optionLabel(option).size());
    for (const Option& option : optionTable()) {
        if (option.scope == Scope::Page) continue;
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

namespace {

bool takeCommandLine(const std::vector<std::string>& args, ProgramOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const Option* option = nullptr;
        std::string value;
        bool hasValue = false;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const size_t equals = arg.find('=');
            // The name ends at the first equals sign, whose position counts the two dashes, hence
            // the - 2; the value after it may hold more equals signs.
            option =
                findLong(std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                hasValue = true;
            }
        } else if (arg.size() == 2 && arg[0] == '-') {
            // Two characters with one dash, such as -h or -V. A bare -- comes here too and finds
            // no option, and a plain word fits neither branch, so both end as unknown options.
            option = findShort(arg[1]);
        }
        if (!option) {
            error = "unknown option " + arg;
            return false;
        }
        const std::string shown = "--" + option->name;
        // An optional value is the next argument unless that is an option itself.
        const bool nextIsValue = i + 1 < args.size() && (!option->valueOptional || args[i + 1].rfind('-', 0) != 0);
        // No further argument is consumed for a switch, nor for an optional value followed by an
        // option or by nothing; yes stands in unless an equals sign gave a value. A required value
        // takes the next argument even if that begins with a dash.
        if (option->valueName.empty() || (option->valueOptional && !hasValue && !nextIsValue)) {
            if (!hasValue) value = "yes";
        } else if (!hasValue) {
            if (nextIsValue) value = args[++i];
        }
        if (!option->valueName.empty() && value.empty()) {
            error = shown + " needs a value";
            return false;
        }
        Refusal why;
        if (!option->set(o, value, why)) {
            error = refusalLine(shown, value, why);
            return false;
        }
    }
    return checkInspectRequest(o, error);
}

bool takeSettings(const std::string& text, const std::string& fileName, ProgramOptions& o, std::string& error) {
    const ProgramOptions defaults;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        // Without a final line feed find gives npos, and min makes the end of the text the end of
        // the line; start then passes the size and the loop stops.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        // The line was counted before it is skipped, so the numbers in errors match the file as an
        // editor shows it. A # later in a line is part of the value.
        if (line.empty() || line[0] == '#') continue;
        const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        const size_t equals = line.find('=');
        // The first equals sign divides, so a value may hold others. With none, substr takes the
        // whole line and the test below refuses it.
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
        Refusal why;
        // A key with nothing after the equals sign sets the option back to its default, even after
        // an earlier line: "volume = 50", then "volume =" gives 100.
        if (!option->set(o, value.empty() ? option->get(defaults) : value, why)) {
            error = where + refusalLine(key, value, why);
            return false;
        }
    }
    return true;
}

}  // namespace

bool applyCommandLine(const std::vector<std::string>& args, ProgramOptions& o, std::string& error) {
    // The message may quote any byte of the arguments, so it is made visible once, here, and not
    // where it is put together. main calls this a second time, over the settings, without looking
    // at the result: the same arguments passed the first time.
    if (takeCommandLine(args, o, error)) return true;
    error = visible(error);
    return false;
}

bool applySettings(const std::string& text, const std::string& fileName, ProgramOptions& o, std::string& error) {
    if (takeSettings(text, fileName, o, error)) return true;
    error = visible(error);
    return false;
}

bool settingsReadBack(const ProgramOptions& o, std::string& error) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    for (const Option& option : optionTable()) {
        if (option.scope != Scope::Setting) continue;
        const std::string value = option.get(o);
        // A line break would split the value over two lines, and trimmed would cut blanks at its
        // ends, so " shots" would read back as "shots". Blanks inside are kept and pass.
        if (value.find('\n') == std::string::npos && (value.empty() || (!blank(value.front()) && !blank(value.back()))))
            continue;
        error = "--print-config: " + option.name + " \"" + visible(value) +
                "\" cannot be written as a setting: a value there holds no line break and no blank at either end";
        return false;
    }
    return true;
}

std::string settingsText(const ProgramOptions& o) {
    std::string out;
    for (const Option& option : optionTable()) {
        if (option.scope != Scope::Setting) continue;
        const std::string value = option.get(o);
        // An empty value is written as the name and an equals sign, which takeSettings reads as
        // the default; for pack and shots that is the empty text again.
        out += option.name + (value.empty() ? " =" : " = " + value) + "\n";
    }
    return out;
}

namespace {

// The first of --start and --end that the built-in pack's show, of its fixed length, does not
// have; another pack's show is mapped before it plays and its places are checked then.
const Option* placeOutsideTheShow(const ProgramOptions& o, Refusal& why) {
    if (!o.pack.empty()) return nullptr;
    for (const Place ShowOptions::*field : {&ShowOptions::start, &ShowOptions::end}) {
        const Place& place = o.*field;
        if (place.given() && !placeWithin(place, exports::ShowFrames, why.reason))
            return findLong(field == &ShowOptions::start ? "start" : "end");
    }
    return nullptr;
}

}  // namespace

bool checkPlaces(const ProgramOptions& o, std::string& error) {
    Refusal why;
    const Option* outside = placeOutsideTheShow(o, why);
    if (outside) error = visible(refusalLine("--" + outside->name, outside->get(o), why));
    return !outside;
}

// Deviation: the original read no address; these are the page's conveniences and test hooks.
bool applyPageQuery(std::string_view query, ProgramOptions& o, std::string& error) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    // Filled in place of o, which gets the result in one assignment at the end: a refused address
    // leaves it untouched, even when earlier pairs were good.
    ProgramOptions parsed = o;
    std::set<std::string, std::less<>> seen;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        // Cut at & and = before the escapes are undone, so %26 and %3D inside a value become plain
        // characters and divide nothing.
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const size_t eq = pair.find('=');
        const std::string name = unescaped(pair.substr(0, eq));
        const Option* option = findOnPage(name);
        // Comes before the test for repeats, so names the table does not know may appear more than
        // once; the empty pairs of && end here too.
        if (!option) continue;
        if (!seen.insert(name).second) {
            error = "\"" + name + "\" is given twice";
            return false;
        }
        // A name without an equals sign has an empty value, which the setter judges: a bare log is
        // refused, as it takes 0 or 1.
        const std::string value = unescaped(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        Refusal why;
        if (!option->set(parsed, value, why)) {
            error = refusalLine(name, "\"" + value + "\"", why);
            return false;
        }
    }
    Refusal why;
    if (const Option* outside = placeOutsideTheShow(parsed, why)) {
        error = refusalLine(outside->pageName, "\"" + outside->get(parsed) + "\"", why);
        return false;
    }
    o = parsed;
    return true;
}

void settleOptions(ProgramOptions& o) {
    // Depends on the merged fields, so it runs after the last source is taken; main also runs it
    // on a copy of the command line's request to decide on the failure box. A second call changes
    // nothing. framesDir and frameLog are not in the list and leave headless as it is.
    if (!o.record.empty() || !o.contactSheet.empty() || !o.audio.empty() || o.audioHash || o.inspectFrame != 0)
        o.headless = true;
    // An inspection is a tool's run: it asks nothing.
    if (o.inspectFrame != 0 && o.sound == SoundChoice::Ask) o.sound = SoundChoice::None;
}

}  // namespace zarno
