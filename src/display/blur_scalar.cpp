// The chain one position after another, with the running value kept in a register instead of
// being read back from the byte just written.
#include "display/blur_kernels.h"

namespace zarno::blur {

namespace {

template <int Width>
void chain(uint8_t* b, const ChainShape& shape) {
    int out = b[shape.left];
    for (int done = 0; done < shape.count; done += Width) {
        uint8_t* row = b + shape.first + done;
        const uint8_t* up = done == 0 ? row : row - Width;
        const int n = shape.count - done < Width ? shape.count - done : Width;
        for (int i = 0; i < n; ++i) {
            // up[i] is read before row[i] is written: in the first row they are the same byte.
            // The running value is added last, so only that addition waits for it.
            const int c = up[i] + row[i + 1] + row[i + Width] - shape.bias;
            out = (out + c) >> 2;
            out = out < 0 ? 0 : out;
            row[i] = static_cast<uint8_t>(out);
        }
    }
}

}  // namespace

void decayBlurScalar(uint8_t* block) { chain<FrameWidth>(block, DecayChain); }

void blurHalfFrameScalar(uint8_t* picture) { chain<PictureWidth>(picture, SoftChain); }

}  // namespace zarno::blur
