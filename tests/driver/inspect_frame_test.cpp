// zarno2 --inspect-frame N --to DIR as a user runs it: the last stage is the frame --frames
// writes, byte for byte; the show watched to its last frame logs the golden frames and mixes the
// same audio; the files' keys are the manual's.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "support/files.h"
#include "support/golden.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno {
namespace {

namespace fs = std::filesystem;

const std::string Program = ZARNO_BUILD_DIR "/zarno2";

// The stage pictures of an inspection, in their order.
std::vector<std::string> stageFiles(const fs::path& dir) {
    std::vector<std::string> stages;
    for (const std::string& name : test::entries(dir))
        if (name.rfind("stage-", 0) == 0) stages.push_back(name);
    return stages;
}

// How many entries of palette.json are marked written.
int writtenEntries(const std::string& json) {
    int n = 0;
    for (size_t at = 0; (at = json.find("\"written\": true", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(InspectFrame, EndsInTheFrameThatFramesWritesByteForByte) {
    for (const char* frame : {"1", "634", "700", "1150", "1300", "2291"}) {
        SCOPED_TRACE(std::string("frame ") + frame);
        test::ScratchDirectory dir;
        const auto inspected = test::launch({Program, "--inspect-frame", frame, "--to", dir / "inspected"});
        ASSERT_EQ(inspected.exitCode, 0) << test::report(inspected);
        const auto framed = test::launch(
            {Program, "--headless", "--sound", "none", "--start", frame, "--end", frame, "--frames", dir / "frames"});
        ASSERT_EQ(framed.exitCode, 0) << test::report(framed);
        const std::vector<std::string> stages = stageFiles(dir.path / "inspected");
        ASSERT_GE(stages.size(), 3u);
        EXPECT_EQ(stages.front(), "stage-01-carried.png");
        EXPECT_NE(stages.back().find("-decay-blur.png"), std::string::npos) << stages.back();
        char name[16];
        std::snprintf(name, sizeof name, "%05d.png", std::stoi(frame));
        const std::string shown = test::readFile(dir / ("frames/" + std::string(name)));
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(test::readFile(dir / ("inspected/" + stages.back())) == shown);
        // The palette is loaded for the first frame and never again.
        EXPECT_EQ(writtenEntries(test::readFile(dir / "inspected/palette.json")), frame == std::string("1") ? 256 : 0);
    }
}

using test::hashColumns;

TEST(InspectFrame, WatchingTheWholeShowChangesNoFrameAndNoSample) {
    test::ScratchDirectory dir;
    const auto watched = test::launch({Program, "--sound", "gus", "--audio-hash", "--frame-log", dir / "frames.log",
                                       "--inspect-frame", "2291", "--to", dir / "last"},
                                      120);
    const auto plain = test::launch({Program, "--headless", "--sound", "gus", "--audio-hash"}, 120);
    ASSERT_EQ(watched.exitCode, 0) << test::report(watched);
    ASSERT_EQ(plain.exitCode, 0) << test::report(plain);
    EXPECT_TRUE(hashColumns(dir / "frames.log") == test::readFile(ZARNO_SOURCE_DIR "/tests/driver/golden_show.txt"));
    EXPECT_EQ(test::textLines(watched.out).back(), test::textLines(plain.out).back());
}

// Every key of state.json, at every depth, is named in the manual's INSPECTION section.
TEST(InspectFrame, WritesOnlyKeysTheManualNames) {
    test::ScratchDirectory dir;
    std::set<std::string> keys;
    for (const char* frame : {"300", "1000", "1900"}) {
        const fs::path to = dir.path / frame;
        const auto r = test::launch({Program, "--inspect-frame", frame, "--to", to.string()});
        ASSERT_EQ(r.exitCode, 0) << test::report(r);
        for (const char* file : {"state.json", "palette.json"}) {
            const std::string json = test::readFile((to / file).string());
            const std::regex key("\"([A-Za-z]+)\":");
            for (std::sregex_iterator m(json.begin(), json.end(), key), end; m != end; ++m) keys.insert((*m)[1]);
        }
    }
    const std::string page = test::readFile(ZARNO_SOURCE_DIR "/packaging/zarno2.6.in");
    const size_t start = page.find(".SH INSPECTION");
    ASSERT_NE(start, std::string::npos);
    const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
    for (const std::string& k : keys) EXPECT_NE(section.find("\\fB" + k + "\\fR"), std::string::npos) << k;
    EXPECT_GT(keys.size(), 40u);
}

}  // namespace
}  // namespace zarno
