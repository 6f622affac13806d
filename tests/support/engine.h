// The engine as the program starts it, on the virtual platform: every present takes one tick.
// Every test program starts with the virtual platform's services installed.
#pragma once
#include <gtest/gtest.h>

namespace zarno::test {

// The show's state at its first values (resetShow), the tick clock installed.
void startVirtualEngine();
void stopVirtualEngine();

// The program's start-up on the virtual platform up to its first scene: the engine's first state,
// the extended block with the build's pack in it, the tick clock, the glyphs, the precomputed
// maps and graphics mode. False when the pack cannot be loaded or the screen not opened.
bool startVirtualShow();
// The tick clock removed and the extended block freed.
void stopVirtualShow();

// A test on the started engine, stopped again after it.
class VirtualEngine : public ::testing::Test {
protected:
    void SetUp() override { startVirtualEngine(); }
    void TearDown() override { stopVirtualEngine(); }
};

}  // namespace zarno::test
