// The picture pipeline at the sizes the window and the video use: the sharp pixels and every CRT
// look, against the plain nearest-pixel enlargement of the same picture to the same size, in
// one run. The picture is the show's kind: flat areas, gradients and fine detail.
#include <benchmark/benchmark.h>

#include <vector>

#include "view/picture.h"

namespace zarno {
namespace {

std::vector<uint32_t> testPicture() {
    std::vector<uint32_t> picture(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            uint32_t p = uint32_t(x * 255 / 319) << 16 | uint32_t(y * 255 / 199) << 8 | uint32_t((x ^ y) & 255);
            if (y >= 100) p = (uint32_t(x * 7 + y * 13) * 2654435761u) & 0xFFFFFF;
            picture[size_t(y * 320 + x)] = p;
        }
    return picture;
}

void drawLook(benchmark::State& state, view::Look look) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<uint32_t> picture = testPicture();
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    view::PicturePipeline pipeline;
    for (auto _ : state) {
        pipeline.draw(picture.data(), look, out.data(), width, height, width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_Sharp(benchmark::State& state) { drawLook(state, view::Look::Sharp); }
void BM_CrtVga(benchmark::State& state) { drawLook(state, view::Look::Vga); }
void BM_CrtSoft(benchmark::State& state) { drawLook(state, view::Look::Soft); }
void BM_CrtGrille(benchmark::State& state) { drawLook(state, view::Look::Grille); }

void BM_Nearest(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<uint32_t> picture = testPicture();
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) columns[size_t(x)] = x * 320 / width;
    for (auto _ : state) {
        for (int y = 0; y < height; ++y) {
            const uint32_t* in = picture.data() + (y * 200 / height) * 320;
            uint32_t* row = out.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) row[x] = in[columns[size_t(x)]];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

#define ZARNO_SIZES ->Args({1440, 1080})->Args({1600, 1200})->Args({2880, 2160})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Nearest) ZARNO_SIZES;
BENCHMARK(BM_Sharp) ZARNO_SIZES;
BENCHMARK(BM_CrtVga) ZARNO_SIZES;
BENCHMARK(BM_CrtSoft) ZARNO_SIZES;
BENCHMARK(BM_CrtGrille) ZARNO_SIZES;

}  // namespace
}  // namespace zarno
