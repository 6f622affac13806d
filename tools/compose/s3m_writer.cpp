/*
 * Turns a Module into the bytes of a Scream Tracker 3 file, grown front to back in one vector.
 * After the fixed header come the order list, two pointer tables, the pan table, the sample
 * headers, the packed patterns and last the sample data. The pointer tables and sample headers are
 * laid down as zeros and filled in once the position of what they name is known. Those positions
 * are counted in 16-byte paragraphs, so each block they point to starts on a paragraph boundary.
 */
#include "compose/s3m_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zarno::compose {

namespace {

constexpr size_t HeaderSize = 0x60;
constexpr size_t SampleHeaderSize = 0x50;

void put8(std::vector<uint8_t>& b, size_t at, uint8_t v) { b[at] = v; }
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
// Copies at most room - 1 bytes and writes no terminator, so the field must already be zeroed; a
// 40-character title in 28 bytes keeps its first 27.
void putText(std::vector<uint8_t>& b, size_t at, const std::string& text, size_t room) {
    std::memcpy(&b[at], text.data(), std::min(text.size(), room - 1));
}

// Grows the file to the next 16-byte paragraph and gives that paragraph's number.
uint32_t alignToParagraph(std::vector<uint8_t>& b) {
    // 97 bytes grow to 112, paragraph 7, while a size already on a boundary stays as it is.
    b.resize((b.size() + 15) / 16 * 16, 0);
    return uint32_t(b.size() / 16);
}

// An empty cell is left out and a row ends with one zero byte, so a pattern of 64 empty rows packs
// to 2 + 64 = 66 bytes.
std::vector<uint8_t> packPattern(const Pattern& pattern, size_t channels) {
    std::vector<uint8_t> packed(2, 0);  // the length word, filled in below
    for (const auto& row : pattern.rows) {
        for (size_t ch = 0; ch < channels; ++ch) {
            const Cell& c = row[ch];
            if (c.empty()) continue;
            const bool hasNote = c.note != NoNote || c.instrument != 0;
            const bool hasVolume = c.volume != NoVolume;
            const bool hasCommand = c.command != 0;
            // A non-empty cell sets at least one of the top three bits, so even on channel 0 this
            // byte can't be taken for the zero that ends a row. A note with a volume on channel 4
            // gives 0x64.
            packed.push_back(uint8_t(ch | (hasNote ? 0x20 : 0) | (hasVolume ? 0x40 : 0) | (hasCommand ? 0x80 : 0)));
            if (hasNote) {
                packed.push_back(c.note);
                packed.push_back(c.instrument);
            }
            if (hasVolume) packed.push_back(c.volume);
            if (hasCommand) {
                packed.push_back(c.command);
                packed.push_back(c.info);
            }
        }
        packed.push_back(0);
    }
    // The stored length counts its own two bytes, low byte first.
    packed[0] = uint8_t(packed.size());
    packed[1] = uint8_t(packed.size() >> 8);
    return packed;
}

}  // namespace

std::vector<uint8_t> writeS3m(const Module& m) {
    const size_t channels = m.channelPan.size();
    // packPattern indexes a row's 16 cells by channel, so a higher count would read past them.
    if (channels == 0 || channels > MaxChannels) throw std::invalid_argument("1 to 16 channels");
    if (m.orders.empty() || m.orders.size() > 254) throw std::invalid_argument("1 to 254 orders");
    // The order list is kept even, padded with end markers, as the tracker writes it.
    std::vector<uint8_t> orders = m.orders;
    if (orders.size() % 2) orders.push_back(0xFF);

    std::vector<uint8_t> b(HeaderSize, 0);
    putText(b, 0, m.title, 28);
    put8(b, 0x1C, 0x1A);
    put8(b, 0x1D, 16);  // module type: Scream Tracker 3
    put16(b, 0x20, uint32_t(orders.size()));
    put16(b, 0x22, uint32_t(m.samples.size()));
    put16(b, 0x24, uint32_t(m.patterns.size()));
    put16(b, 0x26, 0);       // flags
    put16(b, 0x28, 0x1320);  // made with version 3.20
    put16(b, 0x2A, 2);       // unsigned samples
    std::memcpy(&b[0x2C], "SCRM", 4);
    put8(b, 0x30, m.globalVolume);
    put8(b, 0x31, m.speed);
    put8(b, 0x32, m.tempo);
    put8(b, 0x33, m.masterVolume);
    put8(b, 0x34, 16);    // ultra-click removal as the tracker saves it
    put8(b, 0x35, 0xFC);  // a pan table follows the parapointers
    // Channel settings: left channels take the numbers 0-7, right channels 8-15.
    int left = 0, right = 0;
    for (size_t ch = 0; ch < 32; ++ch) {
        uint8_t setting = 0xFF;
        // Pans 3, 12, 3 give the settings 0, 8, 1; a ninth left channel would run into the right
        // side's numbers, which the next line refuses.
        if (ch < channels) setting = m.channelPan[ch] < 8 ? uint8_t(left++) : uint8_t(8 + right++);
        if (left > 8 || right > 8) throw std::invalid_argument("at most 8 channels on each side");
        put8(b, 0x40 + ch, setting);
    }

    b.insert(b.end(), orders.begin(), orders.end());
    const size_t samplePointers = b.size();
    b.resize(b.size() + 2 * m.samples.size(), 0);
    const size_t patternPointers = b.size();
    b.resize(b.size() + 2 * m.patterns.size(), 0);
    for (size_t ch = 0; ch < 32; ++ch) b.push_back(ch < channels ? uint8_t(0x20 | (m.channelPan[ch] & 15)) : 0);

    std::vector<size_t> sampleHeaders;
    for (size_t i = 0; i < m.samples.size(); ++i) {
        put16(b, samplePointers + 2 * i, alignToParagraph(b));
        // Kept as offsets, since later growth of b can move its storage.
        sampleHeaders.push_back(b.size());
        b.resize(b.size() + SampleHeaderSize, 0);
    }
    for (size_t i = 0; i < m.patterns.size(); ++i) {
        put16(b, patternPointers + 2 * i, alignToParagraph(b));
        const std::vector<uint8_t> packed = packPattern(m.patterns[i], channels);
        b.insert(b.end(), packed.begin(), packed.end());
    }
    for (size_t i = 0; i < m.samples.size(); ++i) {
        const Sample& s = m.samples[i];
        const size_t h = sampleHeaders[i];
        // Must be taken before the data goes in, because it is the position where the data will
        // start.
        const uint32_t paragraph = alignToParagraph(b);
        b.insert(b.end(), s.data.begin(), s.data.end());
        put8(b, h, 1);  // a sampled instrument
        putText(b, h + 1, s.name.substr(0, 8) + ".SMP", 12);
        // The 24-bit paragraph pointer: its high byte first, then the low word.
        put8(b, h + 0x0D, uint8_t(paragraph >> 16));
        put16(b, h + 0x0E, paragraph & 0xFFFF);
        put32(b, h + 0x10, uint32_t(s.data.size()));
        put32(b, h + 0x14, s.loop ? s.loopStart : 0);
        put32(b, h + 0x18, s.loop ? s.loopEnd : 0);
        put8(b, h + 0x1C, s.volume);
        put8(b, h + 0x1F, s.loop ? 1 : 0);
        put32(b, h + 0x20, s.c2spd);
        put16(b, h + 0x28, 1);  // card address word as the tracker saves a used sample
        putText(b, h + 0x30, s.name, 28);
        std::memcpy(&b[h + 0x4C], "SCRS", 4);
    }
    alignToParagraph(b);
    return b;
}

}  // namespace zarno::compose
