// Source pictures of every PNG colour type come into the show's palette by their colours, and
// the build reports how many pixels did not keep theirs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "display/palette.h"
#include "pack/png_io.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno::test {
namespace {

namespace fs = std::filesystem;

// Only the last test runs the tool; the others call pack::readPalettePng directly.
const std::string Tool = ZARNO_BUILD_DIR "/zarno2-pack";
const std::string Pack = ZARNO_BUILD_DIR "/zarno2.pak";

using Colour = std::array<uint8_t, 3>;

// A picture described by its raw samples, so that a test controls exactly what the file stores.
// The colour type is one of libpng's constants, and an empty palette means that no palette is
// written.
struct PngFixture {
    int colourType;
    int bitDepth;
    std::vector<Colour> palette;
    std::vector<uint16_t> samples;  // every channel of every pixel, row by row
};

// Writes the samples as they are, packed to the bit depth, through libpng's own writer.
void writePng(const std::string& path, int width, int height, const PngFixture& fixture) {
    // The channel count follows from the number of samples: 8 samples for 4 x 1 pixels give 2,
    // grey and alpha. The samples must fill the picture exactly, or the division gives a wrong
    // count.
    const int channels = png_uint_32(fixture.samples.size()) / (width * height);
    const int bits = fixture.bitDepth * channels;
    // Rows are rounded up to whole bytes, so four one-bit pixels take (4 + 7) / 8 = 1 byte. They
    // start at zero because samples narrower than a byte are merged in with OR.
    std::vector<std::vector<uint8_t>> rows(size_t(height), std::vector<uint8_t>(size_t(width * bits + 7) / 8, 0));
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * channels; ++i) {
            const uint16_t v = fixture.samples[size_t(y * width * channels + i)];
            std::vector<uint8_t>& row = rows[size_t(y)];
            // PNG stores 16-bit samples with the high byte first.
            if (fixture.bitDepth == 16) {
                row[size_t(2 * i)] = uint8_t(v >> 8);
                row[size_t(2 * i + 1)] = uint8_t(v);
            } else {
                // Smaller samples fill each byte from its high bits down. At two bits, the samples
                // 0, 3, 2, 1 are shifted by 6, 4, 2 and 0 and make 0x39; at eight bits the shift
                // is always 0.
                const int at = i * fixture.bitDepth;
                row[size_t(at / 8)] |= uint8_t(v << (8 - fixture.bitDepth - at % 8));
            }
        }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from the function without a value, which is why writePng has to
    // return void.
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_check_for_invalid_index(png, 0);  // so that a picture can name an entry its palette lacks
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), fixture.bitDepth, fixture.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    for (const Colour& c : fixture.palette) entries.push_back({c[0], c[1], c[2]});
    // The palette must be set before png_write_info, which writes it out. Grey pictures may not
    // carry one at all, so an empty list sets nothing.
    if (!entries.empty()) png_set_PLTE(png, info, entries.data(), int(entries.size()));
    png_write_info(png, info);
    for (auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The caller reads the file back at once, and until this close its last bytes may still sit in
    // the stream's buffer.
    std::fclose(file);
}

// The squared distance orders colours just as the true distance would, and it stays in whole
// numbers. From Red to Black it is 200 x 200 + 2 x 40 x 40 = 43200.
long distance(const Colour& a, const Colour& b) {
    long d = 0;
    for (int k = 0; k < 3; ++k) d += long(a[k] - b[k]) * long(a[k] - b[k]);
    return d;
}

// All 256 entries in index order, so a picture that carries them as its own palette uses the
// show's indices unchanged.
std::vector<Colour> showPalette() {
    std::vector<Colour> p;
    for (int c = 0; c < 256; ++c) p.push_back(pack::showColour(uint8_t(c)));
    return p;
}

// One file and what must be read from it. The seen colours are checked in every case; indices stay
// empty where only the nearness of the chosen entry matters.
struct Source {
    const char* name;
    PngFixture picture;        // a 4 x 1 picture
    std::vector<Colour> seen;  // the colours the file gives its four pixels
    std::vector<int> indices;  // when the indices themselves are known
};

void PrintTo(const Source& c, std::ostream* os) { *os << c.name; }

class PngSourceTest : public ::testing::TestWithParam<Source> {};

TEST_P(PngSourceTest, EveryPixelTakesTheNearestEntryToItsOwnColour) {
    const Source& c = GetParam();
    ScratchDirectory dir;
    writePng(dir / "in.png", 4, 1, c.picture);
    const pack::SourcePicture got = pack::readPalettePng(dir / "in.png", 4, 1);
    ASSERT_EQ(got.indices.size(), 4u);
    ASSERT_EQ(got.rgb.size(), 12u);
    for (size_t i = 0; i < 4; ++i) {
        // First the reader must report the file's own colour, before any matching to the show's
        // palette. The entry it chose is then measured against that colour.
        const Colour rgb{got.rgb[3 * i], got.rgb[3 * i + 1], got.rgb[3 * i + 2]};
        EXPECT_EQ(rgb, c.seen[i]) << "pixel " << i;
        const long chosen = distance(pack::showColour(got.indices[i]), c.seen[i]);
        // The chosen entry may be no farther away than any of the 256. Equal distances pass, so
        // this does not settle which of two equally near entries is taken.
        for (int e = 0; e < 256; ++e)
            ASSERT_LE(chosen, distance(pack::showColour(uint8_t(e)), c.seen[i])) << "pixel " << i << ", entry " << e;
        if (!c.indices.empty()) {
            EXPECT_EQ(got.indices[i], c.indices[i]) << "pixel " << i;
        }
    }
}

const Colour Black{0, 0, 0}, White{255, 255, 255}, Red{200, 40, 40};

// Samples are scaled to eight bits: two-bit grey goes in steps of 85, so 2 gives 170, and 16-bit
// 0xC8C8 gives 200. Alpha is dropped and not blended, so white with alpha 0 stays White and red
// with alpha 7 stays Red. The show's own palette must keep its indices, which a search by colour
// could not promise where two entries look alike.
INSTANTIATE_TEST_SUITE_P(
    Types, PngSourceTest,
    ::testing::Values(
        Source{"PaletteOfItsOwn",
               {PNG_COLOR_TYPE_PALETTE, 8, {Black, White, Red}, {0, 1, 2, 1}},
               {Black, White, Red, White},
               {}},
        Source{"PaletteOfOneBitAPixel",
               {PNG_COLOR_TYPE_PALETTE, 1, {Black, White}, {1, 0, 1, 1}},
               {White, Black, White, White},
               {}},
        Source{"TheShowsOwnPaletteKeepsEveryIndex",
               {PNG_COLOR_TYPE_PALETTE, 8, showPalette(), {0, 1, 37, 255}},
               {pack::showColour(0), pack::showColour(1), pack::showColour(37), pack::showColour(255)},
               {0, 1, 37, 255}},
        Source{"Greyscale",
               {PNG_COLOR_TYPE_GRAY, 8, {}, {0, 255, 128, 64}},
               {Black, White, Colour{128, 128, 128}, Colour{64, 64, 64}},
               {}},
        Source{"GreyscaleOfTwoBits",
               {PNG_COLOR_TYPE_GRAY, 2, {}, {0, 3, 2, 1}},
               {Black, White, Colour{170, 170, 170}, Colour{85, 85, 85}},
               {}},
        Source{"GreyscaleOf16Bits",
               {PNG_COLOR_TYPE_GRAY, 16, {}, {0, 65535, 0x8080, 0x4040}},
               {Black, White, Colour{128, 128, 128}, Colour{64, 64, 64}},
               {}},
        Source{"GreyWithAlpha",
               {PNG_COLOR_TYPE_GRAY_ALPHA, 8, {}, {0, 255, 255, 0, 128, 7, 64, 128}},
               {Black, White, Colour{128, 128, 128}, Colour{64, 64, 64}},
               {}},
        Source{"ColourWithAlpha",
               {PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, {10, 20, 30, 0, 255, 255, 255, 255, 0, 0, 0, 128, 200, 40, 40, 7}},
               {Colour{10, 20, 30}, White, Black, Red},
               {}},
        Source{"ColourOf16Bits",
               {PNG_COLOR_TYPE_RGB,
                16,
                {},
                {0xC8C8, 0x2828, 0x2828, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0x0A0A, 0x1414, 0x1E1E}},
               {Red, Black, White, Colour{10, 20, 30}},
               {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngSources, AnIndexBeyondThePicturesPaletteIsRefused) {
    ScratchDirectory dir;
    // The palette has entries 0 and 1, and the third pixel names entry 5.
    writePng(dir / "in.png", 4, 1, {PNG_COLOR_TYPE_PALETTE, 8, {Black, White}, {0, 1, 5, 0}});
    try {
        pack::readPalettePng(dir / "in.png", 4, 1);
        ADD_FAILURE() << "an index the palette does not have was taken";
    } catch (const std::runtime_error& e) {
        // Only a std::runtime_error counts as the refusal, and it must name the file; an exception
        // of another type escapes and fails the test.
        EXPECT_THAT(e.what(), ::testing::HasSubstr(dir / "in.png"));
    }
}

// Matching the name together with its colon keeps a name from matching a longer one that begins
// with it. If no line fits, sscanf in the test below converts nothing and its ASSERT stops the
// test.
std::string reportLine(const std::string& out, const std::string& name) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ": ", 0) == 0) return line;
    return "";
}

// A black picture with a white square, in a two-colour palette of its own, built into a pack and
// taken out again: the square is light, and the report counts exactly the pixels whose colour the
// pack does not show as the file gave it.
TEST(PngSources, APalettePictureBuildsInItsOwnColoursAndTheReportCountsWhatChanged) {
    ScratchDirectory dir;
    // Extracting first gives a full set of sources, of which only OpeningPicture.png is then
    // replaced.
    ASSERT_EQ(launch({Tool, "extract", Pack, dir / "art"}).exitCode, 0);
    PngFixture square{PNG_COLOR_TYPE_PALETTE, 8, {Black, White}, std::vector<uint16_t>(160 * 100, 0)};
    // The square covers 10 to 29 both ways, 400 white pixels in all.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) square.samples[size_t(y * 160 + x)] = 1;
    writePng(dir / "art/OpeningPicture.png", 160, 100, square);

    const Outcome build = launch({Tool, "build", dir / "new.pak", "--from", dir / "art"});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    // No real count is negative, so this start value cannot pass for one.
    int reported = -1;
    ASSERT_EQ(
        std::sscanf(reportLine(build.out, "OpeningPicture").c_str(), "OpeningPicture: %d pixels changed", &reported), 1)
        << build.out;
    ASSERT_EQ(launch({Tool, "extract", dir / "new.pak", dir / "again"}).exitCode, 0);

    const pack::SourcePicture shown = pack::readPalettePng(dir / "again/OpeningPicture.png", 160, 100);
    int changed = 0;
    for (size_t i = 0; i < shown.indices.size(); ++i) {
        const Colour now{shown.rgb[3 * i], shown.rgb[3 * i + 1], shown.rgb[3 * i + 2]};
        // The comparison adds 0 or 1. With one channel per pixel, the sample index is also the
        // pixel index, so the picture taken out of the pack lines up with the samples written
        // above.
        changed += now != (square.samples[i] ? White : Black);
    }
    EXPECT_EQ(reported, changed);
    // The check stays two pixels inside the square, because fitting the budget may cost pixels
    // along its edges. The three components must sum to at least 480 of 765, so the inside has to
    // be light but need not be pure white.
    for (int y = 12; y < 28; ++y)
        for (int x = 12; x < 28; ++x) {
            const size_t i = size_t(y * 160 + x);
            ASSERT_GE(shown.rgb[3 * i] + shown.rgb[3 * i + 1] + shown.rgb[3 * i + 2], 3 * 160)
                << "the square at " << x << "," << y;
        }
}

}  // namespace
}  // namespace zarno::test
