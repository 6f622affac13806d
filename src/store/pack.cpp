/*
 * Walks the pack resource by resource in PackLayout's order and compares what it finds with what
 * the layout expects. walkPack gathers a report from a given start address; the check functions
 * first make sure that the pack lies in the block, then reduce that report to a verdict and one
 * reason. Token streams go through runTokens with no destination, so overruns are measured without
 * touching the decoders' buffers.
 */
#include "store/pack.h"

#include "platform/extended.h"
#include "store/pack_walk.h"
#include "store/token_loop.h"

namespace zarno {

// The cast keeps only the low 16 bits, so each packed size here must stay below 65,536.
const uint16_t VerseLengths[4] = {
    uint16_t(PackLayout[VersePicture1].packed), uint16_t(PackLayout[VersePicture2].packed),
    uint16_t(PackLayout[VersePicture3].packed), uint16_t(PackLayout[VersePicture4].packed)};

namespace {

std::string named(const ResourceReport& r) { return "resource " + std::to_string(r.number) + " (" + r.name + ")"; }

std::string frameName(size_t index) { return index == 0 ? "key frame" : "delta frame " + std::to_string(index); }

// Only the first reason is kept, so the order of the checks decides which fault is told.
void note(PackReport& report, const std::string& reason) {
    if (report.reason.empty()) report.reason = reason;
}

void walkPicture(PackReport& report, ResourceReport& r, const ResourceLayout& layout, uint32_t start) {
    const uint32_t at = start + layout.offset;
    const TokenRun run = runTokens(at, at + layout.packed, nullptr, layout.room, false);
    r.end = run.source - start;
    r.reached = run.reached;
    if (run.clipped)
        note(report, named(r) + " writes " + std::to_string(run.reached) + " bytes, past the " +
                         std::to_string(layout.room) + " of " + layout.destination);
}

void walkAnimation(PackReport& report, ResourceReport& r, const ResourceLayout& layout, uint32_t start,
                   WalkDepth depth) {
    r.deltaFrameCount = platform::readByte(start + layout.offset);
    if (r.deltaFrameCount != layout.deltaFrameCount)
        note(report, named(r) + " has DeltaFrameCount " + std::to_string(r.deltaFrameCount) + ", expected " +
                         std::to_string(layout.deltaFrameCount));
    uint32_t cursor = start + layout.offset + 1;
    // The pack's own count drives the loop, even when it differs from the layout's. The key frame
    // comes on top of it: a count of 3 walks four records, k = 0 to 3.
    for (int k = 0; k <= r.deltaFrameCount; ++k) {
        FrameReport f;
        f.offset = cursor - start;
        f.length = platform::readWord(cursor);
        const uint32_t tokens = cursor + 2;
        // At Records depth the length word alone gives the end, so the clipping and end checks
        // below cannot fail. From k = 1 on, pixels of value 1 are skipped, as in decodeDeltaFrame,
        // and do not count as overruns.
        const TokenRun run = depth == WalkDepth::Tokens
                                 ? runTokens(tokens, tokens + f.length, nullptr, layout.room, k > 0)
                                 : TokenRun{tokens + f.length, 0, false};
        f.reached = run.reached;
        f.hold = platform::readWord(run.source);
        const std::string which = named(r) + " " + frameName(size_t(k));
        if (run.clipped)
            note(report, which + " writes " + std::to_string(run.reached) + " bytes, past the " +
                             std::to_string(layout.room) + " of " + layout.destination);
        // A run header in the last byte takes its value from beyond the stream: with tokens at 100
        // and length 5, a header at 104 reads 105 and the run ends at 106, not 105.
        if (run.source != tokens + f.length)
            note(report, which + " ends at offset " + std::to_string(run.source - start) + ", expected " +
                             std::to_string(tokens + f.length - start));
        if (f.hold > LongestHold)
            note(report, which + " holds " + std::to_string(f.hold) + ", beyond the tick counter's reach");
        r.frames.push_back(f);
        // Steps over the hold word from where the tokens really ended, as decodeFrameRecord does.
        cursor = run.source + 2;
    }
    r.end = cursor - start;
    if (!r.frames.empty()) r.reached = r.frames.front().reached;
}

}  // namespace

PackReport walkPack(uint32_t start, WalkDepth depth) {
    PackReport report;
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        const ResourceLayout& layout = PackLayout[i];
        ResourceReport r;
        r.number = int(i) + 1;
        r.name = layout.name;
        r.offset = layout.offset;
        if (layout.form == ResourceForm::Animation)
            walkAnimation(report, r, layout, start, depth);
        else if (depth == WalkDepth::Tokens)
            walkPicture(report, r, layout, start);
        else
            r.end = layout.offset + layout.packed;  // a picture's stream has no record to follow
        const uint32_t expected = layout.offset + layout.packed;
        if (r.end != expected)
            note(report,
                 named(r) + " ends at offset " + std::to_string(r.end) + ", expected " + std::to_string(expected));
        report.resources.push_back(std::move(r));
    }
    return report;
}

namespace {

bool checkLoadedPack(WalkDepth depth, std::string& reason) {
    // Both the first and the last byte must lie in the block before anything is read; a start of 0
    // counts as not loaded.
    if (PackStart == 0 || !platform::inBlock(PackStart) || !platform::inBlock(PackStart + PackSize - 1)) {
        reason = "the pack is not loaded in the extended block";
        return false;
    }
    const PackReport report = walkPack(PackStart, depth);
    reason = report.reason;
    return report.ok();
}

}  // namespace

bool checkPack(std::string& reason) { return checkLoadedPack(WalkDepth::Tokens, reason); }

bool checkPackRecords(std::string& reason) { return checkLoadedPack(WalkDepth::Records, reason); }

}  // namespace zarno
