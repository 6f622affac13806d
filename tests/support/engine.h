// The engine as the program starts it, on the virtual platform: every present takes one tick.
// Every test program starts with the virtual platform's services installed.
#pragma once
#include <gtest/gtest.h>

namespace zarno::test {

// Blocks reserved and zeroed, static pictures cleared, tick clock reset and installed.
void startVirtualEngine();
void stopVirtualEngine();

// A test on the started engine, stopped again after it.
class VirtualEngine : public ::testing::Test {
protected:
    void SetUp() override { startVirtualEngine(); }
    void TearDown() override { stopVirtualEngine(); }
};

}  // namespace zarno::test
