/*
 * Streams 16-bit samples to a WAV file whose length is known only at the end. open writes a header
 * for no data, append counts the bytes written, and finish rewrites the header from that count.
 * Only finish does so: a file closed by the destructor or by a second open keeps zero lengths.
 */
#include "export/wav_file.h"

#include <algorithm>
#include <cstring>

namespace zarno::exports {

namespace {

void put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}

}  // namespace

WavFile::~WavFile() {
    if (file_) std::fclose(file_);
}

bool WavFile::open(const std::string& path, uint32_t rate, int channels, std::string& why) {
    if (file_) std::fclose(file_);
    path_ = path;
    rate_ = rate;
    channels_ = uint32_t(channels);
    dataBytes_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        why = "cannot write the audio capture file " + path;
        return false;
    }
    writeHeader();
    return true;
}

void WavFile::writeHeader() {
    uint8_t h[44];
    // Capped so that 36 + data still fits the 32-bit RIFF length: 4,294,967,259 at most, which
    // gives 4,294,967,295.
    const uint32_t data = uint32_t(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, channels_);
    put32(h + 24, rate_);
    put32(h + 28, rate_ * channels_ * 2);
    put16(h + 32, channels_ * 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    // After open this leaves the position at byte 44, where the first append goes on.
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
}

void WavFile::append(const int16_t* samples, size_t count) {
    if (!file_) return;
    const size_t bytes = count * sizeof(int16_t);
    // A short write is not counted; the stream's error flag stays set for finish to report.
    if (std::fwrite(samples, 1, bytes, file_) == bytes) dataBytes_ += bytes;
}

bool WavFile::finish(std::string& why) {
    if (!file_) return true;
    writeHeader();
    const bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    std::fclose(file_);
    file_ = nullptr;
    if (!ok) why = "the audio capture file could not be written";
    return ok;
}

}  // namespace zarno::exports
