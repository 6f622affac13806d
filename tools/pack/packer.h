// The pack tool's work: pictures in, a pack out; a pack in, its walk or its pictures out.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "art/art.h"
#include "store/pack_layout.h"
#include "store/pack_walk.h"

namespace zarno::pack {

// The pictures of every resource in pack order (indexed by Resource): one for a picture, the key
// frame and then every delta frame for an animation, each of the size PackLayout gives it.
struct Sources {
    std::array<std::vector<art::Picture>, PackLayout.size()> pictures;
    // The colours the files gave the pictures (three bytes a pixel), for pictures read from
    // files; the report of changed pixels measures against them. Empty for the project's own
    // pictures, whose colours are their palette entries.
    std::array<std::vector<std::vector<uint8_t>>, PackLayout.size()> colours;
};

Sources artSources();
// PNGs of any colour type named after the resources (OpeningPicture.png, FirstAnimation_00.png
// ...), each colour mapped to the show's palette.
Sources pngSources(const std::string& dir);

// An output that could not be written (a full disk, a missing directory); the old file stays.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Built {
    std::vector<uint8_t> bytes;       // PackSize bytes
    std::vector<std::string> report;  // one line per resource: the pixels whose colour changed
};

// Throws std::runtime_error (one line) for sources of the wrong shape.
Built buildPack(const Sources& sources);

// The last PackSize bytes of a file (a pack, or a program with one appended).
std::vector<uint8_t> readPackTail(const std::string& path);

// The show's walk over pack bytes, made in a block of its own.
PackReport walkPackBytes(const std::vector<uint8_t>& pack);
// One line per resource and per frame record.
std::vector<std::string> describePack(const PackReport& report);

// Writes every picture and every animation frame (as shown after it is decoded) into dir, each
// file whole or not at all.
void extractPack(const std::vector<uint8_t>& pack, const std::string& dir);

// The command line: build OUT [--from DIR] | info FILE | extract FILE DIR, or --help, or
// --version. Returns the exit code: 0 done, 1 a pack that does not walk or an output that could
// not be written, 2 a bad command line or input.
int runPackTool(const std::vector<std::string>& args);

}  // namespace zarno::pack
