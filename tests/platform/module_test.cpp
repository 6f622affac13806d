// The module writer's file layout, the kit's checks and rewrites of module bytes, and the
// soundtrack as the player renders it.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "compose/composition.h"
#include "compose/s3m_writer.h"
#include "platform/sound_kit.h"

namespace zarno {
namespace {

using namespace compose;

// Checks module files as raw bytes and as rendered sound. A tiny hand-built module goes through
// writeS3m, and these little-endian readers follow the file's own parapointers, each times 16 for
// a byte offset. The same bytes are then changed by applyPanningOptions or damaged before
// checkS3m. The soundtrack in the build directory is compared with a fresh composition, then
// rendered once by libxmp into a static buffer that the last tests only read.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | (uint32_t(le16(b, at + 2)) << 16); }

// Two channels, one looped sample, one pattern whose first row carries the given commands.
Module smallModule(std::initializer_list<std::pair<uint8_t, uint8_t>> commands) {
    Module m;
    m.title = "test";
    m.channelPan = {3, 12};
    Sample s;
    s.name = "square";
    // Bytes 0 to 31 are 0xC0 and 32 to 63 are 0x40, so the first and last byte show whether the
    // data was placed whole.
    for (int i = 0; i < 64; ++i) s.data.push_back(i < 32 ? 0xC0 : 0x40);
    s.loop = true;
    s.loopEnd = 64;
    m.samples = {s};
    Pattern p;
    int row = 0;
    for (auto [cmd, info] : commands) {
        p.rows[size_t(row)][0] = Cell{note(4, 0), 1, 40, cmd, info};
        ++row;
    }
    m.patterns = {p};
    m.orders = {0};
    return m;
}

TEST(ModuleWriter, WritesTheHeaderAndTablesTheTrackerWrites) {
    const std::vector<uint8_t> b = writeS3m(smallModule({}));
    std::string reason;
    ASSERT_TRUE(platform::checkS3m(b, reason)) << reason;
    EXPECT_EQ(b[0x1C], 0x1A);
    EXPECT_EQ(b[0x1D], 16);
    EXPECT_EQ(le16(b, 0x20), 2) << "the order list is kept even";
    EXPECT_EQ(b[0x61], 0xFF) << "padded with the end marker";
    EXPECT_EQ(le16(b, 0x28), 0x1320);
    EXPECT_EQ(le16(b, 0x2A), 2) << "unsigned samples";
    EXPECT_EQ(b[0x34], 16) << "ultra-click";
    EXPECT_EQ(b[0x35], 0xFC) << "pan table present";
    EXPECT_EQ(b[0x40], 0) << "first left channel";
    EXPECT_EQ(b[0x41], 8) << "first right channel";
    EXPECT_EQ(b[0x42], 0xFF) << "unused";
    // Orders at 60h, then one sample and one pattern parapointer, then the pan table.
    const size_t panTable = 0x60 + 2 + 2 + 2;
    EXPECT_EQ(b[panTable], 0x20 | 3);
    EXPECT_EQ(b[panTable + 1], 0x20 | 12);
    EXPECT_EQ(b[panTable + 2], 0);

    const size_t header = size_t(le16(b, 0x62)) * 16;
    EXPECT_EQ(b[header], 1);
    EXPECT_EQ(le32(b, header + 0x10), 64u);
    EXPECT_EQ(b[header + 0x1F], 1) << "looped";
    EXPECT_EQ(le16(b, header + 0x28), 1) << "card address word";
    EXPECT_EQ(std::string(b.begin() + long(header) + 0x4C, b.begin() + long(header) + 0x50), "SCRS");
    // The data parapointer has 24 bits, with its high byte stored ahead of the low word: a high
    // byte of 1 alone would mean 0x10000 * 16, 1 MiB into the file.
    const size_t data = ((size_t(b[header + 0x0D]) << 16) | le16(b, header + 0x0E)) * 16;
    EXPECT_EQ(b[data], 0xC0);
    EXPECT_EQ(b[data + 63], 0x40);
    EXPECT_EQ(b.size() % 16, 0u);
}

// X A4h and S91 ask for surround; the kit plays them in the middle.
TEST(ModuleBytes, SurroundCommandsBecomeACentrePan) {
    const uint8_t X = command('X'), S = command('S');
    struct Case {
        bool modulePanning, surround;
        std::vector<std::pair<uint8_t, uint8_t>> expected;
    };
    // With panning on and surround off, only X A4h and S91 change, both to X 40h. With panning off
    // the four panning commands are blanked to 0, while D04 survives in each case.
    const Case cases[] = {
        {true, false, {{X, 0x40}, {X, 0x40}, {X, 0x20}, {S, 0x83}, {command('D'), 0x04}}},
        {true, true, {{X, 0xA4}, {S, 0x91}, {X, 0x20}, {S, 0x83}, {command('D'), 0x04}}},
        {false, false, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {command('D'), 0x04}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b =
            writeS3m(smallModule({{X, 0xA4}, {S, 0x91}, {X, 0x20}, {S, 0x83}, {command('D'), 0x04}}));
        platform::applyPanningOptions(b, {c.modulePanning, c.surround, false, false});
        std::vector<std::pair<uint8_t, uint8_t>> seen;
        // The parapointer at 0x64 leads to the pattern, and the 2 skips its length word. A row
        // here takes 7 bytes: mask, note, instrument, volume, command, info and the 0 that ends
        // it.
        size_t at = size_t(le16(b, 0x64)) * 16 + 2;
        for (int row = 0; row < 5; ++row) {
            ASSERT_EQ(b[at], 0x20 | 0x40 | 0x80) << "channel 0 with note, volume and command";
            seen.emplace_back(b[at + 4], b[at + 5]);
            at += 6;
            ASSERT_EQ(b[at++], 0) << "end of row";
        }
        EXPECT_EQ(seen, c.expected) << "panning " << c.modulePanning << " surround " << c.surround;
    }
}

TEST(ModuleBytes, TheCheckFindsEveryTableAndPointerOutsideTheFile) {
    const std::vector<uint8_t> good = writeS3m(smallModule({{command('D'), 4}}));
    std::string reason;
    ASSERT_TRUE(platform::checkS3m(good, reason));
    const size_t sampleHeader = size_t(le16(good, 0x62)) * 16;
    const size_t pattern = size_t(le16(good, 0x64)) * 16;
    struct Case {
        const char* what;
        size_t keep;  // bytes kept from the start
        size_t poke = 0;
        uint8_t value = 0;
    };
    // Keeping 0x66 bytes stops right where the pan table starts. 0xFF at 0x65 makes the pattern
    // parapointer at least 0xFF00, about 1 MB into the file; 1 at the header's 0x0D moves the
    // sample data by 1 MiB; 0xFF at pattern + 1 claims at least 65280 bytes.
    const Case cases[] = {
        {"short header", 0x50},
        {"tables cut", 0x66},
        {"sample header cut", sampleHeader + 0x40},
        {"sample data cut", good.size() - 40},
        {"wrong signature", good.size(), 0x2E, 'X'},
        {"not a module type", good.size(), 0x1D, 17},
        {"order names no pattern", good.size(), 0x60, 5},
        {"pattern pointer past the end", good.size(), 0x65, 0xFF},
        {"sample pointer high byte", good.size(), sampleHeader + 0x0D, 1},
        {"no sample signature", good.size(), sampleHeader + 0x4C, 'X'},
        {"pattern length past the end", good.size(), pattern + 1, 0xFF},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b(good.begin(), good.begin() + long(c.keep));
        // Offset 0 stands for no change, so a case cannot poke the first byte. Poking cases keep
        // the whole file, which keeps their offsets in range.
        if (c.poke) b[c.poke] = c.value;
        EXPECT_FALSE(platform::checkS3m(b, reason)) << c.what;
    }
}

std::vector<uint8_t> builtModule() {
    std::ifstream in(std::filesystem::path(ZARNO_BUILD_DIR) / "zarno2.s3m", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Soundtrack, TheBuiltFileIsTheComposersOutputAndPassesTheCheck) {
    const std::vector<uint8_t> built = builtModule();
    EXPECT_EQ(built, writeS3m(composeSoundtrack())) << "the composer is deterministic";
    std::string reason;
    EXPECT_TRUE(platform::checkS3m(built, reason)) << reason;
}

TEST(Soundtrack, SectionsFollowTheActsAndOutlastTheShow) {
    const Module m = composeSoundtrack();
    // A tick lasts 2.5 / Tempo seconds and a row takes Speed ticks: speed 6 at tempo 125 would
    // give 0.12 s a row.
    const double rowSeconds = Speed * 2.5 / Tempo;
    EXPECT_GE(playedRows(m) * rowSeconds, 126.0);
    EXPECT_LE(playedRows(m) * rowSeconds, 135.0);
    // Drums only from the second act on, and none in the last half pattern.
    auto drumsIn = [&](size_t order) {
        for (const auto& row : m.patterns[m.orders[order]].rows)
            if (row[Kick].note != NoNote || row[Snare].note != NoNote || row[Hat].note != NoNote) return true;
        return false;
    };
    EXPECT_FALSE(drumsIn(0) || drumsIn(1) || drumsIn(2));
    EXPECT_TRUE(drumsIn(4) && drumsIn(5));
    EXPECT_FALSE(drumsIn(m.orders.size() - 1));
}

// The whole order list once through and into its repeat, as the player mixes it.
class Rendered : public ::testing::Test {
protected:
    static constexpr int Rate = 44100;
    static inline std::vector<int16_t> Audio;  // stereo
    static inline int TotalMs = 0;
    static inline int Channels = 0;

    static void SetUpTestSuite() {
        std::vector<uint8_t> bytes = builtModule();
        xmp_context c = xmp_create_context();
        ASSERT_EQ(xmp_load_module_from_memory(c, bytes.data(), long(bytes.size())), 0);
        ASSERT_EQ(xmp_start_player(c, Rate, 0), 0);
        xmp_set_player(c, XMP_PLAYER_MODE, XMP_MODE_ST3GUS);
        xmp_frame_info info{};
        xmp_get_frame_info(c, &info);
        TotalMs = info.total_time;
        xmp_module_info module{};
        xmp_get_module_info(c, &module);
        Channels = module.mod->chn;
        // Whole seconds round down and 3 are added, so more than 2 s of the repeat fit: 126400 ms
        // gives a buffer of 129 s. The test of the return reads past the end and needs them.
        Audio.resize(size_t(Rate) * 2 * (size_t(TotalMs) / 1000 + 3));
        // The size is in bytes, two per sample. The final 0 turns loop checking off, so playing
        // runs on into the repeat.
        xmp_play_buffer(c, Audio.data(), int(Audio.size() * 2), 0);
        xmp_end_player(c);
        xmp_release_module(c);
        xmp_free_context(c);
    }
    static void TearDownTestSuite() { Audio = {}; }

    static double rmsDb(double from, double to) {
        double sum = 0;
        // Doubling the frame number gives an even index, so a range starts on a left sample and
        // takes in both channels. The range must not be empty, as the mean divides by its length.
        const size_t a = size_t(from * Rate) * 2, b = size_t(to * Rate) * 2;
        for (size_t i = a; i < b; ++i) sum += double(Audio[i]) * Audio[i];
        // The mean square is held at 1 or more, so pure silence gives about -90.3 dB instead of
        // the logarithm of 0.
        return 10 * std::log10(std::max(sum / double(b - a), 1.0) / (32768.0 * 32768.0));
    }
};

TEST_F(Rendered, LastsLongerThanTheShowAndStaysBelowFullScale) {
    EXPECT_EQ(Channels, ChannelCount);
    EXPECT_GE(TotalMs, 126000);
    int peak = 0;
    for (int16_t v : Audio) peak = std::max(peak, std::abs(int(v)));
    // 3 dB below full scale is 32768 * 10^(-3/20), just under 23198.
    EXPECT_LT(peak, 23197) << "at least 3 dB of headroom";
}

TEST_F(Rendered, EverySectionSoundsAndTheEndFadesToSilenceBeforeTheRepeat) {
    // Twelve windows of 10 s reach 120 s; the ending is left out because it fades.
    for (double t = 0; t + 10 <= 120; t += 10) EXPECT_GT(rmsDb(t, t + 10), -30.0) << "from " << t << " s";
    const double end = TotalMs / 1000.0;
    EXPECT_LT(rmsDb(end - 0.6, end - 0.1), -70.0) << "nothing sounds into the return to the start";
    // The return: no step between neighbouring samples larger than the music itself makes.
    const size_t loop = size_t(end * Rate) * 2;
    int jump = 0;
    // The two channels are interleaved, so Audio[i + 2] is the next sample of the same channel.
    // The range covers 2000 frames, about 45 ms, on each side of the return.
    for (size_t i = loop - 2 * 2000; i < loop + 2 * 2000; ++i) jump = std::max(jump, std::abs(Audio[i + 2] - Audio[i]));
    EXPECT_LT(jump, 2000);
}

}  // namespace
}  // namespace zarno
