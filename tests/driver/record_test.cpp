// The video export of the whole show with its soundtrack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/process.h"

namespace zarno {
namespace {

const std::string Program = ZARNO_BUILD_DIR "/zarno2";

std::string ffprobe(const std::string& file, const std::string& stream, const std::string& entries) {
    const auto r = test::runProcess({"/usr/bin/ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                     "stream=" + entries, "-of", "default=noprint_wrappers=1:nokey=1", file});
    return r.out;
}

TEST(Record, WholeShowWithSoundKeepsPictureAndSoundTogether) {
    if (!std::filesystem::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string video = test::tempPath("show.mp4");
    const auto r = test::runProcess({Program, "--record", video, "--sound", "gus"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("2291/2291"), std::string::npos) << "the progress bar reaches the last frame";

    std::istringstream v(ffprobe(video, "v:0", "width,height,r_frame_rate,nb_frames,duration"));
    std::string width, height, rate, frames;
    double videoSeconds = 0;
    v >> width >> height >> rate >> videoSeconds >> frames;  // ffprobe keeps its own order
    EXPECT_EQ(width, "1440");
    EXPECT_EQ(height, "1080");
    EXPECT_EQ(rate, "596591/32768");  // 1,193,182 / 65,536
    EXPECT_EQ(frames, "2291");

    double audioSeconds = 0;
    std::istringstream(ffprobe(video, "a:0", "duration")) >> audioSeconds;
    EXPECT_NEAR(audioSeconds, videoSeconds, 65536.0 / 1193182.0);
    std::filesystem::remove(video);
}

}  // namespace
}  // namespace zarno
