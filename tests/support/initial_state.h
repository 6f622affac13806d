// Every test starts from the program's first state: blocks zero-filled, static pictures and
// effect state cleared, the generator back at seed 0, the virtual platform and tick clock on.
#pragma once
#include <gtest/gtest.h>

#include "core/buffers.h"
#include "core/random.h"
#include "effects/discs.h"
#include "effects/landscape.h"
#include "support/engine.h"

namespace zarno::test {

class InitialState : public ::testing::Test {
protected:
    void SetUp() override {
        startVirtualEngine();
        resetRandom();
        resetDiscs();
        resetLandscape();
    }
    void TearDown() override { stopVirtualEngine(); }
};

}  // namespace zarno::test
