#include "pack/encoder.h"

#include <array>
#include <stdexcept>
#include <string>

#include "display/palette.h"

namespace zarno::pack {

namespace {

constexpr int Skip = 256;  // the symbol of a pixel a delta frame leaves alone
constexpr int LiteralLimit = 192;
constexpr int LongestRun = 63;
constexpr int Farthest = 3 * 63 * 63;  // squared distance of black to white

struct Run {
    int symbol;
    uint32_t length;
};

bool literalAble(int symbol) { return symbol == Skip || symbol <= LiteralLimit; }

uint8_t byteOf(int symbol) { return symbol == Skip ? 1 : uint8_t(symbol); }

// Fewest bytes for a run: whole runs of 63, the rest as literals when that is cheaper.
uint32_t leastCost(const Run& run) {
    const uint32_t whole = run.length / LongestRun, rest = run.length % LongestRun;
    if (!literalAble(run.symbol)) return 2 * (whole + (rest ? 1 : 0));
    return 2 * whole + std::min<uint32_t>(2, rest);
}

uint32_t mostCost(const Run& run) { return 2 * run.length; }

const std::array<std::array<int, 256>, 256>& distances() {
    static const auto table = [] {
        std::array<std::array<int, 256>, 256> d{};
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                int sum = 0;
                for (int c = 0; c < 3; ++c) {
                    const int diff = int(Palette[a * 3 + c]) - int(Palette[b * 3 + c]);
                    sum += diff * diff;
                }
                d[a][b] = sum;
            }
        return d;
    }();
    return table;
}

int distance(uint8_t a, uint8_t b) { return distances()[a][b]; }

struct Stream {
    std::span<const uint8_t> target;  // after the value-1 rules
    const uint8_t* previous;
    int keepOne;
    uint32_t budget;
};

std::vector<Run> runsOf(const Stream& s, const std::vector<uint8_t>& pixels) {
    std::vector<Run> runs;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int symbol = s.previous && pixels[i] == s.previous[i] ? Skip : pixels[i];
        if (!runs.empty() && runs.back().symbol == symbol)
            ++runs.back().length;
        else
            runs.push_back({symbol, 1});
    }
    return runs;
}

bool fits(const Stream& s, const std::vector<Run>& runs) {
    uint64_t least = 0, most = 0;
    bool anyLiteral = false;
    for (const Run& r : runs) {
        least += leastCost(r);
        most += mostCost(r);
        anyLiteral = anyLiteral || literalAble(r.symbol);
    }
    if (s.budget < least || s.budget > most) return false;
    return anyLiteral || (s.budget - least) % 2 == 0;
}

// The nearest colour that a literal can carry (never the reserved 1).
uint8_t nearestLiteral(uint8_t value) {
    uint8_t best = 0;
    for (int c = 0; c <= LiteralLimit; ++c)
        if (c != 1 && distance(value, uint8_t(c)) < distance(value, best)) best = uint8_t(c);
    return best;
}

// Gives up detail: pixels before split merge at tolerance t, the others at t - 1. A change
// small enough goes back to the previous frame's pixel first; then each pixel takes its left
// neighbour's colour when the two are that close.
std::vector<uint8_t> simplify(const Stream& s, int t, size_t split) {
    std::vector<uint8_t> pixels(s.target.begin(), s.target.end());
    auto tolerance = [&](size_t i) { return i < split ? t : t - 1; };
    if (s.previous)
        for (size_t i = 0; i < pixels.size(); ++i)
            if (distance(pixels[i], s.previous[i]) <= tolerance(i)) pixels[i] = s.previous[i];
    int colour = -1;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if ((s.previous && pixels[i] == s.previous[i]) || int(i) == s.keepOne) {
            colour = -1;
            continue;
        }
        if (colour >= 0 && pixels[i] != colour && distance(pixels[i], uint8_t(colour)) <= tolerance(i))
            pixels[i] = uint8_t(colour);
        else
            colour = pixels[i];
    }
    // A stream of colours above 192 only has an even length; an odd budget needs one literal.
    const std::vector<Run> runs = runsOf(s, pixels);
    bool anyLiteral = false;
    uint64_t least = 0;
    for (const Run& r : runs) {
        anyLiteral = anyLiteral || literalAble(r.symbol);
        least += leastCost(r);
    }
    if (!anyLiteral && (s.budget - least) % 2 != 0) {
        const size_t at = s.keepOne == 0 && pixels.size() > 1 ? 1 : 0;
        pixels[at] = s.previous ? s.previous[at] : nearestLiteral(pixels[at]);
    }
    return pixels;
}

// The tokens of one run in exactly cost bytes: r run tokens over m pixels, then l literals.
void emitRun(const Run& run, uint32_t cost, std::vector<uint8_t>& out) {
    const uint8_t value = byteOf(run.symbol);
    const uint32_t literalMost = literalAble(run.symbol) ? run.length : 0;
    for (uint32_t l = 0; l <= literalMost && l <= cost; ++l) {
        if ((cost - l) % 2) continue;
        const uint32_t r = (cost - l) / 2, m = run.length - l;
        const bool ok = m == 0 ? r == 0 : r >= (m + LongestRun - 1) / LongestRun && r <= m;
        if (!ok) continue;
        for (uint32_t k = 0; k < r; ++k) {
            const uint32_t size = m / r + (k < m % r ? 1 : 0);
            out.push_back(uint8_t(LiteralLimit + size));
            out.push_back(value);
        }
        out.insert(out.end(), l, value);
        return;
    }
    throw std::logic_error("no token split for a run");
}

// Lossless: every run at its least cost, the spare bytes spread from the front.
std::vector<uint8_t> encodeExactly(const Stream& s, const std::vector<Run>& runs) {
    std::vector<uint32_t> cost(runs.size());
    uint64_t least = 0, evenRoom = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        cost[i] = leastCost(runs[i]);
        least += cost[i];
        if (!literalAble(runs[i].symbol)) evenRoom += mostCost(runs[i]) - cost[i];
    }
    uint64_t spare = s.budget - least;
    // Runs of colours above 192 grow two bytes at a time, the others one.
    uint64_t even = std::min(evenRoom, spare - spare % 2);
    uint64_t odd = spare - even;
    for (size_t i = 0; i < runs.size(); ++i) {
        const uint32_t room = mostCost(runs[i]) - cost[i];
        uint64_t& pool = literalAble(runs[i].symbol) ? odd : even;
        const uint32_t take = uint32_t(std::min<uint64_t>(pool, room));
        cost[i] += take;
        pool -= take;
    }
    if (odd || even) throw std::logic_error("spare bytes left over");
    std::vector<uint8_t> out;
    out.reserve(s.budget);
    for (size_t i = 0; i < runs.size(); ++i) emitRun(runs[i], cost[i], out);
    return out;
}

}  // namespace

Encoded encodeStream(std::span<const uint8_t> target, uint32_t budget, const uint8_t* previous, int keepOne) {
    if (target.empty()) throw std::runtime_error("a stream needs at least one pixel");
    std::vector<uint8_t> mapped(target.begin(), target.end());
    // Value 1 is the skip of delta frames; elsewhere it is black like 0 and kept for one pixel.
    for (size_t i = 0; i < mapped.size(); ++i) {
        if (previous ? mapped[i] != previous[i] && mapped[i] == 1 : mapped[i] == 1) mapped[i] = 0;
    }
    if (!previous && keepOne >= 0 && size_t(keepOne) < mapped.size()) mapped[size_t(keepOne)] = 1;
    const Stream s{mapped, previous, previous ? -1 : keepOne, budget};

    std::vector<uint8_t> pixels = simplify(s, 0, 0);
    if (!fits(s, runsOf(s, pixels))) {
        if (!fits(s, runsOf(s, simplify(s, Farthest, mapped.size()))))
            throw std::runtime_error(std::to_string(mapped.size()) + " pixels cannot fill " + std::to_string(budget) +
                                     " bytes");
        // The smallest tolerance that fits, then the shortest stretch that needs it.
        int low = 0, high = Farthest;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (fits(s, runsOf(s, simplify(s, mid, mapped.size()))))
                high = mid;
            else
                low = mid + 1;
        }
        size_t first = 0, last = mapped.size();
        while (first < last) {
            const size_t mid = first + (last - first) / 2;
            if (fits(s, runsOf(s, simplify(s, high, mid))))
                last = mid;
            else
                first = mid + 1;
        }
        pixels = simplify(s, high, last);
    }
    Encoded result;
    result.bytes = encodeExactly(s, runsOf(s, pixels));
    for (size_t i = 0; i < pixels.size(); ++i) result.changed += pixels[i] != mapped[i];
    result.pixels = std::move(pixels);
    return result;
}

}  // namespace zarno::pack
