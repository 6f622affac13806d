/*
 * Records short synthetic shows through the record sink, with either small substitute programs or
 * the installed ffmpeg as the encoder, and checks the error text, the cleanup and the finished
 * video. The usual path is to build options with one sink on, call openSinks, present frames,
 * perhaps render ticks of sound, and call closeSinks. Videos are then examined with ffprobe, or
 * decoded and compared with frames drawn here by the same pipeline. The encoder program and the
 * running recording are shared by the whole process, so a recording is closed before the next one
 * opens.
 */
#include "export/recorder.h"
#include "export/exports.h"
#include "export/scratch.h"
#include "platform/dac.h"
#include "platform/processes.h"
#include "platform/tick_audio.h"
#include "platform/timer.h"
#include "support/spawn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "view/picture.h"

namespace zarno::exports {
namespace {

using test::ScratchDirectory;

// Sets the encoder program for one scope. It must still be alive when closeSinks runs, because the
// encoder can be started again there for the last step. The destructor does not bring back the
// program set before, so an inner override would also end an outer one.
struct EncoderOverride {
    explicit EncoderOverride(const std::string& program) { setEncoderProgram(program); }
    ~EncoderOverride() { setEncoderProgram(""); }
};

// An empty text fails too, and so does a single line that ends in a newline: the message must be
// bare.
bool oneLine(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

// Every case must be turned down by openSinks itself, before a frame is presented. Messages are
// matched as substrings because the full text can hold the scratch directory's path, which varies.
TEST(Recorder, RefusesBeforeTheShowWhatCannotWork) {
    ScratchDirectory dir;
    struct Case {
        std::string program;
        std::string file;
        std::string message;
        VideoQuality quality = VideoQuality::Standard;
    };
    // Each case breaks one thing and keeps the rest valid, so the message can only come from that
    // one check. Cases that leave out the last field use standard quality.
    const Case cases[] = {
        {"zarno2-no-such-encoder", dir / "show.mp4",
         "zarno2-no-such-encoder not found: install it (apt-get install ffmpeg) to record a video"},
        {(dir.path / "absent").string(), dir / "show.mp4", "absent not found: install it"},
        {"", dir / "show.avi", "the name must end in .mp4, .mkv or .mov"},
        {"", dir / "no/such/dir/show.mp4", "no/such/dir: No such file or directory"},
        {"", dir / "show.mp4", "an archive is a .mkv (lossless FFV1 in Matroska)", VideoQuality::Archive},
        {"", dir / "show.mov", "an archive is a .mkv", VideoQuality::Archive},
    };
    for (const Case& c : cases) {
        EncoderOverride encoder(c.program);
        std::string error;
        SinkOptions options = test::only(test::Sink::Record, c.file);
        options.quality = c.quality;
        EXPECT_FALSE(openSinks(options, error)) << c.file;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(oneLine(error)) << error;
        // A refused open must leave no half-started recording behind, or the next case would begin
        // with one already active.
        EXPECT_FALSE(recordingActive());
        EXPECT_EQ(recordingDirectory(), "");
    }
}

// /bin/false exits with status 1 without reading its input. Opening still succeeds, so the failure
// has to be noticed while frames are written and reported by closeSinks.
TEST(Recorder, EncoderThatFailsIsReportedOnceAndCleanedUp) {
    ScratchDirectory dir;
    EncoderOverride encoder("/bin/false");
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::Record, dir / "show.mp4"), error)) << error;
    EXPECT_TRUE(recordingActive());
    // Kept now because recordingDirectory is empty once the sinks are closed, and the path is
    // needed to check that the directory was removed.
    std::string tempDir = recordingDirectory();
    EXPECT_TRUE(std::filesystem::is_directory(tempDir));
    auto dac = test::rampDac();
    // Even at one byte per pixel, 40 of these frames come to 2560000 bytes, well above the 65536
    // bytes a Linux pipe holds by default.
    auto frame = test::patternFrame(0);
    // More frames than the pipe holds, so that a write meets the encoder's end.
    for (int i = 0; i < 40; ++i) framePresented(frame.data(), dac.data(), 0, uint32_t(i + 1), 0);
    EXPECT_FALSE(closeSinks(error));
    EXPECT_NE(error.find("the video encode failed: /bin/false stopped reading frames (exit status 1)"),
              std::string::npos)
        << error;
    EXPECT_TRUE(oneLine(error)) << error;
    EXPECT_FALSE(std::filesystem::exists(tempDir));
    EXPECT_FALSE(std::filesystem::exists(dir / "show.mp4"));
    EXPECT_FALSE(recordingActive());
    EXPECT_EQ(recordingDirectory(), "");
}

// A stand-in encoder: swallows the frames, then fails the second step with a message.
std::string writeFailingMuxer(const ScratchDirectory& dir) {
    // A call with pipe:0 among its arguments is the step that reads frames: cat takes over the
    // shell, reads to the end and exits with 0. A call without it falls through the loop, prints
    // two lines to standard error and exits with 3.
    std::string script = dir / "fake-ffmpeg";
    std::ofstream(script) << "#!/bin/sh\n"
                             "for a in \"$@\"; do [ \"$a\" = pipe:0 ] && exec cat >/dev/null; done\n"
                             "echo first line >&2\necho cannot mux here >&2\nexit 3\n";
    // A file made by ofstream is not executable, so the permission is added. The stream was a
    // temporary and is already closed here, which matters because Linux refuses to run a file
    // still open for writing.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

TEST(Recorder, FailedMuxIsReportedWithTheEncodersLastWords) {
    ScratchDirectory dir;
    EncoderOverride encoder(writeFailingMuxer(dir));
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::Record, dir / "show.mkv"), error)) << error;
    std::string tempDir = recordingDirectory();
    auto dac = test::rampDac();
    auto frame = test::patternFrame(0);
    for (int i = 0; i < 3; ++i) framePresented(frame.data(), dac.data(), 0, uint32_t(i + 1), 0);
    EXPECT_FALSE(closeSinks(error));
    // Of the two lines the script prints, only the last may appear after the exit status; quoting
    // both would also break the one-line rule checked next.
    EXPECT_NE(error.find("could not write " + (dir / "show.mkv") + " (exit status 3): cannot mux here"),
              std::string::npos)
        << error;
    EXPECT_TRUE(oneLine(error)) << error;
    EXPECT_FALSE(std::filesystem::exists(tempDir));
}

// Values stay as the text ffprobe printed, and a field it did not report stays empty. codecs joins
// the names in stream order with commas, as in "h264,aac".
struct Probe {
    std::string codecs, width, height, rate, frames;
};

// ffprobe's compact report of the streams, one "key=value" per field.
Probe probe(const std::string& file) {
    // With -count_frames ffprobe reads the streams through and counts, so nb_read_frames does not
    // depend on a number stored in the file's header.
    const test::Outcome r = test::launch(
        {"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-show_entries",
         "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames", "-of", "default=nw=1", file},
        120);
    EXPECT_EQ(r.exitCode, 0) << test::report(r);
    Probe result;
    for (const std::string& line : test::textLines(r.out)) {
        // For a line without an equals sign, find returns npos and npos + 1 wraps to 0, so key and
        // value are both the whole line and no key below matches.
        auto equals = line.find('=');
        std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "codec_name") result.codecs += (result.codecs.empty() ? "" : ",") + value;
        // A sound stream has no picture size and reports its frame rate as 0/0. Skipping such
        // values keeps those of the video stream.
        if (key == "width" && value != "N/A") result.width = value;
        if (key == "height" && value != "N/A") result.height = value;
        if (key == "r_frame_rate" && value != "0/0") result.rate = value;
        // The first count wins. The video stream comes first, so the sound's own frame count does
        // not replace the number of pictures.
        if (key == "nb_read_frames" && result.frames.empty()) result.frames = value;
    }
    return result;
}

// The tick audio output, as the sound kit drives it on the virtual clock, with silence to mix.
void renderSilentTicks(int ticks) {
    std::string why;
    // The output is opened with two channels, so a request for n frames means 2 * n samples to
    // clear.
    const platform::Mixer silence = [](int16_t* samples, size_t frames) {
        std::fill(samples, samples + 2 * frames, 0);
    };
    // A failed ASSERT returns from this helper only. The calling test goes on, though it is marked
    // as failed.
    ASSERT_EQ(platform::openTickOutput(44100, 2, silence, why), 0) << why;
    for (int i = 0; i < ticks; ++i) {
        platform::callTimerHandler();
        platform::renderTick();
    }
    ASSERT_EQ(platform::closeTickOutput(why), 0) << why;
}

// The sound's encoder fails as it starts; the picture's works. The video is not written, and the
// message says it was the sound.
TEST(Recorder, FailedSoundEncodeFailsTheVideo) {
    ScratchDirectory dir;
    std::string script = dir / "fake-ffmpeg";
    // The sound call is recognised by s16le and tested first, so it fails even if it also reads
    // from pipe:0. The picture call swallows its frames, and any other call succeeds, which leaves
    // the sound as the only cause of failure.
    std::ofstream(script) << "#!/bin/sh\n"
                             "for a in \"$@\"; do [ \"$a\" = s16le ] && { echo no sound here >&2; exit 3; }; done\n"
                             "for a in \"$@\"; do [ \"$a\" = pipe:0 ] && exec cat >/dev/null; done\n"
                             "exit 0\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EncoderOverride encoder(script);
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::Record, dir / "show.mp4"), error)) << error;
    auto dac = test::rampDac();
    for (int i = 0; i < 3; ++i) framePresented(test::patternFrame(i).data(), dac.data(), 0, uint32_t(i + 1), 0);
    renderSilentTicks(5);
    EXPECT_FALSE(closeSinks(error));
    // rfind with position 0 can match only at the start, so this is a prefix test: the message
    // must open with the sound, not merely mention it.
    EXPECT_EQ(error.rfind("the sound encode failed", 0), 0u) << error;
    EXPECT_NE(error.find("(exit status 3): no sound here"), std::string::npos) << error;
    EXPECT_TRUE(oneLine(error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "show.mp4"));
}

// The sound device outlives the outputs when a run ends oddly: ticks mixed after the video was
// finished go nowhere, and the next recording starts clean.
TEST(Recorder, SoundAfterTheVideoIsClosedGoesNowhere) {
    ScratchDirectory dir;
    EncoderOverride encoder("/bin/cat");
    std::string error, why;
    ASSERT_TRUE(openSinks(test::only(test::Sink::Record, dir / "first.mkv"), error)) << error;
    const platform::Mixer silence = [](int16_t* samples, size_t frames) {
        std::fill(samples, samples + 2 * frames, 0);
    };
    ASSERT_EQ(platform::openTickOutput(44100, 2, silence, why), 0) << why;
    // The result is ignored, since cat makes no video from these arguments. What counts is that
    // the recording has ended while the tick output is still open.
    closeSinks(error);
    for (int i = 0; i < 3; ++i) {
        platform::callTimerHandler();
        platform::renderTick();
    }
    EXPECT_EQ(platform::closeTickOutput(why), 0) << why;
    EXPECT_FALSE(recordingActive());
    EXPECT_EQ(recordingDirectory(), "");
}

void recordShortShow(const std::string& file, bool withAudio, VideoQuality quality = VideoQuality::Standard) {
    std::string error;
    SinkOptions options = test::only(test::Sink::Record, file);
    options.quality = quality;
    ASSERT_TRUE(openSinks(options, error)) << error;
    auto dac = test::rampDac();
    // Each frame is a temporary that dies at the end of the statement, so the sink must not rely
    // on the pointer after framePresented returns. The seeds 0, 40, 80, 120 and 160 make all five
    // pictures differ.
    for (int i = 0; i < 5; ++i) framePresented(test::patternFrame(i * 40).data(), dac.data(), 0, uint32_t(i + 1), 0);
    // One tick of sound goes with each of the five frames.
    if (withAudio) renderSilentTicks(5);
    ASSERT_TRUE(closeSinks(error)) << error;
}

TEST(RecordedVideo, ShortShowBecomesAFullHdVideoAtTheTickRate) {
    if (!platform::processes().programExists("ffmpeg") || !platform::processes().programExists("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchDirectory dir;
    struct Case {
        std::string name;
        bool audio;
        std::string codecs;
        std::string rate;
        VideoQuality quality = VideoQuality::Standard;
    };
    // The rate is the PC timer's 1193182 Hz divided by 65536, which reduces to 596591/32768, about
    // 18.2065 frames a second. Only the MP4 cases demand that exact fraction. Matroska keeps a
    // frame's duration in nanoseconds, so its cases leave the rate empty and rely on the tolerance
    // below.
    const Case cases[] = {{"silent.mp4", false, "h264", "596591/32768"},
                          {"sound.mp4", true, "h264,aac", "596591/32768"},
                          {"sound.mkv", true, "h264,aac", ""},
                          {"archive.mkv", true, "ffv1,flac", "", VideoQuality::Archive},
                          {"silent-archive.mkv", false, "ffv1", "", VideoQuality::Archive}};
    for (const Case& c : cases) {
        recordShortShow(dir / c.name, c.audio, c.quality);
        Probe result = probe(dir / c.name);
        EXPECT_EQ(result.codecs, c.codecs) << c.name;
        EXPECT_EQ(result.width, "1440") << c.name;
        EXPECT_EQ(result.height, "1080") << c.name;
        EXPECT_EQ(result.frames, "5") << c.name;
        // If the rate is missing, sscanf changes nothing and 0/1 gives 0, which fails the
        // comparison without a division by zero.
        int num = 0, den = 1;
        std::sscanf(result.rate.c_str(), "%d/%d", &num, &den);
        EXPECT_NEAR(static_cast<double>(num) / den, 1193182.0 / 65536.0, 0.001) << c.name << " " << result.rate;
        if (!c.rate.empty()) {
            EXPECT_EQ(result.rate, c.rate) << c.name;
        }
    }
}

// A frame as the picture pipeline draws it at a video's size and look, as red, green and blue.
std::vector<uint8_t> pipelineFrame(const std::vector<uint8_t>& pixels, const std::array<uint8_t, 768>& dac,
                                   const VideoPicture& p) {
    // This repeats the sink's drawing in steps: indices to RGB through the palette, RGB to packed
    // words, the pipeline, then back to three bytes per pixel for comparison with decoded rgb24.
    std::vector<uint8_t> rgb(3 * 64000);
    platform::indexedToRgb(pixels.data(), 64000, dac.data(), rgb.data());
    std::vector<uint32_t> picture(64000), frame(size_t(p.size.width) * size_t(p.size.height));
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    // A new pipeline for each call means that nothing from an earlier frame or look can affect the
    // expected picture.
    view::PicturePipeline pipeline;
    pipeline.drawFrame(picture.data(), p.look, p.scale, p.aspect, frame.data(), p.size.width, p.size.height);
    std::vector<uint8_t> out(frame.size() * 3);
    view::toRgb(frame.data(), frame.size(), out.data());
    return out;
}

// Peak signal to noise of a decoded frame against the exact one, in dB (1000 for equal).
double psnr(const uint8_t* decoded, const std::vector<uint8_t>& exact) {
    double squares = 0;
    // The bytes are promoted to int before the subtraction, so a negative difference does not
    // wrap.
    for (size_t i = 0; i < exact.size(); ++i) squares += double(decoded[i] - exact[i]) * (decoded[i] - exact[i]);
    // Equal frames would divide by zero, hence the fixed 1000. If every byte were off by one, the
    // result would be 10 * log10(65025), about 48.1 dB.
    return squares == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 * double(exact.size()) / squares);
}

// Blocks of 16x10 pixels, each of one colour, as the pictures of the show have them: block (i, j)
// of frame `seed` has index i + 20 j + seed.
std::vector<uint8_t> blockFrame(int seed) {
    std::vector<uint8_t> pixels(64000);
    // Pixel 3250 is at column 50 of row 10, so it lies in block (3, 1) and gets 3 + 20 + seed. The
    // last block would get 399 + seed, which the cast reduces modulo 256.
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>(i % 320 / 16 + i / 320 / 10 * 20 + seed);
    return pixels;
}

// The frames reach the encoder as the picture pipeline draws them at the video's size and look:
// the archive holds them bit for bit, with the CRT looks and black around a picture that does
// not fill the frame too; the standard video comes close to them.
TEST(RecordedVideo, PicturesAreThePipelinesFrames) {
    if (!platform::processes().programExists("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    ScratchDirectory dir;
    const auto dac = test::rampDac();
    using view::Look;
    struct Case {
        const char* name;
        VideoQuality quality;
        VideoPicture picture;
        // A least of 1000 demands equality. One byte off by one in a 1600x1200 frame of 5760000
        // bytes already gives only about 115 dB. The 36 dB of the standard video allow a root mean
        // square error of about 4 levels.
        double least;  // PSNR
    };
    const Case cases[] = {
        {"exact.mkv", VideoQuality::Archive, {}, 1000.0},
        {"crt.mkv", VideoQuality::Archive, {Look::Vga, {1600, 1200}}, 1000.0},
        {"wide.mkv", VideoQuality::Archive, {Look::Grille, {1920, 1080}}, 1000.0},
        {"close.mp4", VideoQuality::Standard, {}, 36.0},
    };
    for (const Case& c : cases) {
        std::string error;
        SinkOptions options = test::only(test::Sink::Record, dir / c.name);
        options.quality = c.quality;
        options.picture = c.picture;
        ASSERT_TRUE(openSinks(options, error)) << error;
        for (int i = 0; i < 5; ++i) framePresented(blockFrame(i * 40).data(), dac.data(), 0, uint32_t(i + 1), 0);
        ASSERT_TRUE(closeSinks(error)) << error;
        // Raw rgb24 has no headers, so the decoded frames lie back to back. -y lets each case
        // overwrite the file left by the one before.
        const test::Outcome decode = test::launch({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", dir / c.name, "-f",
                                                   "rawvideo", "-pix_fmt", "rgb24", dir / "decoded.rgb"},
                                                  120);
        ASSERT_EQ(decode.exitCode, 0) << test::report(decode);
        const std::string decoded = test::readFile(dir / "decoded.rgb");
        const size_t frameBytes = 3 * size_t(c.picture.size.width) * size_t(c.picture.size.height);
        // This must stop the test on a short file, because the loop below reads all five frames
        // through bare pointers. At 1600x1200 the file has to be 5 * 5760000 = 28800000 bytes.
        ASSERT_EQ(decoded.size(), 5 * frameBytes) << c.name;
        for (int i = 0; i < 5; ++i) {
            const auto* frame = reinterpret_cast<const uint8_t*>(decoded.data()) + i * frameBytes;
            EXPECT_GE(psnr(frame, pipelineFrame(blockFrame(i * 40), dac, c.picture)), c.least)
                << c.name << " frame " << i;
        }
    }
}

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> boxes(const std::string& file) {
    const std::string bytes = test::readFile(file);
    std::vector<std::string> names;
    // A box begins with a big-endian 32-bit size, which counts the header too, and a
    // four-character type. Fewer than 8 bytes left cannot hold a header, so the walk ends.
    for (size_t at = 0; at + 8 <= bytes.size();) {
        uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | uint8_t(bytes[at + size_t(i)]);
        // Size 1 means that the real size is in the 64 bits after the type. The loop drops the 1
        // at its first byte and builds the value anew.
        if (size == 1 && at + 16 <= bytes.size())
            for (int i = 8; i < 16; ++i) size = (i == 8 ? 0 : size << 8) | uint8_t(bytes[at + size_t(i)]);
        names.push_back(bytes.substr(at + 4, 4));
        // Size 0 marks a box that runs to the end of the file. Its name is already noted, and
        // adding 0 to the position would loop for ever.
        if (size < 8) break;
        at += size;
    }
    return names;
}

// Sites and archives: a chapter for every scene, named as the frame log names it and starting at
// its first frame, the title and the year, and an MP4's index before the pictures.
TEST(RecordedVideo, ScenesAreChaptersWithTheTitleAndTheIndexInFront) {
    if (!platform::processes().programExists("ffmpeg") || !platform::processes().programExists("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchDirectory dir;
    const auto dac = test::rampDac();
    for (const std::string name : {"chapters.mp4", "chapters.mkv"}) {
        std::string error;
        SinkOptions options = test::only(test::Sink::Record, dir / name);
        // Semicolons and equals signs have a meaning of their own in ffmpeg's metadata files, so
        // this title shows whether they arrive unchanged.
        options.tags = {"A show; with = signs", "1995"};
        ASSERT_TRUE(openSinks(options, error)) << error;
        const char* scenes[] = {"first picture", "first picture", "title", "title", "title", "pan"};
        for (int i = 0; i < 6; ++i) {
            // A scene is marked just before its first frame and only when the name changes, here
            // at frames 0, 2 and 5. Converting to std::string compares the text and not the
            // pointers.
            if (i == 0 || std::string(scenes[i]) != scenes[i - 1]) markScene(scenes[i]);
            framePresented(blockFrame(i).data(), dac.data(), 0, uint32_t(i + 1), 0);
        }
        ASSERT_TRUE(closeSinks(error)) << error;
        const test::Outcome r =
            test::launch({"/usr/bin/ffprobe", "-v", "error", "-show_chapters", "-show_entries",
                          "format_tags=title,date", "-of", "default=noprint_wrappers=1", dir / name});
        // One frame lasts about 0.0549 s, so the chapters should start at 0, 0.1099 and 0.2746 s.
        const double frame = 65536.0 / 1193182.0;
        for (const std::string line :
             {"TAG:title=first picture", "TAG:title=title", "TAG:title=pan", "TAG:title=A show; with = signs"})
            EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << name << ": " << line << "\n" << r.out;
        // Only the year's text is looked for, whichever tag it is reported under.
        EXPECT_NE(r.out.find("1995"), std::string::npos) << name << "\n" << r.out;
        std::vector<double> starts;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("start_time=", 0) == 0) starts.push_back(std::stod(line.substr(11)));
        ASSERT_EQ(starts.size(), 3u) << name << "\n" << r.out;
        EXPECT_NEAR(starts[0], 0.0, 0.001) << name;
        EXPECT_NEAR(starts[1], 2 * frame, 0.001) << name;
        EXPECT_NEAR(starts[2], 5 * frame, 0.001) << name;
    }
    const std::vector<std::string> order = boxes(dir / "chapters.mp4");
    const auto moov = std::find(order.begin(), order.end(), "moov"),
               mdat = std::find(order.begin(), order.end(), "mdat");
    // With mdat known to be present, a missing moov also fails the next check, because its
    // iterator would be the end of the list.
    ASSERT_NE(mdat, order.end());
    EXPECT_LT(moov, mdat) << "the index comes first";
}

// Names that ffmpeg would read as its pipe protocol, another protocol or an option are files
// like any other: the video is written under the very name given, in the current directory.
TEST(RecordedVideo, NamesLikeProtocolsOrOptionsAreFilesOfThatName) {
    if (!platform::processes().programExists("ffmpeg") || !platform::processes().programExists("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchDirectory dir;
    const std::filesystem::path before = std::filesystem::current_path();
    // The names have to be passed bare and relative to be mistaken for a protocol or an option; a
    // full path would start with a slash. Hence the change of directory.
    std::filesystem::current_path(dir.path);
    for (const std::string name : {"pipe:1.mkv", "-y.mp4", "a:b.mp4"}) {
        recordShortShow(name, false);
        ASSERT_TRUE(std::filesystem::is_regular_file(dir.path / name)) << name;
        // The explicit file: prefix makes ffprobe open the path as a plain file, whatever colons
        // the name holds.
        EXPECT_EQ(probe("file:" + (dir / name)).frames, "5") << name;
    }
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace zarno::exports
