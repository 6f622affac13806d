/*
 * Supplies expected frame hashes from a text file, cuts a frame log down to the same columns, and
 * replays the show to study a single frame.
 */
#include "support/golden.h"

#include <fstream>
#include <sstream>
#include <string>

#include "display/present.h"
#include "driver/viewer.h"
#include "support/engine.h"
#include "support/files.h"

namespace zarno::test {

const std::map<uint32_t, uint64_t>& goldenHashes() {
    // Parsed on the first call only; later calls get a reference to the same map.
    static const std::map<uint32_t, uint64_t> hashes = [] {
        std::map<uint32_t, uint64_t> out;
        std::ifstream in(ZARNO_SOURCE_DIR "/tests/driver/golden_show.txt");
        uint32_t number = 0;
        unsigned tick = 0;
        std::string hash;
        while (in >> number >> tick >> hash) out[number] = std::stoull(hash, nullptr, 16);
        return out;
    }();
    return hashes;
}

std::string hashColumns(const std::string& logPath) {
    std::string out;
    for (const std::string& row : textLines(readFile(logPath))) {
        std::istringstream in(row);
        std::string frame, tick, hash;
        in >> frame >> tick >> hash;
        out += frame + " " + tick + " " + hash + "\n";
    }
    return out;
}

FrameStudy studyOfFrame(uint32_t frame) {
    FrameStudy study;
    // If the start fails, the caller gets a default-constructed study.
    if (!startVirtualShow()) return study;
    startStudy({.only = frame});
    ViewerSettings viewer;
    viewer.end = std::to_string(frame);
    std::string error;
    try {
        runViewedShow(viewer, error);
    } catch (const ShowStopped&) {}
    // The study is copied out before studying is stopped and the show taken down.
    study = lastStudy();
    stopStudy();
    stopVirtualShow();
    return study;
}

}  // namespace zarno::test
