// The chain in vector lanes of 16 bits, for one instruction set. Include it after defining
// ZARNO_LANES_TARGET as that instruction set's target attribute, and instantiate it with a
// lanes type of that file's own, so each file's copy stays its own.
//
// A row goes by in chunks of twice as many positions as there are lanes: one vector holds the
// even positions, another the odd ones, split from the bytes as the low and high halves of
// 16-bit words. Runs of the chain started from different values merge after a few positions,
// since each step divides their distance by four, so every even position guesses its output
// from a short window of the positions before it, started from the window's fixed point c/3
// and taken two steps at a time; the odd positions follow by one exact step. A check then holds every even output
// against the recurrence from its left neighbour, with the exact output before the chunk standing left of the first. Up
// to the first output that fails, all are exact; from there the chain is recomputed serially until it meets a stored
// output again, which is then exact too, since the runs have merged, and the check goes on behind it.
#pragma once
#include <cstdint>

#include "display/blur_kernels.h"

#ifndef ZARNO_LANES_TARGET
#error "define ZARNO_LANES_TARGET before including display/blur_lanes.h"
#endif

namespace zarno::blur {

// Window: the steps each guess takes; six measured fastest, with the fewest repairs per step.
template <class Lanes, int Width, int Window = 6>
class PairChain {
public:
    ZARNO_LANES_TARGET void run(uint8_t* b, const ChainShape& shape) {
        end_ = b + shape.size;
        bias_ = Lanes::splat(static_cast<int16_t>(shape.bias));
        cEvenBefore_ = cOddBefore_ = pairSumBefore_ = pairFloorBefore_ = Lanes::zero();
        outOddBefore_ = Lanes::splat(b[shape.left]);
        for (int done = 0; done < shape.count; done += Width) {
            uint8_t* row = b + shape.first + done;
            const uint8_t* up = done == 0 ? row : row - Width;
            const int n = shape.count - done < Width ? shape.count - done : Width;
            for (int at = 0; at < n; at += Chunk) chunk(row + at, up + at, n - at);
        }
    }

private:
    using V = typename Lanes::V;
    static constexpr int L = Lanes::Count;
    static constexpr int Chunk = 2 * L;
    static_assert(Width % Chunk == 0 && Window % 2 == 0 && Window / 2 < L);

    ZARNO_LANES_TARGET static V step(V left, V c) {
        return Lanes::max(Lanes::shiftRight2(Lanes::add(left, c)), Lanes::zero());
    }

    // The lanes moved up by J, the top J lanes of the chunk before filling the bottom.
    template <int J>
    ZARNO_LANES_TARGET static V shifted(V before, V current) {
        if constexpr (J == 0)
            return current;
        else
            return Lanes::template shiftIn<J>(before, current);
    }

    // The pairs ending P-1 down to 0 lanes to the left.
    template <int P>
    ZARNO_LANES_TARGET V pairs(V x, V pairSum, V pairFloor) const {
        if constexpr (P == 0)
            return x;
        else
            return pairs<P - 1>(Lanes::max(shifted<P - 1>(pairFloorBefore_, pairFloor),
                                           Lanes::shiftRight4(Lanes::add(x, shifted<P - 1>(pairSumBefore_, pairSum)))),
                                pairSum, pairFloor);
    }

    // `valid` counts the chunk's positions that belong to the chain; past them the bytes are the
    // next row's, or the buffer ends.
    ZARNO_LANES_TARGET void chunk(uint8_t* at, const uint8_t* up, int valid) {
        const V own = Lanes::load(at);
        const V right = Lanes::load(at + 1);
        const V above = Lanes::load(up);
        const V below = at + Width + Chunk <= end_ ? Lanes::load(at + Width) : loadToEnd(at + Width);
        const V cEven =
            Lanes::sub(Lanes::add(Lanes::add(Lanes::low(above), Lanes::high(own)), Lanes::low(below)), bias_);
        const V cOdd =
            Lanes::sub(Lanes::add(Lanes::add(Lanes::high(above), Lanes::high(right)), Lanes::high(below)), bias_);

        // Two steps in one, an odd position and the even one after it:
        // f(f(p)) = max(max(0, c_even >> 2), (p + c_odd + 4 c_even) >> 4). With c from -20 to 765
        // the sum stays within 16 bits.
        const V pairSum = Lanes::add(shifted<1>(cOddBefore_, cOdd), Lanes::shiftLeft2(cEven));
        const V pairFloor = Lanes::max(Lanes::shiftRight2(cEven), Lanes::zero());
        V outEven = pairs<Window / 2>(Lanes::third(Lanes::max(shifted<Window / 2>(cEvenBefore_, cEven), Lanes::zero())),
                                      pairSum, pairFloor);
        pairSumBefore_ = pairSum;
        pairFloorBefore_ = pairFloor;
        V outOdd = step(outEven, cOdd);
        uint32_t wrong = Lanes::differ(step(shifted<1>(outOddBefore_, outOdd), cEven), outEven);
        if (valid < Chunk - 1) wrong &= (1u << (valid + 1) / 2) - 1;
        if (wrong) repair(outEven, outOdd, cEven, cOdd, wrong, valid < Chunk ? valid : Chunk);

        const V bytes = Lanes::join(outEven, outOdd);
        if (valid >= Chunk) {
            Lanes::store(at, bytes);
        } else {
            alignas(64) uint8_t staged[Chunk];
            Lanes::store(staged, bytes);
            __builtin_memcpy(at, staged, static_cast<unsigned>(valid));
        }
        cEvenBefore_ = cEven;
        cOddBefore_ = cOdd;
        outOddBefore_ = outOdd;
    }

    ZARNO_LANES_TARGET V loadToEnd(const uint8_t* from) const {
        alignas(64) uint8_t staged[Chunk] = {};
        __builtin_memcpy(staged, from, static_cast<unsigned>(end_ - from));
        return Lanes::load(staged);
    }

    ZARNO_LANES_TARGET void repair(V& outEven, V& outOdd, V cEven, V cOdd, uint32_t wrong, int last) const {
        alignas(64) int16_t out[2][L], c[2][L], before[L];
        Lanes::store16(out[0], outEven);
        Lanes::store16(out[1], outOdd);
        Lanes::store16(c[0], cEven);
        Lanes::store16(c[1], cOdd);
        Lanes::store16(before, outOddBefore_);
        while (wrong) {
            int p = 2 * __builtin_ctz(wrong);
            int value = p == 0 ? before[L - 1] : out[1][p / 2 - 1];
            for (; p < last; ++p) {
                value = (value + c[p % 2][p / 2]) >> 2;
                value = value < 0 ? 0 : value;
                if (value == out[p % 2][p / 2]) break;
                out[p % 2][p / 2] = static_cast<int16_t>(value);
            }
            if (p >= last) break;
            // The runs met at p: the checks of the even positions after it still hold.
            wrong &= ~((2u << (p / 2)) - 1);
        }
        outEven = Lanes::load16(out[0]);
        outOdd = Lanes::load16(out[1]);
    }

    const uint8_t* end_ = nullptr;
    V bias_, cEvenBefore_, cOddBefore_, outOddBefore_, pairSumBefore_, pairFloorBefore_;
};

template <class Lanes, int Width>
ZARNO_LANES_TARGET void chainInLanes(uint8_t* b, const ChainShape& shape) {
    PairChain<Lanes, Width> chain;
    chain.run(b, shape);
}

}  // namespace zarno::blur
