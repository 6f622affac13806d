#include "core/random.h"

#include "support/initial_state.h"

namespace zarno {
namespace {

using RandomTest = test::InitialState;

TEST_F(RandomTest, FollowsTheCongruentialSequenceFromSeedZero) {
    // Seeds 1 and 134,775,814: high words 0 and 2,056.
    EXPECT_EQ(random(1020), 0);
    EXPECT_EQ(RandSeed, 1u);
    EXPECT_EQ(random(1020), 2056 % 1020);
    EXPECT_EQ(RandSeed, 134775814u);
    uint32_t seed = RandSeed;
    for (int k = 0; k < 1000; ++k) {
        seed = seed * 134775813u + 1u;
        ASSERT_EQ(random(65535), (seed >> 16) % 65535) << "draw " << k;
    }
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

TEST_F(RandomTest, ResetReturnsToTheFirstState) {
    random(7);
    random(7);
    resetRandom();
    EXPECT_EQ(RandSeed, 0u);
    EXPECT_EQ(RandomDraws, 0u);
    EXPECT_EQ(random(1020), 0);
}

}  // namespace
}  // namespace zarno
