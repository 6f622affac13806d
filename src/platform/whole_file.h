// Output that appears whole or not at all: it is written to a temporary file in the target's
// own directory and renamed over the target only once every byte is out. A target that is a
// symbolic link is written through it: the link's end is replaced and the link stays. Until then an old
// file of that name is untouched; on any failure, or when the program is ended first, the
// temporary is removed.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace zarno::platform {

class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile() { discard(); }
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the temporary beside target, once checkOutputTarget has found it fit. False with a
    // one-line reason.
    bool open(const std::string& target, std::string& error);
    // False once a write has failed; the reason is kept for commit.
    bool write(const void* data, size_t size);
    // Why a write failed ("No space left on device"); empty while none has.
    std::string writeFailure() const;
    // The temporary's name, for a writer of its own (an encoder) that writes it by name.
    const std::string& temporaryPath() const { return temporary_; }
    // Writes out, closes and renames over the target. False with the reason, temporary removed.
    bool commit(std::string& error);
    // Writes out and closes, leaving the file whole under its temporary name, which is handed
    // over: from then on the caller renames it over the target or removes it. False with the
    // reason, temporary removed.
    bool closeAsTemporary(std::string& temporary, std::string& error);
    // Drops what was written; the target stays as it was.
    void discard();

private:
    bool finish(std::string& error);  // flushed and closed, or false with the temporary removed

    std::string target_, end_, temporary_;  // as named, its links followed, the temporary
    std::FILE* stream_ = nullptr;
    int failure_ = 0;  // errno of the first failed write
    int slot_ = -1;
};

// Writes size bytes at data as target's whole content; false with the one-line reason.
bool writeWholeFile(const std::string& target, const void* data, size_t size, std::string& error);

// Whether target can be written as a whole file: its directory exists and takes new files, the
// name fits the file system, and a file already there is a regular file that may be replaced.
// For a symbolic link all this holds of the link's end. False with the reason, which names the
// path at fault.
bool checkOutputTarget(const std::string& target, std::string& reason);
// Whether two paths name one file, their symbolic links followed: the same device and inode
// where it is there, the same directory and name where it is still to be made.
bool sameFile(const std::string& a, const std::string& b);
// Whether directory exists and takes new files; false with the reason.
bool writableDirectory(const std::string& directory, std::string& reason);
// Whether files can be written in directory: it is one and takes new files, or it can be made
// under the nearest directory that exists.
bool checkOutputDirectory(const std::string& directory, std::string& reason);

// Makes a new directory, that only its owner may use, in base under a name that starts with
// prefix and that no other file has. False with the reason.
bool makeTemporaryDirectory(const std::string& base, const std::string& prefix, std::string& made, std::string& reason);

// Removes every temporary that is neither committed nor discarded. Async-signal-safe, for the
// handlers of the signals that end the program.
void removeUnfinishedFiles();

}  // namespace zarno::platform
