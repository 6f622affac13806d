// The pack tool's work: pictures in, a pack out; a pack in, its walk or its pictures out.
#pragma once
#include <array>
#include <cstdint>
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
};

Sources artSources();
// Indexed (or RGB) PNGs named after the resources: OpeningPicture.png, FirstAnimation_00.png ...
Sources pngSources(const std::string& dir);

struct Built {
    std::vector<uint8_t> bytes;       // PackSize bytes
    std::vector<std::string> report;  // one line per resource: the pixels that gave up detail
};

// Throws std::runtime_error (one line) for sources of the wrong shape.
Built buildPack(const Sources& sources);

// The last PackSize bytes of a file (a pack, or a program with one appended).
std::vector<uint8_t> readPackTail(const std::string& path);

// The show's walk over pack bytes, made in a block of its own.
PackReport walkPackBytes(const std::vector<uint8_t>& pack);
// One line per resource and per frame record.
std::vector<std::string> describePack(const PackReport& report);

// Writes every picture and every animation frame (as shown after it is decoded) into dir.
void extractPack(const std::vector<uint8_t>& pack, const std::string& dir);

// The command line: build OUT [--from DIR] | info FILE | extract FILE DIR, or --help, or
// --version. Returns the exit code.
int runPackTool(const std::vector<std::string>& args);

}  // namespace zarno::pack
