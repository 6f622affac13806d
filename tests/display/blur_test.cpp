// Every blur variant against the plain loops on buffers made to break them.
#include "display/blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/buffers.h"
#include "support/blur_variants.h"

namespace zarno {
namespace {

using Bytes = std::vector<uint8_t>;

struct Input {
    const char* name;
    std::function<uint8_t(int offset, std::mt19937& random)> byte;
};

uint8_t draw(std::mt19937& random, int low, int high) {
    return static_cast<uint8_t>(std::uniform_int_distribution<int>(low, high)(random));
}

// Over the whole 64 KB block; the soft blur takes the first 16,000 bytes.
const Input Inputs[] = {
    {"black", [](int, std::mt19937&) -> uint8_t { return 0; }},
    {"white", [](int, std::mt19937&) -> uint8_t { return 255; }},
    // Around the decay's threshold: four times 5 lies between them.
    {"flat 19", [](int, std::mt19937&) -> uint8_t { return 19; }},
    {"flat 21", [](int, std::mt19937&) -> uint8_t { return 21; }},
    {"ramp along rows", [](int i, std::mt19937&) { return static_cast<uint8_t>(i); }},
    {"ramp down rows", [](int i, std::mt19937&) { return static_cast<uint8_t>(255 - i / 320); }},
    {"steep ramp", [](int i, std::mt19937&) { return static_cast<uint8_t>(i * 37); }},
    {"noise", [](int, std::mt19937& r) { return draw(r, 0, 255); }},
    {"noise near 255", [](int, std::mt19937& r) { return draw(r, 240, 255); }},
    {"noise near the threshold", [](int, std::mt19937& r) { return draw(r, 0, 30); }},
    {"specks", [](int i, std::mt19937&) -> uint8_t { return i % 97 == 0 ? 255 : 0; }},
    {"sparse noise", [](int, std::mt19937& r) -> uint8_t { return draw(r, 0, 15) == 0 ? draw(r, 128, 255) : 0; }},
    // Sums that meet every remainder modulo 4 at every level.
    {"remainders mod 4", [](int i, std::mt19937&) { return static_cast<uint8_t>(4 * ((i / 4) % 64) + i % 4); }},
    {"remainders mod 4, noisy",
     [](int i, std::mt19937& r) { return static_cast<uint8_t>(4 * draw(r, 0, 63) + i % 4); }},
    {"checkerboard", [](int i, std::mt19937&) -> uint8_t { return ((i + i / 320) & 1) ? 255 : 0; }},
    {"alternate rows", [](int i, std::mt19937&) -> uint8_t { return (i / 320) & 1 ? 255 : 0; }},
    {"alternate columns", [](int i, std::mt19937&) -> uint8_t { return (i & 1) ? 250 : 3; }},
    {"columns of eight", [](int i, std::mt19937&) -> uint8_t { return (i / 8) & 1 ? 255 : 0; }},
    // The bytes below the picture, which the decay's last row reads and its first row's left
    // neighbour is.
    {"tail only", [](int i, std::mt19937&) -> uint8_t { return i >= 64000 ? 255 : 0; }},
    {"left of pixel 0 only", [](int i, std::mt19937&) -> uint8_t { return i == 65535 ? 255 : 0; }},
    {"rows ending in white", [](int i, std::mt19937&) -> uint8_t { return i % 320 >= 300 ? 255 : 0; }},
    {"soft picture's edges",
     [](int i, std::mt19937&) -> uint8_t { return i % 160 == 0 || i % 160 == 159 || i < 161 || i >= 15840 ? 255 : 7; }},
    // Ties (see below) from the first pixel on: the chain enters the flat ground from below.
    {"flat 100 behind a black column", [](int i, std::mt19937&) -> uint8_t { return i % 160 == 0 ? 0 : 100; }},
    {"rows of 30 and 29", [](int i, std::mt19937&) -> uint8_t { return (i / 320) & 1 ? 29 : 30; }},
    {"blobs in noise",
     [](int i, std::mt19937& r) {
         const int x = i % 320, y = i / 320;
         return ((x / 40 + y / 25) & 1) ? draw(r, 200, 255) : draw(r, 0, 60);
     }},
};

Bytes make(const Input& input, size_t size) {
    std::mt19937 random(12345);
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = input.byte(static_cast<int>(i), random);
    return b;
}

// The first differing offset, or -1.
int firstDifference(const Bytes& a, const Bytes& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<int>(i);
    return -1;
}

class BlurVariantTest : public ::testing::TestWithParam<BlurVariant> {
protected:
    void SetUp() override {
        if (!blurVariantAvailable(GetParam()))
            GTEST_SKIP() << blurVariantName(GetParam()) << " is not built in or not run by this processor";
    }

    // Several passes, as the show runs them, compared after each.
    static void compare(void (*blur)(BlurVariant, uint8_t*), Bytes start, int passes) {
        Bytes expected = start;
        Bytes actual = start;
        for (int pass = 1; pass <= passes; ++pass) {
            blur(BlurVariant::Reference, expected.data());
            blur(GetParam(), actual.data());
            const int at = firstDifference(expected, actual);
            ASSERT_EQ(at, -1) << "pass " << pass << ": first difference at offset " << at << ", " << int(actual[at])
                              << " instead of " << int(expected[at]);
        }
    }
};

TEST_P(BlurVariantTest, DecayEqualsThePlainLoops) {
    for (const Input& input : Inputs) {
        SCOPED_TRACE(input.name);
        compare(decayBlurWith, make(input, BlockSize), 4);
    }
}

TEST_P(BlurVariantTest, SoftBlurEqualsThePlainLoops) {
    for (const Input& input : Inputs) {
        SCOPED_TRACE(input.name);
        compare(blurHalfFrameWith, make(input, HalfSize), 4);
    }
}

// Random pictures, each with a few bytes flipped: smooth and rough walks between two levels,
// and flat ground with sparse specks. Where c is a multiple of 3, both c/3 and c/3 - 1 are fixed
// points, so on flat ground runs from different starts never merge and the output depends on
// the last speck passed: guesses miss there for long stretches, which the repair has to walk.
TEST_P(BlurVariantTest, BothBlursEqualThePlainLoopsOnRandomPictures) {
    std::mt19937 random(2024);
    for (int k = 0; k < 400; ++k) {
        const int low = draw(random, 0, 255);
        const int high = draw(random, low, 255);
        const int smooth = draw(random, 0, 4);
        Bytes b(BlockSize);
        int value = low;
        for (uint8_t& p : b) {
            if (smooth == 4)
                value = draw(random, 0, 40) == 0 ? draw(random, 0, 255) : low;
            else if (smooth > 0)
                value = std::clamp(value + draw(random, 0, 2 * smooth) - smooth, low, high);
            else
                value = draw(random, low, high);
            p = static_cast<uint8_t>(value);
        }
        for (int j = draw(random, 0, 20); j > 0; --j)
            b[std::uniform_int_distribution<int>(0, BlockSize - 1)(random)] ^= 0xFF;
        SCOPED_TRACE("picture " + std::to_string(k));
        compare(decayBlurWith, b, 1);
        compare(blurHalfFrameWith, Bytes(b.begin(), b.begin() + HalfSize), 1);
    }
}

// A picture on which the guesses miss nearly everywhere. Each row below is chosen after the plain
// loops have blurred the rows above it, so that the sums c of the row above are multiples of 3,
// with a dip now and then, after which the chain climbs back to the lower fixed point, and a
// bump, after which it falls to the upper one, which is the guess.
struct Chain {
    const char* name;
    void (*blur)(BlurVariant, uint8_t*);
    size_t size;
    int first, width, rows, bias;
};

// With `events` false the rows hold ties only.
Bytes tiesEverywhere(const Chain& chain, unsigned seed, bool events = true) {
    std::mt19937 random(seed);
    Bytes b(chain.size, 128);
    for (int row = 0; row < chain.rows; ++row) {
        Bytes blurred = b;
        chain.blur(BlurVariant::Reference, blurred.data());
        const int at = chain.first + row * chain.width;
        for (int j = 0; j < chain.width; ++j) {
            const int i = at + j;
            if (i + chain.width >= static_cast<int>(chain.size)) break;
            const int up = row == 0 ? b[i] : blurred[i - chain.width];
            const int rest = up + b[i + 1] - chain.bias;
            const int roll = events ? draw(random, 0, 59) : 59;
            int below = 3 * ((rest + 128 + 2) / 3) - rest;
            if (roll < 3) below = 0;
            if (roll == 3) below = 255;
            b[i + chain.width] = static_cast<uint8_t>(std::clamp(below, 0, 255));
        }
    }
    return b;
}

const Chain Chains[] = {{"decay", decayBlurWith, BlockSize, 0, 320, 201, 20},
                        {"soft blur", blurHalfFrameWith, HalfSize, 1, 160, 99, 0}};

TEST_P(BlurVariantTest, BothBlursEqualThePlainLoopsWhereEveryGuessCanMiss) {
    for (const Chain& chain : Chains)
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(chain.name) + ", seed " + std::to_string(seed));
            compare(chain.blur, tiesEverywhere(chain, seed), 1);
        }
}

// The last row on the upper fixed points after a bump, and one dip at each distance from the
// chain's end: the first miss falls on each of the last positions in turn, where a vector's
// lanes run past the chain.
TEST_P(BlurVariantTest, BothBlursEqualThePlainLoopsAfterADipNearTheEnd) {
    for (const Chain& chain : Chains) {
        Bytes ties = tiesEverywhere(chain, 1, false);
        const int lastRow = chain.first + (chain.rows - 1) * chain.width;
        const int last = chain.first + chain.rows * chain.width - 2;
        ties[lastRow + chain.width] = 255;
        for (int distance = 1; distance <= 24; ++distance) {
            SCOPED_TRACE(std::string(chain.name) + ", dip " + std::to_string(distance) + " before the end");
            Bytes b = ties;
            b[last - distance + chain.width] = 0;
            compare(chain.blur, b, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, BlurVariantTest, ::testing::ValuesIn(AllBlurVariants), test::BlurVariantName());

TEST(BlurSelection, NamesFindTheirVariantsAndTheFastestIsSelected) {
    for (BlurVariant v : AllBlurVariants) EXPECT_EQ(findBlurVariant(blurVariantName(v)), v);
    EXPECT_EQ(findBlurVariant("avx"), std::nullopt);
    EXPECT_EQ(findBlurVariant(""), std::nullopt);
    EXPECT_TRUE(blurVariantAvailable(BlurVariant::Reference));
    EXPECT_TRUE(blurVariantAvailable(BlurVariant::Scalar));
    EXPECT_EQ(selectedBlurVariant(), fastestBlurVariant());
    EXPECT_TRUE(blurVariantAvailable(fastestBlurVariant()));
}

}  // namespace
}  // namespace zarno
