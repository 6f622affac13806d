// The two in-place blurs, the decay of the frame buffer and the soft blur of the half-size
// picture, each in interchangeable variants: the plain loops, a tight scalar chain and vector
// versions for the instruction sets the processor (or the browser's WebAssembly) has. Every variant gives the plain
// loops' bytes for every input; the fastest the processor runs is chosen at start-up.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarno {

enum class BlurVariant : uint8_t { Reference, Scalar, Sse41, Avx2, Avx512, Simd128 };

inline constexpr BlurVariant AllBlurVariants[] = {BlurVariant::Reference, BlurVariant::Scalar, BlurVariant::Sse41,
                                                  BlurVariant::Avx2,      BlurVariant::Avx512, BlurVariant::Simd128};

// "reference", "scalar", "sse4.1", "avx2", "avx512bw", "simd128".
const char* blurVariantName(BlurVariant variant);
std::optional<BlurVariant> findBlurVariant(std::string_view name);

// Compiled into this program.
bool blurVariantBuiltIn(BlurVariant variant);
// Built in and runnable on this processor.
bool blurVariantAvailable(BlurVariant variant);
// The processor's fastest; the scalar chain where there is no vector unit to use.
BlurVariant fastestBlurVariant();

// The variant decayBlur and the soft film frame use; the fastest unless another was selected.
BlurVariant selectedBlurVariant();
// False, and nothing changed, for a variant this processor cannot run.
bool selectBlurVariant(BlurVariant variant);

// The show's blurs, by the selected variant: the decay of the frame buffer in decayBlur, the soft
// blur of HalfFrame in the soft film frame. The watcher, when set, sees each input first.
enum class BlurPass : uint8_t { Decay, Soft };
using BlurWatcher = void (*)(BlurPass pass, const uint8_t* input);
void setBlurWatcher(BlurWatcher watcher);
void runBlur(BlurPass pass, uint8_t* buffer);

// The decay over the whole 64 KB block (the frame buffer and its tail), by an available variant.
void decayBlurWith(BlurVariant variant, uint8_t* block);
// The soft blur over a 160x100 picture.
void blurHalfFrameWith(BlurVariant variant, uint8_t* picture);

}  // namespace zarno
