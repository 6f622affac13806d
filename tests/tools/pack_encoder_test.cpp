/*
 * Checks that encodeStream fills a byte budget exactly and reports truthfully what that cost. The
 * tests hand it pixels and a budget, and a decoder written here replays the returned bytes onto a
 * starting frame. The result is compared with the target where nothing may be lost, or with the
 * encoder's own pixels where detail is given up. Delta tests also pass the previous frame, against
 * which unchanged pixels become skips.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "pack/encoder.h"

namespace zarno::pack {
namespace {

using Bytes = std::vector<uint8_t>;

// An independent reading of the token format.
Bytes decode(const Bytes& stream, Bytes frame, bool delta) {
    size_t dst = 0;
    for (size_t src = 0; src < stream.size();) {
        const uint8_t b = stream[src++];
        // A byte above 192 is a run of 1 to 63 whose value follows, so 197 then 5 means five
        // pixels of 5. A value above 192 therefore costs two bytes even for one pixel. The at()
        // calls throw on a cut-off run or a write past the frame.
        const size_t n = b > 192 ? b - 192 : 1;
        const uint8_t v = b > 192 ? stream.at(src++) : b;
        for (size_t k = 0; k < n; ++k, ++dst)
            if (!(delta && v == 1)) frame.at(dst) = v;
    }
    return frame;
}

Bytes runs(std::initializer_list<std::pair<int, uint8_t>> parts) {
    Bytes b;
    for (auto [n, v] : parts) b.insert(b.end(), size_t(n), v);
    return b;
}

// 70 x 5, one 200, 2 x 7, 63 x 250: at least 4 + 2 + 2 + 2 bytes, at most two per pixel.
const Bytes Mixed = runs({{70, 5}, {1, 200}, {2, 7}, {63, 250}});

TEST(PackEncoder, EveryBudgetFromTheLeastToTheMostIsMetExactlyAndLosslessly) {
    for (uint32_t budget = 10; budget <= 2 * Mixed.size(); ++budget) {
        const Encoded e = encodeStream(Mixed, budget);
        ASSERT_EQ(e.bytes.size(), budget);
        ASSERT_EQ(e.changed, 0) << "budget " << budget;
        ASSERT_EQ(decode(e.bytes, Bytes(Mixed.size(), 0), false), Mixed) << "budget " << budget;
    }
}

TEST(PackEncoder, BelowTheLeastItGivesUpDetailButStillFillsTheBudget) {
    for (uint32_t budget = 6; budget < 10; ++budget) {
        const Encoded e = encodeStream(Mixed, budget);
        ASSERT_EQ(e.bytes.size(), budget);
        EXPECT_GT(e.changed, 0);
        EXPECT_EQ(decode(e.bytes, Bytes(Mixed.size(), 0), false), e.pixels);
    }
    EXPECT_THROW(encodeStream(Mixed, 5), std::runtime_error) << "136 pixels need at least 6 bytes";
    EXPECT_THROW(encodeStream(Mixed, 273), std::runtime_error) << "and take at most 272";
}

TEST(PackEncoder, OddBudgetForColoursAbove192CostsOnePixel) {
    // Both colours need run tokens, so a lossless stream has an even length; an odd one needs a
    // pixel lowered to a single-byte value.
    const Bytes bright = runs({{10, 200}, {10, 230}});
    const Encoded even = encodeStream(bright, 6);
    EXPECT_EQ(even.changed, 0);
    const Encoded odd = encodeStream(bright, 7);
    ASSERT_EQ(odd.bytes.size(), 7u);
    EXPECT_EQ(odd.changed, 1);
    EXPECT_EQ(decode(odd.bytes, Bytes(20, 0), false), odd.pixels);
}

TEST(PackEncoder, NearlyEqualNeighboursMergeBeforeDistantOnes) {
    // Indices 150 and 152 are a step apart in the palette; 0 and 250 are black and white.
    Bytes target;
    for (int i = 0; i < 60; ++i) target.push_back(i % 2 ? 152 : 150);
    for (int i = 0; i < 60; ++i) target.push_back(i % 2 ? 250 : 0);
    // Lossless, the first half takes 60 single bytes and the second 30 x 2 + 30 x 1 = 90, which
    // makes 150.
    const Encoded e = encodeStream(target, 120);  // 30 bytes short of the least lossless
    ASSERT_EQ(e.bytes.size(), 120u);
    EXPECT_GT(e.changed, 0);
    EXPECT_LE(e.changed, 30);
    for (size_t i = 60; i < target.size(); ++i) EXPECT_EQ(e.pixels[i], target[i]) << "pixel " << i;
}

TEST(PackEncoder, ValueOneIsBlackExceptForTheKeptPixel) {
    const Bytes ones(10, 1);
    const Encoded e = encodeStream(ones, 10, nullptr, 4);
    EXPECT_EQ(e.pixels, (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e.changed, 0);
    EXPECT_EQ(decode(e.bytes, Bytes(10, 9), false), e.pixels);
}

TEST(PackEncoder, DeltaFramesSkipWhatStaysAndNeverWriteValueOne) {
    const Bytes previous{5, 5, 1, 0, 9, 9, 9, 9};
    const Bytes target{5, 6, 1, 1, 9, 1, 9, 7};
    // Pixel 3 asks for 1, which counts as the 0 already there, so it is skipped; pixel 5 asks for
    // 1 over a 9, so 0 is written.
    const Encoded e = encodeStream(target, 12, previous.data());
    ASSERT_EQ(e.bytes.size(), 12u);
    EXPECT_EQ(e.changed, 0);
    EXPECT_EQ(e.pixels, (Bytes{5, 6, 1, 0, 9, 0, 9, 7}));
    // Onto a different frame, the skipped pixels show that they were not written.
    const Bytes other(8, 0x77);
    EXPECT_EQ(decode(e.bytes, other, true), (Bytes{0x77, 6, 0x77, 0x77, 0x77, 0, 0x77, 7}));
}

TEST(PackEncoder, DeltaFrameWithNothingToChangeIsAllSkips) {
    const Bytes frame(500, 42);
    // Eight skip runs (7 x 63 + 59) would cover the frame in 16 bytes, so filling 40 takes shorter
    // ones.
    const Encoded e = encodeStream(frame, 40, frame.data());
    ASSERT_EQ(e.bytes.size(), 40u);
    EXPECT_EQ(decode(e.bytes, Bytes(500, 3), true), Bytes(500, 3));
}

TEST(PackEncoder, TightDeltaBudgetDropsTheSmallestChangesFirst) {
    Bytes previous(200, 150), target(200, 150);
    for (int i = 0; i < 100; i += 2) target[size_t(i)] = 152;   // barely visible
    for (int i = 100; i < 200; i += 10) target[size_t(i)] = 0;  // black on near white
    // The ten black pixels and the skips after them take 10 x (1 + 2) = 30 bytes. That leaves 10
    // for the first 100 pixels, which would need about 100 to keep every change.
    const Encoded e = encodeStream(target, 40, previous.data());
    ASSERT_EQ(e.bytes.size(), 40u);
    EXPECT_GT(e.changed, 0);
    for (int i = 100; i < 200; ++i) EXPECT_EQ(e.pixels[size_t(i)], target[size_t(i)]) << "pixel " << i;
    EXPECT_EQ(decode(e.bytes, previous, true), e.pixels);
}

}  // namespace
}  // namespace zarno::pack
