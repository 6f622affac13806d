// Read-only files: open, move from the end, read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::platform {

// The file that holds the pack: the running executable unless another was chosen.
std::string packFilePath();
void setPackFilePath(const std::string& path);

// Only a regular file opens: a pipe, a device or a directory is refused at once, so no open
// or read can wait for a writer that never comes.
bool openForRead(const std::string& path, int& handle);      // true when opened
bool seekFromEnd(int handle, int64_t offset);                // offset <= 0
int64_t fileSize(int handle);                                // -1 when it cannot be told
bool readInto(int handle, uint8_t* buffer, uint32_t count);  // true when all count bytes came

// A whole regular file of at most limit bytes. Missing when nothing is at the path; Failed
// when it cannot be opened, is larger, cannot be read, or no memory can hold it. Either way the
// bytes are left empty and fileError says why.
enum class FileRead { Read, Missing, Failed };
FileRead readWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes);

// Why the last failed open, seek or read of this unit failed, in a few words.
const std::string& fileError();

}  // namespace zarno::platform
