// The window's picture: the CRT look at 1440x1080 against the plain nearest-pixel enlargement
// of the same picture to the same size, in one run.
#include <benchmark/benchmark.h>

#include <vector>

#include "view/crt_look.h"

namespace zarno {
namespace {

constexpr int Width = 1440;
constexpr int Height = 1080;

std::vector<uint32_t> testPicture() {
    std::vector<uint32_t> picture(320 * 200);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    return picture;
}

void BM_CrtLook(benchmark::State& state) {
    const std::vector<uint32_t> picture = testPicture();
    std::vector<uint32_t> out(size_t(Width) * Height);
    view::CrtLook look;
    for (auto _ : state) {
        look.draw(picture.data(), out.data(), Width, Height, Width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CrtLook)->Unit(benchmark::kMillisecond);

void BM_SharpPixels(benchmark::State& state) {
    const std::vector<uint32_t> picture = testPicture();
    std::vector<uint32_t> out(size_t(Width) * Height);
    std::vector<int> columns(Width);
    for (int x = 0; x < Width; ++x) columns[size_t(x)] = x * 320 / Width;
    for (auto _ : state) {
        for (int y = 0; y < Height; ++y) {
            const uint32_t* in = picture.data() + (y * 200 / Height) * 320;
            uint32_t* row = out.data() + size_t(y) * Width;
            for (int x = 0; x < Width; ++x) row[x] = in[columns[size_t(x)]];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SharpPixels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarno
