#include "view/line_scale.h"

#include <algorithm>

namespace zarno::view {

namespace {

// Four pixels of the wide line from x on, all mixing within the four source pixels from the
// first one's left: true with the lane's picks and weights.
bool layOutLane(const std::vector<Column>& columns, size_t x, int32_t& base, uint8_t* pick[2], int8_t* weight[2]) {
    base = columns[x].left;
    for (size_t p = 0; p < 4; ++p) {
        const Column c = columns[x + p];
        const int offset = c.left - base;
        if (offset < 0 || offset + 1 > 3) return false;
        uint8_t* picks = pick[p / 2] + 8 * (p % 2);
        int8_t* weights = weight[p / 2] + 8 * (p % 2);
        for (int byte = 0; byte < 4; ++byte) {
            // The fourth byte of a pixel is picked from nowhere (0x80 picks a zero).
            const bool colour = byte < 3;
            picks[2 * byte] = colour ? uint8_t(4 * offset + byte) : 0x80;
            picks[2 * byte + 1] = colour ? uint8_t(4 * (offset + 1) + byte) : 0x80;
            weights[2 * byte] = int8_t(MixOne - c.mix);
            weights[2 * byte + 1] = int8_t(c.mix);
        }
    }
    return true;
}

}  // namespace

void LineScaler::layOut(std::vector<Column> columns) {
    columns_ = std::move(columns);
    octets_.clear();
    if (!lineLanesAvailable()) return;
    std::vector<Octet> octets(columns_.size() / 8);
    for (size_t i = 0; i < octets.size(); ++i) {
        Octet& o = octets[i];
        for (int lane = 0; lane < 2; ++lane) {
            uint8_t* pick[2] = {o.pick[0] + 16 * lane, o.pick[1] + 16 * lane};
            int8_t* weight[2] = {o.weight[0] + 16 * lane, o.weight[1] + 16 * lane};
            if (!layOutLane(columns_, 8 * i + 4 * size_t(lane), o.base[lane], pick, weight)) return;
        }
    }
    octets_ = std::move(octets);
}

void LineScaler::scale(const uint32_t* in, uint32_t* out, bool lanes) const {
    size_t x = 0;
    if (lanes && !octets_.empty()) {
        scaleLineLanes(octets_.data(), octets_.size(), in, out);
        x = octets_.size() * 8;
    }
    for (; x < columns_.size(); ++x) {
        const Column c = columns_[x];
        out[x] = mixPixels(in[c.left], in[c.left + 1], c.mix);
    }
}

// The lanes: AVX2 (line_scale_avx2.cpp), WebAssembly SIMD (line_scale_simd128.cpp), or none.
#if !defined(__x86_64__) && !defined(__wasm_simd128__)
bool lineLanesAvailable() { return false; }
void scaleLineLanes(const LineScaler::Octet*, size_t, const uint32_t*, uint32_t*) {}
#endif

}  // namespace zarno::view
