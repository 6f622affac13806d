/*
 * Collects a show's sound in memory and writes it as one WAV or FLAC file at the end.
 * openAudioMaster clears and arms the shared Current, writeAudioMaster appends to it, and
 * finishAudioMaster picks the writer by the extension noted at opening, then resets Current. Both
 * formats start from the same WAV bytes; for FLAC they go to the encoder program in a temporary
 * file. With no master open, writing does nothing and finishing succeeds.
 */
#include "export/audio_master.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "export/process.h"
#include "export/recorder.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/whole_file.h"

namespace zarno::exports {

namespace {

namespace fs = std::filesystem;

struct Master {
    bool open = false;
    std::string file;
    bool flac = false;
    uint32_t rate = 44100;  // the mixer's, until the sound says otherwise
    int channels = 2;
    std::vector<int16_t> samples;
};

Master Current;

// Lowercased and with its dot, so "Show.FLAC" gives ".flac"; a name without an extension gives an
// empty string, which the check refuses.
std::string extensionOf(const std::string& file) {
    std::string extension = fs::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

void put16(std::vector<uint8_t>& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// The samples as a WAV file: 16-bit PCM, little-endian.
std::vector<uint8_t> wavBytes() {
    // Samples are counted over all channels: 1000 stereo frames are 2000 samples and 4000 bytes.
    const auto dataBytes = uint32_t(Current.samples.size() * 2);
    const auto channels = uint32_t(Current.channels);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and this field: 44 header bytes less 8 make 36.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, Current.rate);
    // Bytes per second, 176400 for stereo at 44100; the next field is the bytes of one frame, 4
    // there.
    put32(out, Current.rate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (int16_t s : Current.samples) put16(out, uint16_t(s));
    return out;
}

bool writeWav(const std::string& path, std::string& error) {
    platform::WholeFile out;
    if (!out.open(path, error)) return false;
    const std::vector<uint8_t> bytes = wavBytes();
    out.write(bytes.data(), bytes.size());
    return out.commit(error);
}

// FLAC from the WAV by the encoder, into a temporary beside the file, renamed over it once whole.
bool writeFlac(std::string& error) {
    const char* named = std::getenv("TMPDIR");
    const std::string base = named && *named ? named : "/tmp";
    std::string directory, reason;
    if (!platform::makeTemporaryDirectory(base, "zarno2-audio-", directory, reason)) {
        error = "cannot make a temporary directory in " + base + ": " + reason;
        return false;
    }
    const fs::path wav = fs::path(directory) / "sound.wav", log = fs::path(directory) / "flac.log";
    bool ok = writeWav(wav.string(), error);
    platform::WholeFile out;
    // Opened before the encoder runs, because the encoder writes to this file's temporary path.
    if (ok) ok = out.open(Current.file, error);
    if (ok) {
        ChildStatus status;
        // clang-format off
        const std::vector<std::string> args = {encoderProgram(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            "-i", "file:" + wav.string(), "-c:a", "flac", "-f", "flac", "file:" + fs::absolute(out.temporaryPath()).string()};
        // clang-format on
        ok = runChild(args, log.string(), status, error, [] { return platform::abandoningSignal() != 0; });
        // A child that ran can still have failed: a non-empty description of its status counts as
        // failure, and the commit below is skipped.
        if (ok && !describeStatus(status).empty()) {
            error = encoderProgram() + " could not write " + Current.file + " (" + describeStatus(status) + ")";
            ok = false;
        }
        if (ok) ok = out.commit(error);
    }
    std::error_code ignored;
    // Reached on success and failure alike; it takes the WAV and the log with it, and its own
    // errors do not change the result.
    fs::remove_all(directory, ignored);
    return ok;
}

}  // namespace

bool checkAudioMaster(const std::string& file, std::string& error) {
    const std::string extension = extensionOf(file);
    if (extension != ".wav" && extension != ".flac") {
        error = "cannot write the sound to " + file + ": the name must end in .wav or .flac";
        return false;
    }
    // The encoder is not used until finishAudioMaster; looking for it here reports its absence
    // before any sound is collected.
    if (extension == ".flac" && !platform::processes().programExists(encoderProgram())) {
        error = encoderProgram() + " not found: install it (apt-get install ffmpeg) to write FLAC";
        return false;
    }
    std::string reason;
    if (!platform::checkOutputTarget(file, reason)) {
        error = "cannot write the sound to " + file + ": " + reason;
        return false;
    }
    return true;
}

bool openAudioMaster(const std::string& file, std::string& error) {
    if (!checkAudioMaster(file, error)) return false;
    // Drops samples left from an earlier master. A refused name returns above and leaves Current
    // as it was.
    Current = Master{};
    Current.open = true;
    Current.file = file;
    Current.flac = extensionOf(file) == ".flac";
    return true;
}

void writeAudioMaster(uint32_t rate, int channels, const int16_t* samples, size_t count) {
    if (!Current.open) return;
    // The latest rate and channel count describe the whole file, so they must not change between
    // calls.
    Current.rate = rate;
    Current.channels = channels;
    Current.samples.insert(Current.samples.end(), samples, samples + count);
}

bool finishAudioMaster(std::string& error) {
    if (!Current.open) return true;
    const bool ok = Current.flac ? writeFlac(error) : writeWav(Current.file, error);
    // Reset whatever the result: after a failure the samples are gone, and a second call returns
    // true.
    Current = Master{};
    return ok;
}

void abandonAudioMaster() { Current = Master{}; }

}  // namespace zarno::exports
