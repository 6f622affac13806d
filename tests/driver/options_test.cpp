// The option table as the command line, --help and the manual page show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "driver/options.h"
#include "platform/key_map.h"
#include "support/files.h"
#include "support/spawn.h"

namespace zarno {
namespace {

// Checks the option table through the texts that go in and come out of it. Command lines go
// through applyCommandLine and page queries through applyPageQuery, and each case names either the
// exact error or a condition on the resulting ProgramOptions. The manual page and the README are
// then compared with the help text, the settings text and the key map, by names that optionNames,
// manualSection and tagLines pick out of them. An option, setting, exit status or key that is
// described in one place and missing from the other therefore fails a test.
struct CommandLine {
    const char* what;
    std::vector<std::string> args;
    // Compared word for word, so a change to a message in the option code has to be made here as
    // well.
    std::string error;                                 // "" when the line is taken
    // Left as nullptr in the refused cases, and so called only after a line was taken.
    std::function<bool(const ProgramOptions&)> holds;  // what it gives, when taken
};

void PrintTo(const CommandLine& c, std::ostream* os) { *os << c.what; }

class CommandLineForms : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLineForms, AreTakenOrRefusedWithOneLine) {
    const CommandLine& c = GetParam();
    ProgramOptions o;
    std::string error;
    const bool taken = applyCommandLine(c.args, o, error);
    // Comes before the conditions are tried, so they see the options as they stand once settled,
    // such as headless when only --record was given.
    settleOptions(o);
    EXPECT_EQ(error, c.error);
    // The return value and the message have to agree: a line is taken exactly when the error is
    // empty.
    EXPECT_EQ(taken, c.error.empty());
    if (taken) {
        // On failure the settings are printed whole, as the condition itself can only say false.
        EXPECT_TRUE(c.holds(o)) << settingsText(o);
    }
}

// A value may follow as the next word or after "=". A later option overrides an earlier one, so
// "--fullscreen --fullscreen=no" ends up off. --pack takes the next word even when it starts with
// a dash, while --crt may stand alone and leaves a following option to be read as one. The rules
// that tie --inspect-frame to --to, --start and --end concern several options at once. The
// messages that quote 2291, the show's last frame, have to change with the show's length.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineForms,
    ::testing::Values(
        CommandLine{
            "value after the option", {"--sound", "gus"}, "", [](auto& o) { return o.sound == SoundChoice::Gus; }},
        CommandLine{"value after =", {"--sound=none"}, "", [](auto& o) { return o.sound == SoundChoice::None; }},
        CommandLine{
            "a value that starts with a dash", {"--pack", "-my.pak"}, "", [](auto& o) { return o.pack == "-my.pak"; }},
        CommandLine{"switch", {"--fullscreen"}, "", [](auto& o) { return o.fullscreen; }},
        CommandLine{
            "switch turned off again", {"--fullscreen", "--fullscreen=no"}, "", [](auto& o) { return !o.fullscreen; }},
        CommandLine{"short option", {"-V"}, "", [](auto& o) { return o.version && !o.help; }},
        CommandLine{"a recording runs on the virtual clock",
                    {"--record", "a.mp4"},
                    "",
                    [](auto& o) { return o.headless && o.record == "a.mp4"; }},
        CommandLine{"a lossless recording",
                    {"--record", "a.mkv", "--quality", "archive"},
                    "",
                    [](auto& o) { return o.headless && o.quality == exports::VideoQuality::Archive; }},
        CommandLine{
            "a quality that is none", {"--quality", "best"}, "--quality takes standard or archive, not best", nullptr},
        CommandLine{
            "nothing", {}, "", [](auto& o) { return o.sound == SoundChoice::Ask && !o.headless && !o.fullscreen; }},
        CommandLine{"value missing at the end", {"--pack"}, "--pack needs a value", nullptr},
        CommandLine{"empty value after =", {"--pack="}, "--pack needs a value", nullptr},
        CommandLine{"empty value", {"--frames", ""}, "--frames needs a value", nullptr},
        CommandLine{"choice out of range", {"--sound", "loud"}, "--sound takes ask, none or gus, not loud", nullptr},
        CommandLine{"switch value", {"--headless=maybe"}, "--headless takes yes or no, not maybe", nullptr},
        CommandLine{
            "blur variant", {"--blur", "reference"}, "", [](auto& o) { return o.blur == BlurVariant::Reference; }},
        CommandLine{"blur variant out of range",
                    {"--blur", "avx"},
                    "--blur takes fastest, reference, scalar, sse4.1, avx2 or avx512bw, not avx",
                    nullptr},
        CommandLine{"the viewer's settings",
                    {"--pacing", "exact", "--scale=integer", "--aspect", "square", "--crt", "--volume", "55"},
                    "",
                    [](auto& o) {
                        // --crt stands directly before --volume here, so this also shows that a
                        // look left out means Vga and that the next option is not swallowed as its
                        // value.
                        return o.pacing == view::Pacing::Exact && o.scale == view::Scale::Integer &&
                               o.aspect == view::Aspect::Square && o.crt == view::Look::Vga && o.volume == 55;
                    }},
        CommandLine{"a look by name", {"--crt", "soft"}, "", [](auto& o) { return o.crt == view::Look::Soft; }},
        CommandLine{"a look after =", {"--crt=grille"}, "", [](auto& o) { return o.crt == view::Look::Grille; }},
        CommandLine{"the look left out before another option",
                    {"--crt", "--sound", "gus"},
                    "",
                    [](auto& o) { return o.crt == view::Look::Vga && o.sound == SoundChoice::Gus; }},
        CommandLine{
            "the look turned off", {"--crt", "--crt=no"}, "", [](auto& o) { return o.crt == view::Look::Sharp; }},
        CommandLine{"a look that is none",
                    {"--crt", "amber"},
                    "--crt takes sharp, vga, soft or grille, or yes or no, not amber",
                    nullptr},
        CommandLine{"a size in lines",
                    {"--size", "2160"},
                    "",
                    [](auto& o) {
                        // A size given by its lines alone gets a 4:3 width: 2160 * 4 / 3 = 2880.
                        return (o.size == view::FrameSize{2880, 2160});
                    }},
        CommandLine{"a size in pixels",
                    {"--size=1920x1080"},
                    "",
                    [](auto& o) {
                        // A size with both numbers is kept as written, with no 4:3 shape forced on
                        // it.
                        return (o.size == view::FrameSize{1920, 1080});
                    }},
        CommandLine{"an odd size",
                    {"--size", "1921x1080"},
                    "--size takes 1080, 1200, 1440, 2160 or WIDTHxHEIGHT (even, 320x200 to 7680x4320), not 1921x1080",
                    nullptr},
        CommandLine{"a size too large",
                    {"--size", "8000x4000"},
                    "--size takes 1080, 1200, 1440, 2160 or WIDTHxHEIGHT (even, 320x200 to 7680x4320), not 8000x4000",
                    nullptr},
        CommandLine{"a size that is a name",
                    {"--size", "4k"},
                    "--size takes 1080, 1200, 1440, 2160 or WIDTHxHEIGHT (even, 320x200 to 7680x4320), not 4k",
                    nullptr},
        CommandLine{"a span",
                    {"--start", "pan_at_rest", "--end=1:30"},
                    "",
                    [](auto& o) {
                        // The underscores of a scene's name become spaces, which spares quoting it
                        // in a shell. 1:30 is 90 seconds, held as 90000000 microseconds.
                        return o.start.kind == Place::Scene && o.start.scene == "pan at rest" &&
                               o.end.kind == Place::Time && o.end.micros == 90000000;
                    }},
        CommandLine{"a place that is none",
                    {"--start", "1:5"},
                    "--start 1:5: not a show time: write M:SS, as 1:05 or 1:05.5",
                    nullptr},
        CommandLine{"an inspection: headless, and silent unless sound is asked for",
                    {"--inspect-frame", "2291", "--to", "d"},
                    "",
                    [](auto& o) {
                        // Neither headless nor the sound was asked for on this line; both follow
                        // from --inspect-frame. The next case shows that an explicit --sound gus
                        // is kept.
                        return o.inspectFrame == 2291 && o.inspectTo == "d" && o.headless &&
                               o.sound == SoundChoice::None;
                    }},
        CommandLine{"an inspection with music",
                    {"--sound", "gus", "--inspect-frame=7", "--to=d"},
                    "",
                    [](auto& o) { return o.inspectFrame == 7 && o.sound == SoundChoice::Gus; }},
        CommandLine{"an inspection of frame 0",
                    {"--inspect-frame", "0", "--to", "d"},
                    "--inspect-frame takes a frame number from 1 to 2291, not 0",
                    nullptr},
        CommandLine{"an inspection past the show",
                    {"--inspect-frame", "2292", "--to", "d"},
                    "--inspect-frame takes a frame number from 1 to 2291, not 2292",
                    nullptr},
        CommandLine{"an inspection of no number",
                    {"--inspect-frame", "1:05", "--to", "d"},
                    "--inspect-frame takes a frame number from 1 to 2291, not 1:05",
                    nullptr},
        CommandLine{
            "an inspection with nowhere to go", {"--inspect-frame", "5"}, "--inspect-frame needs --to DIR", nullptr},
        CommandLine{"somewhere to go without an inspection",
                    {"--to", "d"},
                    "--to names where --inspect-frame writes, and no --inspect-frame is given",
                    nullptr},
        CommandLine{"an inspection with a span",
                    {"--inspect-frame", "5", "--to", "d", "--end", "9"},
                    "--inspect-frame plays the show up to its frame, without --start or --end",
                    nullptr},
        CommandLine{"unknown long option", {"--colour"}, "unknown option --colour", nullptr},
        CommandLine{"unknown short option", {"-x"}, "unknown option -x", nullptr},
        CommandLine{"a long option with one dash", {"-sound"}, "unknown option -sound", nullptr},
        CommandLine{"a bare argument", {"show.mp4"}, "unknown option show.mp4", nullptr},
        CommandLine{"a lone double dash", {"--"}, "unknown option --", nullptr}));

// The page's address through the same table: its own parameters, the options it shares with the
// command line under its names for them, and whatever else an address carries passed over.
struct PageQuery {
    // May come with or without its leading "?"; the cases hold both forms.
    const char* query;
    std::string error;                                 // "" when the query is taken
    std::function<bool(const ProgramOptions&)> holds;  // what it gives, when taken
};

// The quotes make the empty query visible in a failure message.
void PrintTo(const PageQuery& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class PageQueries : public ::testing::TestWithParam<PageQuery> {};

TEST_P(PageQueries, AreTakenOrRefusedWithOneLineChangingNothing) {
    const PageQuery& c = GetParam();
    ProgramOptions o;
    // None of the queries sets the volume, so it stands for settings made earlier: applyPageQuery
    // has to change the options it is given and may not start from fresh ones, whether it takes
    // the query or refuses it.
    o.volume = 37;  // as though set before
    std::string error;
    const bool taken = applyPageQuery(c.query, o, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(taken, c.error.empty());
    EXPECT_EQ(o.volume, 37);
    if (taken) {
        EXPECT_TRUE(c.holds(o)) << settingsText(o);
    } else {
        // The order matters in "?sound=gus&t=1:5": the sound is good and comes first, the time is
        // bad, and the sound still has to be Ask afterwards. So nothing may be written to the
        // options until the whole query has been found good.
        EXPECT_EQ(o.sound, SoundChoice::Ask) << "a refused query changes nothing";
        // The same rule for the other parameters: "?clock=virtual&t=9999" must not leave the
        // virtual clock on, nor "?log=1&log=0" the log.
        EXPECT_FALSE(o.page.virtualClock || o.page.frameLog || o.page.holdFrame != 0 || o.start.given() || o.inspect);
    }
}

// The kind is compared as well, so a place given as a frame or a scene does not pass on its micros
// alone.
bool atTime(const Place& p, int64_t micros) { return p.kind == Place::Time && p.micros == micros; }

// A whole number for t is a frame, so 1190 is frame 1190, while 65.3, 1:05.3 and 1m05s are times.
// Escapes are undone first: %3A is a colon and + a space. The frame to hold runs up to 4294967295,
// the largest 32-bit number, and one more is refused, not wrapped to 0, which stands for no frame
// held. Unknown names are passed over even when repeated, and so are headless and start, which
// belong to the command line; a known name given twice is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageQueries,
    ::testing::Values(
        PageQuery{"", "",
                  [](auto& o) { return o.sound == SoundChoice::Ask && !o.page.virtualClock && !o.start.given(); }},
        PageQuery{"?", "", [](auto& o) { return !o.page.frameLog && o.page.holdFrame == 0; }},
        PageQuery{"?clock=virtual&log=1&sound=gus", "",
                  [](auto& o) { return o.page.virtualClock && o.page.frameLog && o.sound == SoundChoice::Gus; }},
        PageQuery{"clock=real&sound=none", "",
                  [](auto& o) { return !o.page.virtualClock && o.sound == SoundChoice::None; }},
        PageQuery{"?log=0&&frame=705&", "", [](auto& o) { return !o.page.frameLog && o.page.holdFrame == 705; }},
        PageQuery{"?frame=4294967295", "", [](auto& o) { return o.page.holdFrame == 4294967295u; }},
        PageQuery{"?t=1:05.3", "", [](auto& o) { return atTime(o.start, 65300000); }},
        PageQuery{"?t=1%3A05.3", "", [](auto& o) { return atTime(o.start, 65300000); }},
        PageQuery{"?t=65.3", "", [](auto& o) { return atTime(o.start, 65300000); }},
        PageQuery{"?t=1m05s", "", [](auto& o) { return atTime(o.start, 65000000); }},
        PageQuery{"?t=1190", "", [](auto& o) { return o.start.kind == Place::Frame && o.start.frame == 1190; }},
        PageQuery{"?t=pan+at+rest", "", [](auto& o) { return o.start.scene == "pan at rest"; }},
        PageQuery{"?inspect=1&frame=300", "", [](auto& o) { return o.inspect && o.page.holdFrame == 300; }},
        PageQuery{"?inspect=0", "", [](auto& o) { return !o.inspect; }},
        PageQuery{"?fbclid=IwAR0x&utm_source=news&sound=gus&utm_source=again&gclid", "",
                  [](auto& o) { return o.sound == SoundChoice::Gus; }},
        PageQuery{"?headless=yes&start=1:00&colour=red", "", [](auto& o) { return !o.headless && !o.start.given(); }},
        PageQuery{"?clock=fast", "clock takes real or virtual, not \"fast\"", nullptr},
        PageQuery{"?clock", "clock takes real or virtual, not \"\"", nullptr},
        PageQuery{"?log=yes", "log takes 0 or 1, not \"yes\"", nullptr},
        PageQuery{"?sound=loud", "sound takes ask, none or gus, not \"loud\"", nullptr},
        PageQuery{"?frame=0", "frame takes a frame number from 1, not \"0\"", nullptr},
        PageQuery{"?frame=12x", "frame takes a frame number from 1, not \"12x\"", nullptr},
        PageQuery{"?frame=4294967296", "frame takes a frame number from 1, not \"4294967296\"", nullptr},
        PageQuery{"?sound=gus&t=1:5", "t \"1:5\": not a show time: write M:SS, as 1:05 or 1:05.5", nullptr},
        PageQuery{"?clock=virtual&t=9999", "t \"9999\": the show has frames 1 to 2291", nullptr},
        PageQuery{"?log=1&log=0", "\"log\" is given twice", nullptr},
        PageQuery{"?inspect=yes", "inspect takes 0 or 1, not \"yes\"", nullptr}),
    [](const auto& info) { return "Query" + std::to_string(info.index); });

// The long and short names of the options, as "--name" and "-x", in the lines of a listing.
std::set<std::string> optionNames(const std::string& text) {
    // A set, so an option named several times in the text counts once and the order of the listing
    // does not matter.
    std::set<std::string> names;
    // A name counts only at the start or after white space, a quote, a comma, a bar or an opening
    // bracket, so a dash inside a word starts none. The \b at the end keeps "-sound" from being
    // read as a short option "-s". Group 2 is the name without the character before it, and "-x,
    // --name" gives both names.
    static const std::regex name(R"((^|[\s",|\[(])(--[a-z][a-z-]*|-[A-Za-z])\b)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2]);
    return names;
}

// One section of the manual page, from ".SH NAME" to the next ".SH", with "\-" as "-".
std::string manualSection(const std::string& page, const std::string& title) {
    // The newline after the title makes it match whole, so a heading that merely begins with the
    // same words is not taken. A title that is not on the page gives an empty section.
    const size_t start = page.find(".SH " + title + "\n");
    if (start == std::string::npos) return {};
    // The last section has no heading after it and runs to the end of the page.
    const size_t end = page.find("\n.SH ", start + 1);
    std::string section = page.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Each replacement is one character shorter than what it replaces. The search goes on from the
    // dash just written, which cannot match again, so the loop comes to an end.
    for (size_t at = section.find("\\-"); at != std::string::npos; at = section.find("\\-", at))
        section.replace(at, 2, "-");
    return section;
}

// The tag lines of a section's .TP paragraphs: the options or keys it describes.
std::string tagLines(const std::string& section) {
    // Remembers the line before the current one and keeps a line only when that was exactly ".TP":
    // from ".TP", ".B 0" and a line of text it keeps ".B 0". The tags stay in the page's order,
    // which the tests of the exit statuses and the keys rely on.
    std::istringstream in(section);
    std::string tags;
    for (std::string line, previous; std::getline(in, line); previous = line)
        if (previous == ".TP") tags += line + "\n";
    return tags;
}

// Read once, before the tests start, and shared by the Manual tests.
const std::string ManualPage = test::readFile(ZARNO_SOURCE_DIR "/packaging/zarno2.6.in");

TEST(Manual, DescribesTheOptionsThatHelpLists) {
    ASSERT_FALSE(ManualPage.empty());
    std::string listed;
    std::istringstream help(helpText());
    for (std::string line; std::getline(help, line);) {
        // A blank line gives npos, which is also 2 or more, so npos is ruled out separately before
        // the character is read. What remains are the indented lines that open with a dash. Each
        // is cut at the first double space after its label, so that an option mentioned in a
        // description is not taken for one that is listed.
        const size_t label = line.find_first_not_of(' ');
        if (label >= 2 && label != std::string::npos && line[label] == '-')
            listed += line.substr(0, line.find("  ", label)) + "\n";
    }
    const auto inHelp = optionNames(listed);
    // Options with the Page scope exist only in the page's address and have no place in --help.
    const auto pageOnly = std::count_if(optionTable().begin(), optionTable().end(),
                                        [](const Option& o) { return o.scope == Scope::Page; });
    // Checks the count against the table itself. Without it, help and manual could lack the same
    // option and still agree with each other.
    EXPECT_EQ(inHelp.size(), optionTable().size() - pageOnly + 2) << "every option and the two short names";
    // Compared as sets, so the manual may describe the options in an order of its own.
    EXPECT_EQ(optionNames(tagLines(manualSection(ManualPage, "OPTIONS"))), inHelp);
}

TEST(Manual, DescribesEverySettingThatPrintConfigWrites) {
    std::set<std::string> written, described;
    std::istringstream settings(settingsText(ProgramOptions{}));
    // The setting's name is what stands before the first space of its line.
    for (std::string line; std::getline(settings, line);) written.insert(line.substr(0, line.find(' ')));
    std::istringstream tags(tagLines(manualSection(ManualPage, "SETTINGS")));
    for (std::string line; std::getline(tags, line);) {
        std::smatch key;
        // Fits a tag with the name in bold and the rest in roman, beginning with " = ". A tag
        // written in another way is passed over, and its setting then shows up as missing in the
        // comparison below.
        if (std::regex_match(line, key, std::regex(R"(\.BR ([a-z-]+) " = ".*)"))) described.insert(key[1]);
    }
    // Two empty sets would be equal, so this makes sure there was something to compare.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(described, written);
}

TEST(Manual, DescribesTheExitStatusesThatHelpLists) {
    std::istringstream help(helpText());
    std::string line, listed;
    // Skips to the heading. If the heading is reworded the loop runs to the end of the text,
    // nothing is listed, and the comparison below fails and prints the help.
    while (std::getline(help, line) && line != "Exit status:") {}
    // Takes lines of two spaces, one digit and two more spaces, and rewrites each as the manual's
    // tag line, so the two lists can be compared as plain text, order included.
    for (std::smatch code; std::getline(help, line);)
        if (std::regex_match(line, code, std::regex(R"(  (\d)  .*)"))) listed += ".B " + code[1].str() + "\n";
    // Fixes the list to 0, 1 and 2, so that a status dropped from both the help and the manual is
    // still noticed.
    EXPECT_EQ(listed, ".B 0\n.B 1\n.B 2\n") << helpText();
    EXPECT_EQ(tagLines(manualSection(ManualPage, "EXIT STATUS")), listed);
}

// The keys are listed once, from the key map: in --help, in the manual page's KEYS and in the
// README's table of keys, line for line and in the same order.
TEST(Manual, ListsTheKeysOfTheKeyMap) {
    // tags is the form the labels take in the manual and rows the form in the README, both built
    // from the same lines of the key map. inHelp is the only one of the three that the loop leaves
    // empty.
    std::string tags, rows, inHelp;
    for (const platform::KeyHelpLine& line : platform::keyHelpLines()) {
        tags += ".B " + line.labels + "\n";
        rows += "| " + line.labels + " |\n";
    }
    EXPECT_EQ(tagLines(manualSection(ManualPage, "KEYS")), tags);

    std::istringstream readme(test::readFile(ZARNO_SOURCE_DIR "/README.md"));
    std::string line, listed;
    // The header row has to stand in the README exactly like this; otherwise no row is read and
    // the comparison below fails.
    while (std::getline(readme, line) && line != "| key | |") {}
    std::getline(readme, line);  // |---|---|
    // Reads on until the first line that is not a table row. The label is whatever stands before
    // the next " | ", so "| a | what it does |" becomes "| a |", and a label cannot contain a bar
    // itself.
    for (std::smatch row;
         std::getline(readme, line) && std::regex_match(line, row, std::regex(R"(\| ([^|]+?) \| .*)"));)
        listed += "| " + row[1].str() + " |\n";
    EXPECT_EQ(listed, rows) << "the README's table of keys";
    // The help has to carry the key list as one unbroken piece, so a changed space or line break
    // fails as well.
    EXPECT_NE(helpText().find(platform::keyHelpText()), std::string::npos) << helpText();
}

// A terminal of 80 columns shows every line of --help whole.
TEST(Help, FitsEightyColumns) {
    std::istringstream help(helpText());
    for (std::string line; std::getline(help, line);) {
        // Counts characters, not bytes: in UTF-8 the bytes after a character's first have the form
        // 10xxxxxx and are left out. An é is C3 A9, of which only C3 counts, so it takes one
        // column.
        const auto columns =
            std::count_if(line.begin(), line.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; });
        EXPECT_LE(columns, 80) << line;
    }
}

TEST(Version, BothSpellingsPrintTheNameAndTheBuildsVersion) {
    for (const char* option : {"--version", "-V"}) {
        // Runs the program from the build directory, so this covers the way from the option to the
        // printed line, not only the parsing.
        const auto r = test::launch({ZARNO_BUILD_DIR "/zarno2", option});
        EXPECT_EQ(r.exitCode, 0) << option;
        // The whole output is compared, so no further line may be printed with the version.
        EXPECT_EQ(r.out, "zarno2 " ZARNO_VERSION "\n") << option;
    }
    // The version has to be three numbers with dots between them; a suffix after the third is not
    // accepted.
    EXPECT_TRUE(std::regex_match(ZARNO_VERSION, std::regex(R"(\d+\.\d+\.\d+)"))) << ZARNO_VERSION;
}

}  // namespace
}  // namespace zarno
