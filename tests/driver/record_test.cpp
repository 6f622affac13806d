// The video export of the whole show with its soundtrack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "support/process.h"
#include "support/scratch_dir.h"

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

// The frame as 1440x1080 RGB, decoded by ffmpeg: the first of a video, or a picture enlarged as
// the recording enlarges it.
std::vector<uint8_t> decodedFrame(const std::string& file) {
    const auto r = test::runProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", file, "-frames:v", "1", "-vf",
                                     "scale=1440:1080:flags=neighbor", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    return std::vector<uint8_t>(r.out.begin(), r.out.end());
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// A clip from the title's first frame to its last: as many frames as the scene has, sound as
// long as the picture, and its first frame the title's first frame (not a neighbour of it).
TEST(Record, AClipHoldsJustItsSpanInStep) {
    if (!std::filesystem::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    test::ScratchDirectory dir;
    const auto r = test::runProcess(
        {Program, "--record", dir / "clip.mp4", "--sound", "gus", "--start", "title", "--end", "title"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("150/150"), std::string::npos) << "the progress bar counts the clip's frames";
    std::istringstream v(ffprobe(dir / "clip.mp4", "v:0", "nb_frames,duration"));
    double videoSeconds = 0;
    std::string frames;
    v >> videoSeconds >> frames;
    EXPECT_EQ(frames, "150");
    double audioSeconds = 0;
    std::istringstream(ffprobe(dir / "clip.mp4", "a:0", "duration")) >> audioSeconds;
    EXPECT_NEAR(audioSeconds, videoSeconds, 65536.0 / 1193182.0);

    const auto f = test::runProcess(
        {Program, "--headless", "--sound", "none", "--start", "485", "--end", "487", "--frames", dir / "frames"});
    ASSERT_EQ(f.exitCode, 0) << f.err;
    const std::vector<uint8_t> first = decodedFrame(dir / "clip.mp4");
    const double same = meanDifference(first, decodedFrame(dir / "frames/00486.png"));
    // The encoding is lossy: near the frame itself, far from its neighbours.
    EXPECT_LT(same, 4.0);
    EXPECT_LT(same * 3, meanDifference(first, decodedFrame(dir / "frames/00485.png")));
    EXPECT_LT(same * 3, meanDifference(first, decodedFrame(dir / "frames/00487.png")));
}

}  // namespace
}  // namespace zarno
