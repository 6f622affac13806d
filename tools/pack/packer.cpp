/*
 * Turns pictures into a pack of fixed size, and a pack back into PNG files or a listing. Building
 * checks the shape of the sources, codes each resource into its fixed place in one zeroed buffer,
 * and walks the result before handing it back. Reading takes the tail of a file, copies it into an
 * extended block and works on it there. Animation frames build on the frame before, so packing and
 * extracting both carry one shown buffer through the frames in order. The command line at the end
 * picks the path and turns exceptions into exit codes.
 */
#include "pack/packer.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#include "display/palette.h"
#include "export/png_writer.h"
#include "pack/encoder.h"
#include "pack/png_io.h"
#include "platform/dac.h"
#include "platform/extended.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "store/pack.h"
#include "store/token_loop.h"

namespace zarno::pack {

namespace {

// The one pixel of the second animation's key frame that keeps value 1: the last one it codes,
// in the bottom row that the film look never shows.
constexpr int OnePixel = int(PackLayout[SecondAnimation].decoded) - 1;

bool isAnimation(Resource r) { return PackLayout[r].form == ResourceForm::Animation; }

// The PNG file of a picture, or of frame `frame` of an animation.
std::string fileOf(Resource r, size_t frame) {
    // Both pngSources and extractPack take their names from here, so extracted files can be fed
    // back to build. Frame 3 of an animation named X becomes X_03.png, while a picture named X is
    // X.png.
    if (!isAnimation(r)) return std::string(PackLayout[r].name) + ".png";
    char name[64];
    std::snprintf(name, sizeof name, "%s_%02zu.png", PackLayout[r].name, frame);
    return name;
}

// For an animation the count includes the key frame, which is record 0.
size_t pictureCount(Resource r) { return isAnimation(r) ? animationFrames(r).size() : 1; }

std::string frameLabel(size_t k) { return k == 0 ? "key frame" : "delta frame " + std::to_string(k); }

void checkShape(const art::Picture& p, int width, int height, const std::string& what) {
    // The pixel count is checked as well as the two sides, because the packers take raw spans from
    // pixels.data() and rely on that many bytes being there. The product is made in size_t.
    if (p.width != width || p.height != height || p.pixels.size() != size_t(width) * height)
        throw std::runtime_error(what + " is " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                                 ", expected " + std::to_string(width) + " x " + std::to_string(height));
}

void checkSources(const Sources& s) {
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        const Resource r = Resource(i);
        const ResourceLayout& layout = PackLayout[r];
        const std::vector<art::Picture>& pictures = s.pictures[r];
        // The number of pictures must match before packing: packPicture reads element 0 and
        // packAnimation indexes the frames by layout record, neither with a check of its own.
        if (pictures.size() != pictureCount(r))
            throw std::runtime_error(std::string(layout.name) + " has " + std::to_string(pictures.size()) +
                                     (isAnimation(r) ? " frames" : " pictures") + ", expected " +
                                     std::to_string(pictureCount(r)));
        for (size_t k = 0; k < pictures.size(); ++k)
            checkShape(pictures[k], layout.width, layout.height,
                       isAnimation(r) ? std::string(layout.name) + " frame " + std::to_string(k) : layout.name);
    }
}

void writePng(const std::filesystem::path& path, const uint8_t* pixels, int width, int height) {
    std::string error;
    // WriteError rather than a plain runtime_error makes runPackTool return 1, not 2.
    if (!exports::writeIndexedPng(path.string(), pixels, width, height, Palette, error)) throw WriteError(error);
}

// A target the one whole-file writer would refuse (a device, a pipe, a directory, a link to one
// of them, a missing directory) is a bad command line, said before any work.
void checkTarget(const std::string& path) {
    std::string reason;
    if (!platform::checkOutputTarget(path, reason)) throw std::runtime_error("cannot write " + path + ": " + reason);
}

void checkExtractTargets(const std::string& dir) {
    std::string reason;
    if (!platform::checkOutputDirectory(dir, reason))
        throw std::runtime_error("cannot extract into " + dir + ": " + reason);
    // A directory that does not exist yet holds nothing that could refuse a write, so the file by
    // file check is only for one already there.
    if (!std::filesystem::is_directory(dir)) return;
    // Every target is tried before the first is written, so one bad name stops the extraction
    // before it has replaced some of the files.
    for (size_t i = 0; i < PackLayout.size(); ++i)
        for (size_t k = 0; k < pictureCount(Resource(i)); ++k)
            checkTarget((std::filesystem::path(dir) / fileOf(Resource(i), k)).string());
}

void writePack(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (!platform::writeWholeFile(path, bytes.data(), bytes.size(), error)) throw WriteError(error);
}

// The pixels whose colour in the pack is not the colour the source gave them (rgb, or the
// picture's own palette entries when rgb is empty).
int changedColours(const art::Picture& source, const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& packed) {
    int changed = 0;
    // The packed pixels set the range, so source pixels past the end of packed are not counted.
    for (size_t i = 0; i < packed.size(); ++i) {
        // Colours are compared, not indices: a pixel moved to another palette entry of the same
        // colour does not count as changed.
        const std::array<uint8_t, 3> now = showColour(packed[i]);
        const std::array<uint8_t, 3> was = rgb.empty()
                                               ? showColour(source.pixels[i])
                                               : std::array<uint8_t, 3>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        changed += now != was;
    }
    return changed;
}

const std::vector<uint8_t>& coloursOf(const Sources& s, Resource r, size_t k) {
    // The result is a reference, so a missing entry needs an object that outlives the call. An
    // empty vector tells changedColours to use the picture's own palette entries.
    static const std::vector<uint8_t> none;
    return k < s.colours[r].size() ? s.colours[r][k] : none;
}

void putWord(std::vector<uint8_t>& pack, uint32_t at, uint16_t value) {
    // Low byte first: 0x0123 is stored as 0x23, 0x01.
    pack[at] = uint8_t(value & 0xFF);
    pack[at + 1] = uint8_t(value >> 8);
}

void putStream(std::vector<uint8_t>& pack, uint32_t at, const Encoded& e) {
    // The copy overwrites in place and never grows the pack, so the pack must already have its
    // full size and the stream must fit its slot.
    std::copy(e.bytes.begin(), e.bytes.end(), pack.begin() + at);
}

std::string changedLine(const char* name, int changed) {
    return std::string(name) + ": " + std::to_string(changed) + " pixels changed";
}

std::string packPicture(std::vector<uint8_t>& pack, const Sources& s, Resource r) {
    const ResourceLayout& layout = PackLayout[r];
    const art::Picture& picture = s.pictures[r][0];
    // Just the first layout.decoded pixels are coded, which can be fewer than the picture holds.
    // The stream is asked for with the layout's packed length because the offsets of the resources
    // are fixed.
    const Encoded e = encodeStream(std::span<const uint8_t>(picture.pixels.data(), layout.decoded), layout.packed);
    putStream(pack, layout.offset, e);
    return changedLine(layout.name, changedColours(picture, coloursOf(s, r, 0), e.pixels));
}

// Writes one count byte, then a record for each frame: a length word, the tokens, and a hold word.
// Lengths and holds come from the layout, not from the pictures, so new art keeps the timing and
// the offsets.
std::string packAnimation(std::vector<uint8_t>& pack, const Sources& s, Resource r) {
    const std::vector<art::Picture>& frames = s.pictures[r];
    const ResourceLayout& layout = PackLayout[r];
    const std::span<const FrameLayout> records = animationFrames(r);
    // The encoder gets -1 when there is no pixel to keep. Only the key frame call below passes
    // keepOne on.
    const int keepOne = r == SecondAnimation ? OnePixel : -1;
    pack[layout.offset] = layout.deltaFrameCount;
    uint32_t at = layout.offset + 1;
    std::vector<uint8_t> shown(FrameRoom, 0);  // the frame as the player leaves it
    int total = 0;
    std::string detail;
    for (size_t k = 0; k < records.size(); ++k) {
        const std::span<const uint8_t> target(frames[k].pixels.data(), layout.decoded);
        // The key frame is coded alone. A delta frame is coded against what the player will have
        // on screen, not against the previous source frame, since coding may have changed pixels
        // and those differences would otherwise carry on unseen.
        const Encoded e = k == 0 ? encodeStream(target, records[k].length, nullptr, keepOne)
                                 : encodeStream(target, records[k].length, shown.data());
        putWord(pack, at, records[k].length);
        putStream(pack, at + 2, e);
        putWord(pack, at + 2 + records[k].length, records[k].hold);
        // The 4 covers the length and hold words. With a record at 1 and a length of 100, the
        // tokens start at 3, the hold word is at 103 and the next record is at 105.
        at += records[k].length + 4u;
        // This must follow the encoding of frame k and come before that of frame k + 1, which uses
        // shown as its base.
        std::copy(e.pixels.begin(), e.pixels.end(), shown.begin());
        const int changed = changedColours(frames[k], coloursOf(s, r, k), e.pixels);
        total += changed;
        // Only frames with changes are named. 3 in the key frame and 5 in frame 2 give " (key: 3,
        // 2: 5", and the bracket is closed on return.
        if (changed)
            detail += (detail.empty() ? " (" : ", ") + (k == 0 ? std::string("key") : std::to_string(k)) + ": " +
                      std::to_string(changed);
    }
    return changedLine(layout.name, total) + (detail.empty() ? "" : detail + ")");
}

// Decodes one picture stream of the pack held in the block at start.
std::vector<uint8_t> decodeAt(uint32_t start, const ResourceLayout& layout, size_t size) {
    // The buffer holds at least layout.room bytes, the room that runTokens is told of, even when
    // the picture wanted is smaller.
    std::vector<uint8_t> pixels(std::max<size_t>(size, layout.room), 0);
    const uint32_t at = start + layout.offset;
    runTokens(at, at + layout.packed, pixels.data(), layout.room, false);
    // Cut to the picture's size. Pixels that the stream does not reach keep the 0 they started
    // with.
    pixels.resize(size);
    return pixels;
}

// The pack in a block of its own for as long as it is read.
class LoadedPack {
public:
    explicit LoadedPack(const std::vector<uint8_t>& bytes) {
        // The block is asked for in units of 1024 bytes, rounded up: 1024 bytes need 1 unit, 1025
        // need 2.
        handle_ = platform::xmsAllocate(uint16_t((PackSize + 1023) / 1024));
        // A throw here leaves the constructor unfinished, so the destructor does not run and no
        // invalid handle is unlocked or freed.
        if (handle_ == 0xFFFF) throw std::runtime_error("no extended block free for the pack");
        start_ = platform::xmsLock(handle_);
        // The block is sized by PackSize but the copy goes by the vector's size, so bytes must not
        // be longer than a pack. buildPack and readPackTail both supply exactly PackSize bytes.
        platform::writeBytes(start_, bytes.data(), uint32_t(bytes.size()));
    }
    ~LoadedPack() {
        platform::xmsUnlock(handle_);
        platform::xmsFree(handle_);
    }
    // The object owns the handle; a copy would unlock and free the same block a second time.
    LoadedPack(const LoadedPack&) = delete;
    LoadedPack& operator=(const LoadedPack&) = delete;
    uint32_t start() const { return start_; }

private:
    uint16_t handle_ = 0xFFFF;
    uint32_t start_ = 0;
};

}  // namespace

Sources artSources() {
    // The colours stay empty here, so changes are measured against the palette entries of the
    // pictures themselves.
    Sources s;
    s.pictures[OpeningPicture] = {art::openingPicture()};
    s.pictures[ScrollPicture] = {art::scrollPicture()};
    s.pictures[FirstAnimation] = art::firstAnimation();
    s.pictures[WidePicture] = {art::widePicture()};
    s.pictures[SecondAnimation] = art::secondAnimation();
    const std::array<art::Picture, 4> verses = art::versePictures();
    // The verse pictures take consecutive Resource values starting at VersePicture1, in the order
    // of the array.
    for (size_t v = 0; v < verses.size(); ++v) s.pictures[VersePicture1 + v] = {verses[v]};
    return s;
}

Sources pngSources(const std::string& dir) {
    // Tested first so that a wrong directory is reported as such, and not as a first picture that
    // cannot be opened.
    if (!std::filesystem::is_directory(dir)) throw std::runtime_error(dir + " is not a directory");
    Sources s;
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        const Resource r = Resource(i);
        const ResourceLayout& layout = PackLayout[r];
        for (size_t k = 0; k < pictureCount(r); ++k) {
            const std::string path = (std::filesystem::path(dir) / fileOf(r, k)).string();
            SourcePicture read = readPalettePng(path, layout.width, layout.height);
            // The picture and its colours are pushed together, so index k means the same frame in
            // both lists.
            s.pictures[r].push_back({layout.width, layout.height, std::move(read.indices)});
            s.colours[r].push_back(std::move(read.rgb));
        }
    }
    return s;
}

Built buildPack(const Sources& sources) {
    checkSources(sources);
    Built built;
    // The full size is set at once because the packers write at fixed offsets. Bytes that no
    // resource covers stay 0.
    built.bytes.assign(PackSize, 0);
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        const Resource r = Resource(i);
        built.report.push_back(isAnimation(r) ? packAnimation(built.bytes, sources, r)
                                              : packPicture(built.bytes, sources, r));
    }
    // The finished bytes go through the same walk that info and extract use. The sources have
    // passed their checks by now, so a failure is a logic_error of the builder and not a complaint
    // about input.
    const PackReport walk = walkPackBytes(built.bytes);
    if (!walk.ok()) throw std::logic_error("the built pack does not walk: " + walk.reason);
    return built;
}

std::vector<uint8_t> readPackTail(const std::string& path) {
    int fd = -1;
    if (!platform::openForRead(path, fd))
        throw std::runtime_error("cannot open " + path + ": " + platform::fileError());
    // Closes the descriptor on every way out, the throws below included. Their messages are built
    // before it runs, so closing cannot disturb what fileError reports.
    struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    const int64_t size = platform::fileSize(fd);
    // PackSize is made signed for the comparison, so a negative size also counts as too small
    // instead of turning into a huge unsigned number.
    if (size < int64_t(PackSize))
        throw std::runtime_error(path + " has " + std::to_string(size) + " bytes, fewer than a pack's " +
                                 std::to_string(PackSize));
    std::vector<uint8_t> bytes(PackSize);
    if (!platform::seekFromEnd(fd, -int64_t(PackSize)) || !platform::readInto(fd, bytes.data(), PackSize))
        throw std::runtime_error("cannot read " + path + ": " + platform::fileError());
    return bytes;
}

PackReport walkPackBytes(const std::vector<uint8_t>& pack) {
    LoadedPack loaded(pack);
    return walkPack(loaded.start());
}

std::vector<std::string> describePack(const PackReport& report) {
    std::vector<std::string> lines;
    for (const ResourceReport& r : report.resources) {
        std::string line = "resource " + std::to_string(r.number) + " " + r.name + ": offset " +
                           std::to_string(r.offset) + ", packed " + std::to_string(r.end - r.offset);
        // A negative count marks a plain picture, which has a decoded size to show instead of a
        // number of delta frames.
        if (r.deltaFrameCount < 0)
            line += ", decoded " + std::to_string(r.reached);
        else
            line += ", DeltaFrameCount " + std::to_string(r.deltaFrameCount);
        lines.push_back(line);
        for (size_t k = 0; k < r.frames.size(); ++k) {
            const FrameReport& f = r.frames[k];
            lines.push_back("  " + frameLabel(k) + ": offset " + std::to_string(f.offset) + ", L " +
                            std::to_string(f.length) + ", decoded " + std::to_string(f.reached) + ", hold " +
                            std::to_string(f.hold));
        }
    }
    // A report may hold no resources, and back() on an empty list is undefined.
    if (!report.resources.empty()) lines.push_back("end of pack: " + std::to_string(report.resources.back().end));
    return lines;
}

void extractPack(const std::vector<uint8_t>& pack, const std::string& dir) {
    LoadedPack loaded(pack);
    // The walk comes before anything is touched on disk, and the loop below relies on it for the
    // frame offsets and lengths.
    const PackReport walk = walkPack(loaded.start());
    if (!walk.ok()) throw std::runtime_error("not a pack of this show: " + walk.reason);
    checkExtractTargets(dir);
    std::error_code error;
    // The error code is there to stop the call from throwing; its value is not used. Whether a
    // directory exists afterwards is what decides.
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir)) throw std::runtime_error("cannot make the directory " + dir);
    const std::filesystem::path out(dir);
    const uint32_t start = loaded.start();
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        const Resource r = Resource(i);
        const ResourceLayout& layout = PackLayout[r];
        if (!isAnimation(r)) {
            const std::vector<uint8_t> pixels = decodeAt(start, layout, size_t(layout.width) * layout.height);
            writePng(out / fileOf(r, 0), pixels.data(), layout.width, layout.height);
            continue;
        }
        // One buffer serves all frames of the animation: each delta is decoded over the frame
        // before it, so the frames must run in order and shown must not be cleared between them.
        std::vector<uint8_t> shown(FrameRoom, 0);
        const ResourceReport& resource = walk.resources[r];
        for (size_t k = 0; k < resource.frames.size(); ++k) {
            // Skips the length word at the head of the record: a record at 105 has its tokens from
            // 107.
            const uint32_t tokens = start + resource.frames[k].offset + 2;
            // The last argument is false for the key frame, as for a plain picture in decodeAt,
            // and true for the delta frames.
            runTokens(tokens, tokens + resource.frames[k].length, shown.data(), FrameRoom, k > 0);
            writePng(out / fileOf(r, k), shown.data(), layout.width, layout.height);
        }
    }
}

int runPackTool(const std::vector<std::string>& args) {
    const char* usage = "usage: zarno2-pack build OUT [--from DIR] | info FILE | extract FILE DIR";
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage << "\nSee zarno2-pack(6).\n";
        return platform::finishPrinting("zarno2-pack", 0);
    }
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
        std::cout << "zarno2-pack " ZARNO_VERSION "\n";
        return platform::finishPrinting("zarno2-pack", 0);
    }
    try {
        // Exactly two or four arguments are accepted. "build OUT --from" without a directory falls
        // through to the usage message and returns 2.
        if (args.size() >= 2 && args[0] == "build" && (args.size() == 2 || (args.size() == 4 && args[2] == "--from"))) {
            checkTarget(args[1]);
            const Sources sources = args.size() == 4 ? pngSources(args[3]) : artSources();
            const Built built = buildPack(sources);
            // The report is printed before the pack is written, so it appears even when the write
            // then fails.
            for (const std::string& line : built.report) std::cout << line << '\n';
            writePack(args[1], built.bytes);
            return 0;
        }
        if (args.size() == 2 && args[0] == "info") {
            const PackReport report = walkPackBytes(readPackTail(args[1]));
            for (const std::string& line : describePack(report)) std::cout << line << '\n';
            // The listing comes out even for a pack that does not walk, showing the resources in
            // the report. The flush puts it ahead of the reason on a shared terminal.
            if (!report.ok()) {
                std::cout.flush();
                std::cerr << "zarno2-pack: " << args[1] << ": " << report.reason << '\n';
                return 1;
            }
            return platform::finishPrinting("zarno2-pack", 0);
        }
        if (args.size() == 3 && args[0] == "extract") {
            extractPack(readPackTail(args[1]), args[2]);
            return 0;
        }
        std::cerr << usage << '\n';
        return 2;
    } catch (const WriteError& e) {
        // This handler has to stand before the one for std::exception: WriteError derives from it,
        // and the general handler would return 2 instead of 1.
        std::cout.flush();
        std::cerr << "zarno2-pack: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "zarno2-pack: " << e.what() << '\n';
        return 2;
    }
}

}  // namespace zarno::pack
