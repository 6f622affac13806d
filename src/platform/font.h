// The 8x8 character set: 128 characters of 8 bytes, one byte per row, the top bit leftmost.
#pragma once
#include <cstdint>

namespace zarno::platform {

const uint8_t* characterSet8x8();  // 1,024 bytes

}  // namespace zarno::platform
