#include "core/random.h"

#include "support/engine.h"

namespace zarno {
namespace {

using RandomTest = test::VirtualEngine;

// Known points of the sequence from seed 0: the first seeds and draws, and the 1,002nd draw.
TEST_F(RandomTest, FollowsTheCongruentialSequenceFromSeedZero) {
    EXPECT_EQ(random(1020), 0);  // seed 1: high word 0
    EXPECT_EQ(RandSeed, 1u);
    EXPECT_EQ(random(1020), 2056 % 1020);  // seed 134,775,814: high word 2,056
    EXPECT_EQ(RandSeed, 134775814u);
    const uint16_t next[6] = {56429, 13276, 17886, 44017, 20885, 10603};
    for (uint16_t expected : next) EXPECT_EQ(random(65535), expected);
    while (RandomDraws < 1001) random(7);
    EXPECT_EQ(random(65535), 54221);
    EXPECT_EQ(RandSeed, 3553453022u);
    EXPECT_EQ(RandomDraws, 1002u);
}

TEST_F(RandomTest, ZeroRangeGivesZeroButStillAdvances) {
    EXPECT_EQ(random(0), 0);
    EXPECT_EQ(RandSeed, 1u);
    EXPECT_EQ(random(0), 0);
    EXPECT_EQ(RandSeed, 134775814u);
    EXPECT_EQ(RandomDraws, 2u);
}

TEST_F(RandomTest, ResultStaysBelowTheRange) {
    for (uint16_t n : {1, 2, 13, 20, 320, 65535}) {
        for (int k = 0; k < 200; ++k) ASSERT_LT(random(n), n);
    }
}

}  // namespace
}  // namespace zarno
