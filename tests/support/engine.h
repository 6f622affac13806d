// The engine as the program starts it, on the virtual platform: every present takes one tick.
#pragma once

namespace zarno::test {

// Blocks reserved and zeroed, static pictures cleared, tick clock reset and installed.
void startVirtualEngine();
void stopVirtualEngine();

}  // namespace zarno::test
