// A 16-bit PCM WAV file written as the samples come: the header is written first with a length
// of 0 and again with the true lengths when the file is finished.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zarno::exports {

class WavFile {
public:
    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // False with a one-line reason when the file cannot be made.
    bool open(const std::string& path, uint32_t rate, int channels, std::string& why);
    // count samples, channels interleaved.
    void append(const int16_t* samples, size_t count);
    // Writes the lengths and closes; false with a reason when any write failed.
    bool finish(std::string& why);

    bool isOpen() const { return file_ != nullptr; }
    uint64_t dataBytes() const { return dataBytes_; }

private:
    void writeHeader();

    std::FILE* file_ = nullptr;
    std::string path_;
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
    uint64_t dataBytes_ = 0;
};

}  // namespace zarno::exports
