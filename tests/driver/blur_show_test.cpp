// Every blur variant against the plain loops on every buffer the whole show blurs.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/buffers.h"
#include "display/blur.h"
#include "display/palette.h"
#include "display/text.h"
#include "driver/acts.h"
#include "driver/lifecycle.h"
#include "platform/virtual/virtual_platform.h"
#include "store/extended_block.h"
#include "store/pack.h"
#include "support/blur_variants.h"
#include "support/engine.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

// Results for one variant; index 0 of each array is the decay blur of the whole block, index 1 the
// soft blur of the half picture.
struct Tally {
    BlurVariant variant = BlurVariant::Reference;
    uint64_t inputs[2] = {0, 0};
    uint64_t wrongBytes[2] = {0, 0};
    std::string firstWrong[2];
};

// Global because the watcher is a plain function that receives only the pass and the input. It is
// reset for each variant.
Tally Seen;

// The show goes on with the plain loops' output; the variant blurs a copy of the same input.
void compareVariant(BlurPass pass, const uint8_t* input) {
    const int p = pass == BlurPass::Decay ? 0 : 1;
    const size_t size = p == 0 ? BlockSize : HalfSize;
    const auto blur = p == 0 ? decayBlurWith : blurHalfFrameWith;
    // Both blurs work in place, so each gets its own copy and the show's buffer is left alone.
    std::vector<uint8_t> expected(input, input + size), actual(input, input + size);
    blur(BlurVariant::Reference, expected.data());
    blur(Seen.variant, actual.data());
    for (size_t i = 0; i < size; ++i) {
        if (actual[i] == expected[i]) continue;
        // Every wrong byte is counted, but only the first of each pass is described, which keeps a
        // broken variant's report short.
        if (Seen.wrongBytes[p]++ == 0)
            Seen.firstWrong[p] = "input " + std::to_string(Seen.inputs[p]) + ", offset " + std::to_string(i) + ": " +
                                 std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
    }
    // Counted after the comparison, so the input numbers in the messages start at 0.
    ++Seen.inputs[p];
}

class BlurOnTheShow : public ::testing::TestWithParam<BlurVariant> {};

TEST_P(BlurOnTheShow, GivesThePlainLoopsBytesForEveryInput) {
    if (!blurVariantAvailable(GetParam()))
        GTEST_SKIP() << blurVariantName(GetParam()) << " is not built in or not run by this processor";
    Seen = Tally{};
    Seen.variant = GetParam();
    ASSERT_TRUE(test::startVirtualShow());
    // The show itself runs on the plain loops, so a wrong variant cannot alter later inputs and
    // each difference stands for itself.
    ASSERT_TRUE(selectBlurVariant(BlurVariant::Reference));
    setBlurWatcher(compareVariant);
    runOpeningAct();
    runMiddleAct();
    runClosingAct();
    setBlurWatcher(nullptr);
    // The selection is program-wide, so the fastest variant is chosen again for whatever runs
    // next.
    selectBlurVariant(fastestBlurVariant());
    test::stopVirtualShow();

    // Exact input counts also guard against a watcher that is never called, which would otherwise
    // pass with no wrong bytes.
    EXPECT_EQ(Seen.inputs[0], 2291u) << "one decay per present";
    EXPECT_GT(Seen.inputs[1], 800u) << "the soft film frames";
    EXPECT_EQ(Seen.wrongBytes[0], 0u) << "decay, first at " << Seen.firstWrong[0];
    EXPECT_EQ(Seen.wrongBytes[1], 0u) << "soft blur, first at " << Seen.firstWrong[1];
}

// Starts at the second entry of the variant table.
INSTANTIATE_TEST_SUITE_P(Variants, BlurOnTheShow, ::testing::ValuesIn(AllBlurVariants + 1, std::end(AllBlurVariants)),
                         test::BlurVariantName());

}  // namespace
}  // namespace zarno
