// The show's state as one value: kept at the show's start, it brings the whole engine back there
// after the show, and reset gives every part its first value.
#include <gtest/gtest.h>

#include <type_traits>

#include "driver/acts.h"
#include "driver/show_state.h"
#include "platform/dac.h"
#include "support/engine.h"

namespace zarno {
namespace {

void runActs() {
    runOpeningAct();
    runMiddleAct();
    runClosingAct();
}

// Part by part, naming the first part that differs.
void expectSameParts(const ShowState& expected, const ShowState& actual) {
    expected.forEachPart([&](std::string_view name, const auto& part) {
        using Part = std::remove_cvref_t<decltype(part)>;
        EXPECT_TRUE(part == actual.part<Part>()) << "the part " << name;
    });
}

ShowState liveState() {
    ShowState state;
    state.keep();
    return state;
}

class ShowStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::startVirtualShow()); }
    void TearDown() override { test::stopVirtualShow(); }
};

TEST_F(ShowStateTest, TheStateKeptAtTheStartIsTheWholeEngineThereAfterTheShow) {
    const ShowState start = liveState();
    const uint8_t* const frameBuffer = FrameBuffer;
    runActs();
    const ShowState end = liveState();
    ASSERT_EQ(end.PresentCount, 2291u);
    EXPECT_EQ(sceneName(end.SceneNumber), "the end");
    EXPECT_FALSE(end == start);

    start.restore();
    expectSameParts(start, liveState());
    EXPECT_EQ(FrameBuffer, frameBuffer) << "a restore copies into the blocks the show has";

    // Kept twice, into the same value: the second keep overwrites all of the first.
    ShowState kept = start;
    end.restore();
    kept.keep();
    expectSameParts(end, kept);
}

TEST_F(ShowStateTest, ResetGivesEveryPartItsFirstValue) {
    runActs();
    resetShow();

    ShowState first;
    for (Block* block : {&first.FrameBuffer, &first.PictureBuffer, &first.HeightMap, &first.ShadeMap})
        ASSERT_TRUE(block->reserve());
    platform::loadTextDac();
    platform::readDac(first.Dac.data());
    expectSameParts(first, liveState());
    EXPECT_EQ(sceneName(SceneNumber), "");
}

}  // namespace
}  // namespace zarno
