// The default pictures fit the pack: their shapes, their greedy token sizes against the packed
// lengths they must fit (so that the pack keeps every detail), no transparent value 1 anywhere,
// and the same pixels on every call.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "art/art.h"

namespace {

using zarno::art::Picture;

// Greedy run-length size: a run of one value up to 63 long is two bytes, except a lone pixel of
// value 192 or less, which is one byte.
size_t greedySize(const std::vector<uint8_t>& px, size_t n) {
    size_t bytes = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && j - i < 63 && px[j] == px[i]) ++j;
        bytes += (j - i == 1 && px[i] <= 192) ? 1 : 2;
        i = j;
    }
    return bytes;
}

// A delta frame codes unchanged pixels as the skip value 1.
size_t deltaSize(const Picture& prev, const Picture& cur, size_t n) {
    std::vector<uint8_t> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = cur.pixels[i] == prev.pixels[i] ? 1 : cur.pixels[i];
    return greedySize(d, n);
}

void expectShape(const Picture& p, int w, int h) {
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    ASSERT_EQ(p.pixels.size(), size_t(w) * h);
    for (size_t i = 0; i < p.pixels.size(); ++i) ASSERT_NE(p.pixels[i], 1) << "pixel " << i;
}

// A picture that is too plain wastes its budget; one over it loses detail in the pack.
void expectFits(size_t size, size_t budget, size_t floorPercent, const char* what) {
    EXPECT_LE(size, budget) << what;
    EXPECT_GE(size * 100, budget * floorPercent) << what << " is far plainer than its budget allows";
}

TEST(ArtPictures, StillsFitTheirPackedLengths) {
    Picture opening = zarno::art::openingPicture();
    expectShape(opening, 160, 100);
    expectFits(greedySize(opening.pixels, 15968), 9257, 60, "opening");

    Picture scroll = zarno::art::scrollPicture();
    expectShape(scroll, 160, 200);
    expectFits(greedySize(scroll.pixels, 31996), 24735, 60, "scroll");

    Picture wide = zarno::art::widePicture();
    expectShape(wide, 358, 173);
    expectFits(greedySize(wide.pixels, 61926), 28442, 60, "wide");

    auto verses = zarno::art::versePictures();
    const size_t budget[4] = {1957, 3359, 16518, 18837};
    const size_t encoded[4] = {15975, 15966, 15999, 15999};
    for (int i = 0; i < 4; ++i) {
        expectShape(verses[size_t(i)], 160, 100);
        expectFits(greedySize(verses[size_t(i)].pixels, encoded[i]), budget[i], 60, "verse");
    }
}

TEST(ArtPictures, FirstAnimationFramesFitTheirRecords) {
    auto frames = zarno::art::firstAnimation();
    ASSERT_EQ(frames.size(), 17u);
    for (const Picture& f : frames) expectShape(f, 160, 100);
    const size_t budget[17] = {7907, 3810, 3721, 3485, 3559, 2037, 4979, 4926, 5391,
                               5591, 2340, 2876, 2901, 2808, 2320, 1787, 1242};
    expectFits(greedySize(frames[0].pixels, 15947), budget[0], 60, "key frame");
    for (size_t i = 1; i < 17; ++i) {
        size_t size = deltaSize(frames[i - 1], frames[i], 15947);
        EXPECT_LE(size, budget[i]) << "delta " << i;
        // every delta frame really moves something
        EXPECT_GT(size, 2 * (15947 / 63 + 1)) << "delta " << i << " changes nothing";
    }
}

TEST(ArtPictures, SecondAnimationRisesOutOfTheDark) {
    auto frames = zarno::art::secondAnimation();
    ASSERT_EQ(frames.size(), 37u);
    for (const Picture& f : frames) expectShape(f, 160, 100);
    EXPECT_LE(greedySize(frames[0].pixels, 15947), 765u);
    // the packed lengths: delta 1 is 922, 26 is 4433, 30 is 8062, 36 is 7951; the others share
    // what is left between them
    size_t total = 0;
    for (size_t i = 1; i < 37; ++i) {
        size_t size = deltaSize(frames[i - 1], frames[i], 15947);
        size_t budget = i == 1 ? 922 : i <= 25 ? 2251 : i == 26 ? 4433 : i <= 29 ? 2671 : i == 30 ? 8062 : i == 31 ? 8916 : i <= 33 ? 8182 : i <= 35 ? 8181 : 7951;
        EXPECT_LE(size, budget) << "delta " << i;
        total += size;
    }
    EXPECT_GT(total, 125000u * 60 / 100);
    // the last frame is lit at the point the zoom closes in on
    EXPECT_GE(frames.back().pixels[64 * 160 + 64], 200);
}

TEST(ArtPictures, WidePictureHasALitWindowWhereTheZoomEnds) {
    Picture wide = zarno::art::widePicture();
    // the zoom ends on rows 106 to 109 and columns 62 to 67: there the window must be lit
    int lit = 0, dark = 0;
    for (int y = 106; y <= 109; ++y)
        for (int x = 62; x <= 67; ++x) (wide.pixels[size_t(y) * 358 + x] >= 200 ? lit : dark) += 1;
    EXPECT_GE(lit, 8);
    EXPECT_GE(dark, 2);  // and something stands in it
}

TEST(ArtPictures, EveryCallDrawsTheSamePixels) {
    EXPECT_EQ(zarno::art::openingPicture().pixels, zarno::art::openingPicture().pixels);
    EXPECT_EQ(zarno::art::widePicture().pixels, zarno::art::widePicture().pixels);
    auto a = zarno::art::secondAnimation(), b = zarno::art::secondAnimation();
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].pixels, b[i].pixels) << "frame " << i;
    auto c = zarno::art::versePictures(), d = zarno::art::versePictures();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c[i].pixels, d[i].pixels);
}

}  // namespace
