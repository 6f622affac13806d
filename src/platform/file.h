// Read-only files: open, move from the end, read.
#pragma once
#include <cstdint>
#include <string>

namespace zarno::platform {

// The file that holds the pack: the running executable unless another was chosen.
std::string packFilePath();
void setPackFilePath(const std::string& path);

bool openForRead(const std::string& path, int& handle);      // true when opened
bool seekFromEnd(int handle, int64_t offset);                // offset <= 0
bool readInto(int handle, uint8_t* buffer, uint32_t count);  // true unless the read failed

}  // namespace zarno::platform
