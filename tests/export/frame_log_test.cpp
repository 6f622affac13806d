/*
 * Checks the log that gets one text line per presented frame: frame number, a 16-bit value, the
 * FNV-1a hash of the pixels, the scene and the microseconds. The hash is tested against known
 * values and between its two implementations, then the line format, and last whole logs made
 * through openSinks, markScene, framePresented and closeSinks. A log is read back only after
 * closeSinks, because lines may still be in the making until then.
 */
#include "export/frame_log.h"
#include "export/exports.h"
#include "export/frame_hash.h"
#include "export/scratch.h"
#include "platform/timer.h"
#include "platform/virtual/virtual_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>

namespace zarno::exports {
namespace {

using test::ScratchDirectory;

TEST(Fnv1a, KnownValues) {
    struct Case {
        std::string text;
        uint64_t hash;
    };
    // The empty text mixes in no byte, so its hash is simply the 64-bit starting value of FNV-1a.
    for (const Case& c :
         {Case{"", 0xcbf29ce484222325ull}, Case{"a", 0xaf63dc4c8601ec8cull}, Case{"foobar", 0x85944171f73967e8ull}}) {
        EXPECT_EQ(fnv1a64(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()), c.hash) << c.text;
    }
    std::vector<uint8_t> frame = test::patternFrame(0);
    EXPECT_EQ(fnv1a64(frame.data(), frame.size()), 0xdd4fcb496e1dcca5ull);
}

// The vector way against the byte loop: every length around its blocks of 64 and 1,024 bytes,
// and bytes that set the low byte's bits in every way (all clear, all set, runs, specks, noise).
TEST(Fnv1a, VectorWayGivesTheByteLoopsHash) {
#ifdef ZARNO_HASH_X86
    // This has to come first: AVX-512 instructions on a processor without them would end the whole
    // test program.
    if (!fnv1a64VectorRuns()) GTEST_SKIP() << "this processor has no AVX-512";
    // The fixed seed gives the same specks and noise on every run.
    std::mt19937 random(12);
    // The last pattern begins with 0x25, the low byte of the starting value, so the first XOR
    // clears the hash's low byte and the multiplication leaves it clear.
    const std::vector<std::pair<const char*, std::function<uint8_t(size_t)>>> patterns = {
        {"zeros", [](size_t) { return uint8_t{0}; }},
        {"ones", [](size_t) { return uint8_t{255}; }},
        {"ramp", [](size_t i) { return static_cast<uint8_t>(i); }},
        {"alternating", [](size_t i) { return uint8_t(i % 2 ? 0x55 : 0xAA); }},
        {"specks", [&](size_t) { return uint8_t(random() % 97 == 0 ? random() : 0); }},
        {"noise", [&](size_t) { return static_cast<uint8_t>(random()); }},
        {"the low byte's own values", [](size_t i) { return static_cast<uint8_t>(FnvOffsetBasis >> (i % 8 * 8)); }}};
    for (const auto& [name, byte] : patterns)
        for (size_t length : {0, 1, 63, 64, 65, 127, 128, 1000, 1023, 1024, 1025, 2047, 4096, 64000, 64001}) {
            std::vector<uint8_t> bytes(length);
            for (size_t i = 0; i < length; ++i) bytes[i] = byte(i);
            EXPECT_EQ(fnv1a64Avx512(bytes.data(), length), fnv1a64Bytewise(bytes.data(), length))
                << name << ", " << length << " bytes";
        }
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

TEST(FrameLog, SceneNamesBecomeSingleTokens) {
    // A space or tab would split the scene into two fields and an empty name would lose it, so a
    // line would no longer have five fields.
    EXPECT_EQ(sceneToken("1.1 first picture"), "1.1_first_picture");
    EXPECT_EQ(sceneToken("tab\there"), "tab_here");
    EXPECT_EQ(sceneToken(""), "-");
    EXPECT_EQ(frameLogLine(12, 65535, 0xabcULL, "a b", 54925), "12 65535 0000000000000abc a_b 54925");
}

bool neverWaiting() { return false; }

TEST(FrameLog, OneWellFormedLinePerPresentedFrame) {
    ScratchDirectory dir;
    platform::useVirtualPlatform();
    // From here each waitForTick moves the virtual clock on by one tick of 54925 microseconds,
    // which gives the expected times 0, 54925 and 109850.
    platform::startTimer();
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::FrameLog, dir / "frames.log"), error)) << error;
    auto dac = test::rampDac();
    std::vector<std::vector<uint8_t>> frames = {test::patternFrame(0), test::patternFrame(1), test::patternFrame(0)};
    markScene("1.1 first picture");
    framePresented(frames[0].data(), dac.data(), 6, 1, platform::elapsedMicros());
    platform::waitForTick(neverWaiting);
    framePresented(frames[1].data(), dac.data(), 12, 2, platform::elapsedMicros());
    markScene("1.2 second");
    platform::waitForTick(neverWaiting);
    // After a seek the numbers go on from the frame reached.
    framePresented(frames[2].data(), dac.data(), 0, 7, platform::elapsedMicros());
    ASSERT_TRUE(closeSinks(error)) << error;
    platform::stopTimer();

    std::vector<std::string> lines = test::textLines(test::readFile(dir / "frames.log"));
    ASSERT_EQ(lines.size(), 3u);
    const std::regex shape("([0-9]+) ([0-9]+) ([0-9a-f]{16}) ([^ ]+) ([0-9]+)");
    // An empty string marks a field that is not compared. The middle hash only has to differ,
    // while the first and third frames hold the same pixels and so share one hash.
    const char* expected[3][5] = {{"1", "6", "dd4fcb496e1dcca5", "1.1_first_picture", "0"},
                                  {"2", "12", "", "1.1_first_picture", "54925"},
                                  {"7", "0", "dd4fcb496e1dcca5", "1.2_second", "109850"}};
    for (int i = 0; i < 3; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, shape)) << lines[i];
        for (int column = 0; column < 5; ++column)
            if (*expected[i][column]) {
                EXPECT_EQ(match[column + 1], expected[i][column]) << lines[i];
            }
        if (i == 1) {
            EXPECT_NE(match[3], "dd4fcb496e1dcca5");
        }
    }
}

// The hashes are made on several workers at once; the lines still come in the show's order,
// each with its own frame's hash and the scene that was current when it was presented.
TEST(FrameLog, LinesKeepTheShowsOrderPastTheQueuesLength) {
    ScratchDirectory dir;
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::FrameLog, dir / "frames.log"), error)) << error;
    auto dac = test::rampDac();
    std::vector<std::string> expected;
    std::string scene = "-";
    for (uint32_t frame = 1; frame <= 150; ++frame) {
        // Frames 1, 8, 15 and so on start a new scene, so a line that took the scene current when
        // it was written, not when its frame was presented, would show up.
        if (frame % 7 == 1) {
            scene = "scene " + std::to_string(frame);
            markScene(scene.c_str());
        }
        // pixels is destroyed at the end of each pass, so nothing may still read through this
        // pointer once framePresented has returned.
        const std::vector<uint8_t> pixels = test::patternFrame(int(frame));
        framePresented(pixels.data(), dac.data(), uint16_t(frame * 6), frame, frame);
        expected.push_back(
            frameLogLine(frame, uint16_t(frame * 6), fnv1a64(pixels.data(), pixels.size()), scene, frame));
    }
    ASSERT_TRUE(closeSinks(error)) << error;
    EXPECT_EQ(test::textLines(test::readFile(dir / "frames.log")), expected);
}

}  // namespace
}  // namespace zarno::exports
