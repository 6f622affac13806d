// The pack tool's work: pictures in, a pack out; a pack in, its walk or its pictures out.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "art/art.h"
#include "store/pack_walk.h"

namespace zarno::pack {

// A picture to pack: its palette indices and, when a file gave it, the file's colours (three
// bytes a pixel), which the report of changed pixels is measured against. The project's own
// pictures have no colours of their own: theirs are their palette entries.
struct Picture : art::Picture {
    std::vector<uint8_t> rgb;
};

struct Sources {
    Picture opening;              // 160 x 100
    Picture scroll;               // 160 x 200
    std::vector<Picture> first;   // 17 frames of 160 x 100
    Picture wide;                 // 358 x 173
    std::vector<Picture> second;  // 37 frames of 160 x 100
    std::array<Picture, 4> verses;
};

Sources artSources();
// Indexed (or RGB) PNGs named after the resources: OpeningPicture.png, FirstAnimation_00.png ...
Sources pngSources(const std::string& dir);
// The file names that pngSources reads and extractPack writes, in pack order.
std::vector<std::string> sourceFileNames();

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
