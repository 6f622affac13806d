// The kit's own reading of a module file: where it lies, whether it is whole, and the panning
// commands rewritten before the player sees it.
#include <climits>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "platform/file.h"
#include "platform/sound_kit.h"

namespace zarno::platform {

namespace {

std::string ModuleDirectory;

constexpr size_t HeaderSize = 0x60;
constexpr size_t SampleHeaderSize = 0x50;
constexpr uint8_t CommandS = 19;
constexpr uint8_t CommandX = 24;

uint16_t word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t dword(const std::vector<uint8_t>& b, size_t at) { return word(b, at) | (uint32_t(word(b, at + 2)) << 16); }

struct Layout {
    uint16_t orders, samples, patterns;
    size_t samplePointers, patternPointers;
};

Layout layoutOf(const std::vector<uint8_t>& b) {
    Layout l{word(b, 0x20), word(b, 0x22), word(b, 0x24), 0, 0};
    l.samplePointers = HeaderSize + l.orders;
    l.patternPointers = l.samplePointers + 2 * size_t(l.samples);
    return l;
}

// Whatever the name stands for counts as found, so a pipe or a directory of that name is
// refused when it is read rather than passed over for another file.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string executableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(path, size_t(n))).parent_path().string();
}

// Calls cell(position of the command byte) for every cell of a pattern that carries a command;
// false when the packed rows run past the end of the bytes.
template <typename Cell>
bool walkPattern(const std::vector<uint8_t>& b, size_t start, Cell cell) {
    size_t at = start;
    for (int row = 0; row < 64;) {
        if (at >= b.size()) return false;
        const uint8_t what = b[at++];
        if (what == 0) {
            ++row;
            continue;
        }
        const size_t need = ((what & 0x20) ? 2 : 0) + ((what & 0x40) ? 1 : 0) + ((what & 0x80) ? 2 : 0);
        if (at + need > b.size()) return false;
        at += need;
        if (what & 0x80) cell(at - 2);
    }
    return true;
}

}  // namespace

void setModuleDirectory(const std::string& directory) { ModuleDirectory = directory; }

std::string findModuleFile(const std::string& fileName) {
    if (!ModuleDirectory.empty()) {
        const std::string path = ModuleDirectory + "/" + fileName;
        return exists(path) ? path : std::string();
    }
    if (exists(fileName)) return fileName;
    // Deviation: an installed program keeps its module in the data directory beside its bin/.
    const std::filesystem::path bin = executableDirectory();
    if (bin.empty()) return {};
    for (const std::filesystem::path& candidate : {bin / fileName, bin.parent_path() / "share" / "zarno2" / fileName})
        if (exists(candidate.string())) return candidate.string();
    return {};
}

bool readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    // Deviation: the module was read whole whatever its size; one larger than any module can
    // be is refused before a byte of it is read.
    if (readWholeFile(path, LargestModuleBytes, bytes) == FileRead::Read) return true;
    reason = path + ": " + fileError();
    return false;
}

bool checkS3m(const std::vector<uint8_t>& b, std::string& reason) {
    if (b.size() < HeaderSize || std::memcmp(&b[0x2C], "SCRM", 4) != 0 || b[0x1D] != 16) {
        reason = "no Scream Tracker 3 signature";
        return false;
    }
    const Layout l = layoutOf(b);
    size_t tablesEnd = l.patternPointers + 2 * size_t(l.patterns);
    if (b[0x35] == 0xFC) tablesEnd += 32;
    if (l.orders == 0 || l.orders > 256 || tablesEnd > b.size()) {
        reason = "the order list and tables run past the end of the file";
        return false;
    }
    for (size_t i = 0; i < l.orders; ++i) {
        const uint8_t order = b[HeaderSize + i];
        if (order < 0xFE && order >= l.patterns) {
            reason = "the order list names a pattern that is not there";
            return false;
        }
    }
    for (size_t i = 0; i < l.samples; ++i) {
        const size_t header = size_t(word(b, l.samplePointers + 2 * i)) * 16;
        if (header + SampleHeaderSize > b.size()) {
            reason = "a sample header lies outside the file";
            return false;
        }
        if (b[header] != 1) continue;
        if (std::memcmp(&b[header + 0x4C], "SCRS", 4) != 0) {
            reason = "a sample header has no signature";
            return false;
        }
        const size_t data = ((size_t(b[header + 0x0D]) << 16) | word(b, header + 0x0E)) * 16;
        const uint8_t flags = b[header + 0x1F];
        const size_t bytes = size_t(dword(b, header + 0x10)) * ((flags & 4) ? 2 : 1) * ((flags & 2) ? 2 : 1);
        if (data + bytes > b.size()) {
            reason = "a sample's data runs past the end of the file";
            return false;
        }
    }
    for (size_t i = 0; i < l.patterns; ++i) {
        const size_t start = size_t(word(b, l.patternPointers + 2 * i)) * 16;
        if (start == 0) continue;  // an empty pattern
        if (start + 2 > b.size() || start + word(b, start) > b.size() || !walkPattern(b, start + 2, [](size_t) {})) {
            reason = "a pattern runs past the end of the file";
            return false;
        }
    }
    return true;
}

void applyPanningOptions(std::vector<uint8_t>& b, const SoundOptions& options) {
    const Layout l = layoutOf(b);
    for (size_t i = 0; i < l.patterns; ++i) {
        const size_t start = size_t(word(b, l.patternPointers + 2 * i)) * 16;
        if (start == 0) continue;
        walkPattern(b, start + 2, [&](size_t at) {
            uint8_t& command = b[at];
            uint8_t& info = b[at + 1];
            const bool surround = (command == CommandX && info == 0xA4) || (command == CommandS && info == 0x91);
            const bool panning = command == CommandX || (command == CommandS && (info & 0xF0) == 0x80) || surround;
            if (!options.modulePanning && panning) {
                command = 0;
                info = 0;
            } else if (!options.surround && surround) {
                command = CommandX;
                info = 0x40;
            }
        });
    }
}

}  // namespace zarno::platform
