#include "display/blur.h"

#include "display/blur_kernels.h"

namespace zarno {

namespace {

// The plain loops, byte by byte: what every other variant must reproduce.
void decayBlurReference(uint8_t* b) {
    // In place and in increasing order: the left and upper neighbours already hold this
    // pass's values. Row 0 has no row above, so the pixel itself stands in for it.
    for (uint32_t i = 0; i < 320; ++i) {
        const unsigned s = b[(i - 1) & 0xFFFF] + b[i + 1] + b[i + 320] + b[i];
        const unsigned v = s >> 2;
        b[i] = static_cast<uint8_t>(v > 5 ? v - 5 : 0);
    }
    // The pass runs 319 bytes into the tail, whose bytes serve as a further row.
    for (uint32_t i = 320; i <= 64318; ++i) {
        const unsigned s = b[i - 1] + b[i + 1] + b[i - 320] + b[i + 320];
        const unsigned v = s >> 2;
        b[i] = static_cast<uint8_t>(v > 5 ? v - 5 : 0);
    }
}

// In place, without decay: the left and upper neighbours already hold this pass's values.
// Offsets 1 to 160 stand in for their missing upper neighbour with themselves; pixel 0 and
// row 99 keep their values.
void blurHalfFrameReference(uint8_t* h) {
    for (int i = 1; i <= 160; ++i) h[i] = static_cast<uint8_t>((h[i - 1] + h[i + 1] + h[i + 160] + h[i]) >> 2);
    for (int i = 161; i <= 15839; ++i)
        h[i] = static_cast<uint8_t>((h[i - 1] + h[i + 1] + h[i - 160] + h[i + 160]) >> 2);
}

struct Kernels {
    BlurVariant variant;
    void (*decay)(uint8_t*);
    void (*soft)(uint8_t*);
};

constexpr Kernels Table[] = {
    {BlurVariant::Reference, decayBlurReference, blurHalfFrameReference},
    {BlurVariant::Scalar, blur::decayBlurScalar, blur::blurHalfFrameScalar},
#ifdef ZARNO_BLUR_X86
    {BlurVariant::Sse41, blur::decayBlurSse41, blur::blurHalfFrameSse41},
    {BlurVariant::Avx2, blur::decayBlurAvx2, blur::blurHalfFrameAvx2},
    {BlurVariant::Avx512, blur::decayBlurAvx512, blur::blurHalfFrameAvx512},
#endif
#ifdef ZARNO_BLUR_WASM_SIMD
    {BlurVariant::Simd128, blur::decayBlurSimd128, blur::blurHalfFrameSimd128},
#endif
};

const Kernels* kernels(BlurVariant variant) {
    for (const Kernels& k : Table)
        if (k.variant == variant) return &k;
    return nullptr;
}

bool processorRuns(BlurVariant variant) {
#ifdef ZARNO_BLUR_X86
    __builtin_cpu_init();
    switch (variant) {
        case BlurVariant::Sse41: return __builtin_cpu_supports("sse4.1");
        case BlurVariant::Avx2: return __builtin_cpu_supports("avx2");
        case BlurVariant::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        default: return true;
    }
#else
    // Whatever is built in runs: a WebAssembly module with SIMD in it loads only where the
    // browser takes SIMD.
    (void)variant;
    return true;
#endif
}

BlurVariant Selected = fastestBlurVariant();
BlurWatcher Watcher = nullptr;

}  // namespace

const char* blurVariantName(BlurVariant variant) {
    switch (variant) {
        case BlurVariant::Reference: return "reference";
        case BlurVariant::Scalar: return "scalar";
        case BlurVariant::Sse41: return "sse4.1";
        case BlurVariant::Avx2: return "avx2";
        case BlurVariant::Avx512: return "avx512bw";
        case BlurVariant::Simd128: return "simd128";
    }
    return "unknown";
}

std::optional<BlurVariant> findBlurVariant(std::string_view name) {
    for (BlurVariant v : AllBlurVariants)
        if (name == blurVariantName(v)) return v;
    return std::nullopt;
}

bool blurVariantBuiltIn(BlurVariant variant) { return kernels(variant) != nullptr; }

bool blurVariantAvailable(BlurVariant variant) { return kernels(variant) && processorRuns(variant); }

BlurVariant fastestBlurVariant() {
    for (BlurVariant v : {BlurVariant::Avx512, BlurVariant::Avx2, BlurVariant::Sse41, BlurVariant::Simd128})
        if (blurVariantAvailable(v)) return v;
    return BlurVariant::Scalar;
}

BlurVariant selectedBlurVariant() { return Selected; }

bool selectBlurVariant(BlurVariant variant) {
    if (!blurVariantAvailable(variant)) return false;
    Selected = variant;
    return true;
}

void setBlurWatcher(BlurWatcher watcher) { Watcher = watcher; }

void runBlur(BlurPass pass, uint8_t* buffer) {
    if (Watcher) Watcher(pass, buffer);
    if (pass == BlurPass::Decay)
        decayBlurWith(Selected, buffer);
    else
        blurHalfFrameWith(Selected, buffer);
}

void decayBlurWith(BlurVariant variant, uint8_t* block) { kernels(variant)->decay(block); }

void blurHalfFrameWith(BlurVariant variant, uint8_t* picture) { kernels(variant)->soft(picture); }

}  // namespace zarno
