// The command lines the README and the manual page give as examples.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "driver/options.h"
#include "support/files.h"

namespace zarno {
namespace {

// Every example that starts the program: the README's indented lines, the manual page's EXAMPLES.
std::vector<std::vector<std::string>> examples() {
    std::vector<std::vector<std::string>> lines;
    const auto words = [](const std::string& text) {
        std::istringstream in(text.substr(0, text.find('#')));
        std::vector<std::string> out;
        for (std::string word; in >> word;) out.push_back(word);
        return out;
    };
    for (const std::string& line : test::textLines(test::readFile(ZARNO_SOURCE_DIR "/README.md")))
        if (line.rfind("    build/zarno2 ", 0) == 0) lines.push_back(words(line.substr(17)));
    for (std::string line : test::textLines(test::readFile(ZARNO_SOURCE_DIR "/packaging/zarno2.6.in")))
        if (line.rfind(".B zarno2 ", 0) == 0)
            lines.push_back(words(std::regex_replace(line.substr(10), std::regex(R"(\\-)"), "-")));
    return lines;
}

// A run without a window still asks the sound questions on standard input: an example that a
// user may put in a script answers them, or it plays nothing there.
TEST(Examples, ThatShowNoWindowAnswerTheSoundQuestions) {
    const auto lines = examples();
    ASSERT_GT(lines.size(), 20u);
    for (const std::vector<std::string>& args : lines) {
        ProgramOptions options;
        std::string error, line;
        for (const std::string& a : args) line += " " + a;
        ASSERT_TRUE(applyCommandLine(args, options, error)) << line << ": " << error;
        settleOptions(options);
        if (options.headless && !options.printConfig) {
            EXPECT_NE(options.sound, SoundChoice::Ask) << "zarno2" << line;
        }
    }
}

}  // namespace
}  // namespace zarno
