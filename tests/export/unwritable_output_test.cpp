// An output that cannot go where it is named is refused before anything is written: one line that
// names the output and its path, and nothing left behind.
#include "export/exports.h"
#include "export/scratch.h"
#include "platform/processes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zarno::exports {
namespace {

struct Unwritable {
    const char* what;
    test::Sink sink;
    std::string path;  // "@" is the scratch directory, which holds a plain file "plain"
    std::string says;  // how the line begins ("@" as in path)
};

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.what; }

class UnwritableOutput : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableOutput, IsRefusedOnOneLineNamingIt) {
    const Unwritable& c = GetParam();
    if (c.sink == test::Sink::Record && !platform::processes().programExists("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    test::ScratchDirectory dir;
    { std::ofstream(dir / "plain") << "x"; }
    std::string error;
    EXPECT_FALSE(openSinks(test::only(c.sink, dir.expand(c.path)), error));
    EXPECT_EQ(error.rfind(dir.expand(c.says), 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(test::entries(dir.path), std::vector<std::string>{"plain"}) << "nothing was made";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableOutput,
    ::testing::Values(Unwritable{"frame log in a missing directory", test::Sink::FrameLog, "@missing/frames.log",
                                 "cannot write the frame log @missing/frames.log: "},
                      Unwritable{"frame log over a directory", test::Sink::FrameLog, "@",
                                 "cannot write the frame log @"},
                      Unwritable{"frame directory over a file", test::Sink::Frames, "@plain",
                                 "cannot make the frame directory @plain: "},
                      Unwritable{"frame directory under a file", test::Sink::Frames, "@plain/sub",
                                 "cannot make the frame directory @plain/sub: "},
                      Unwritable{"contact sheet in a missing directory", test::Sink::ContactSheet, "@missing/sheet.png",
                                 "cannot write the contact sheet @missing/sheet.png: "},
                      Unwritable{"video in a missing directory", test::Sink::Record, "@missing/show.mp4",
                                 "cannot record to @missing/show.mp4: "}));

}  // namespace
}  // namespace zarno::exports
