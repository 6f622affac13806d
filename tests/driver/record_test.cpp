// The video export of the whole show with its soundtrack.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno {
namespace {

const std::string Program = ZARNO_BUILD_DIR "/zarno2";

// The program run in the test's own directory, with its temporary files there too; an encoder
// on a loaded machine may take minutes, never hours.
test::Outcome runIn(const test::ScratchDirectory& dir, std::vector<std::string> args) {
    std::filesystem::create_directories(dir.path / "tmp");
    return test::launch({.args = std::move(args),
                         .workDir = dir.path.string(),
                         .setEnv = {{"TMPDIR", dir / "tmp"}},
                         .boundSeconds = 600});
}

std::string ffprobe(const std::string& file, const std::string& stream, const std::string& entries) {
    const auto r = test::launch({"/usr/bin/ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                 "stream=" + entries, "-of", "default=noprint_wrappers=1:nokey=1", file});
    return r.out;
}

// A stream's "key=value" fields; a Matroska stream's length is in its DURATION tag.
std::map<std::string, std::string> streamFields(const std::string& file, const std::string& stream) {
    const auto r =
        test::launch({"/usr/bin/ffprobe", "-v", "error", "-count_packets", "-select_streams", stream, "-show_entries",
                      "stream=width,height,r_frame_rate,nb_read_packets,duration:stream_tags=DURATION", "-of",
                      "default=noprint_wrappers=1", file},
                     120);
    std::map<std::string, std::string> fields;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    if (fields["duration"].empty() || fields["duration"] == "N/A") {
        int hours = 0, minutes = 0;
        double seconds = 0;
        std::sscanf(fields["TAG:DURATION"].c_str(), "%d:%d:%lf", &hours, &minutes, &seconds);
        fields["duration"] = std::to_string(hours * 3600 + minutes * 60 + seconds);
    }
    return fields;
}

TEST(Record, WholeShowWithSoundKeepsPictureAndSoundTogether) {
    if (!std::filesystem::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    test::ScratchDirectory dir;
    for (const auto& [name, quality] : {std::pair{"show.mp4", "standard"}, std::pair{"show.mkv", "archive"}}) {
        const std::string video = dir / name;
        const auto r = runIn(dir, {Program, "--record", video, "--quality", quality, "--sound", "gus"});
        ASSERT_EQ(r.exitCode, 0) << name << ": " << test::report(r);
        EXPECT_NE(r.err.find("2291/2291"), std::string::npos) << "the progress bar reaches the last frame\n"
                                                              << test::report(r);
        EXPECT_TRUE(test::entries(dir.path / "tmp").empty()) << "the encoders' files are gone";

        auto picture = streamFields(video, "v:0");
        EXPECT_EQ(picture["width"], "1440") << name;
        EXPECT_EQ(picture["height"], "1080") << name;
        EXPECT_EQ(picture["nb_read_packets"], "2291") << name;
        if (quality == std::string("standard")) {
            EXPECT_EQ(picture["r_frame_rate"], "596591/32768");  // 1,193,182 / 65,536
        }
        EXPECT_NEAR(std::stod(streamFields(video, "a:0")["duration"]), std::stod(picture["duration"]),
                    65536.0 / 1193182.0)
            << name;
        std::filesystem::remove(video);
    }
}

// The frame as 1440x1080 RGB, decoded by ffmpeg: the first of a video, or a picture enlarged as
// the recording enlarges it.
std::vector<uint8_t> decodedFrame(const std::string& file) {
    const auto r = test::launch({"/usr/bin/ffmpeg", "-v", "error", "-i", file, "-frames:v", "1", "-vf",
                                 "scale=1440:1080:flags=neighbor", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                                120);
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
    const auto r =
        runIn(dir, {Program, "--record", dir / "clip.mp4", "--sound", "gus", "--start", "title", "--end", "title"});
    ASSERT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_NE(r.err.find("150/150"), std::string::npos) << "the progress bar counts the clip's frames";
    std::istringstream v(ffprobe(dir / "clip.mp4", "v:0", "nb_frames,duration"));
    double videoSeconds = 0;
    std::string frames;
    v >> videoSeconds >> frames;
    EXPECT_EQ(frames, "150");
    double audioSeconds = 0;
    std::istringstream(ffprobe(dir / "clip.mp4", "a:0", "duration")) >> audioSeconds;
    EXPECT_NEAR(audioSeconds, videoSeconds, 65536.0 / 1193182.0);

    const auto f = runIn(
        dir, {Program, "--headless", "--sound", "none", "--start", "485", "--end", "487", "--frames", dir / "frames"});
    ASSERT_EQ(f.exitCode, 0) << test::report(f);
    const std::vector<uint8_t> first = decodedFrame(dir / "clip.mp4");
    const double same = meanDifference(first, decodedFrame(dir / "frames/00486.png"));
    // The encoding is lossy: near the frame itself, far from its neighbours.
    EXPECT_LT(same, 4.0);
    EXPECT_LT(same * 3, meanDifference(first, decodedFrame(dir / "frames/00485.png")));
    EXPECT_LT(same * 3, meanDifference(first, decodedFrame(dir / "frames/00487.png")));
}

// The FNV-1a hash of bytes, as --audio-hash hashes the mixed samples.
std::string fnvHex(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The samples of a file's sound as ffmpeg decodes them, 16-bit little-endian.
std::string decodedSound(const std::string& file) {
    return test::launch({"/usr/bin/ffmpeg", "-v", "error", "-i", file, "-map", "a:0", "-f", "s16le", "-"}, 120).out;
}

// --audio writes the mixed sound alone: the very samples --audio-hash hashes and the archive's
// soundtrack carries, as WAV and as FLAC.
TEST(Record, TheSoundAloneIsTheVideosSoundSampleForSample) {
    if (!std::filesystem::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    test::ScratchDirectory dir;
    const std::vector<std::string> clip = {"--sound", "gus", "--start", "title", "--end", "title", "--audio-hash"};
    std::vector<std::string> first = {Program,   "--record", dir / "clip.mkv", "--quality",
                                      "archive", "--audio",  dir / "sound.wav"};
    first.insert(first.end(), clip.begin(), clip.end());
    const auto r = runIn(dir, first);
    ASSERT_EQ(r.exitCode, 0) << test::report(r);
    const size_t at = r.out.rfind("audio ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string hash = r.out.substr(at + 6, 16);

    const std::string wav = test::readFile(dir / "sound.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(fnvHex(wav.substr(44)), hash) << "the WAV's samples";
    EXPECT_EQ(fnvHex(decodedSound(dir / "clip.mkv")), hash) << "the archive's soundtrack";

    std::vector<std::string> second = {Program, "--audio", dir / "sound.flac"};
    second.insert(second.end(), clip.begin(), clip.end());
    const auto f = runIn(dir, second);
    ASSERT_EQ(f.exitCode, 0) << test::report(f);
    EXPECT_NE(f.out.find("audio " + hash), std::string::npos) << f.out;
    EXPECT_EQ(fnvHex(decodedSound(dir / "sound.flac")), hash) << "the FLAC's samples";
    EXPECT_TRUE(test::entries(dir.path / "tmp").empty()) << "no temporary is left";
}

}  // namespace
}  // namespace zarno
