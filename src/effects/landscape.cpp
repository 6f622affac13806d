#include "effects/landscape.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/buffers.h"
#include "core/study.h"

namespace zarno {

namespace {

constexpr int CameraColumn = 188;
constexpr int FarthestDepth = 24;
constexpr int BottomRow = HalfHeight - 1;

// (a - b) modulo 256 read as a signed byte: colour differences go the short way round.
int colourDifference(uint8_t a, uint8_t b) { return static_cast<int8_t>(static_cast<uint8_t>(a - b)); }

// A span is the rows from y up to, not including, top of one column: row y - k takes
// shade + ((k * gradient) >> 8), modulo 256.
#ifdef __SSE2__
// Drawn into a picture kept by columns, where a span is a run of bytes written sixteen rows at
// a time, the rows above it kept by a mask: no branch on its length. At the end the picture is
// turned into HalfFrame sixteen by sixteen.
constexpr int ColumnStride = 112;  // 100 rows and the padding to whole blocks of 16
constexpr int Lead = 16;           // a span's first block may start above row 0 of column 0
alignas(16) uint8_t ColumnPicture[Lead + HalfWidth * ColumnStride];

void beginSpans() { std::memset(ColumnPicture, 0, sizeof ColumnPicture); }

void drawSpan(int x, int top, int y, uint8_t shade, int gradient) {
    uint8_t* column = ColumnPicture + Lead + x * ColumnStride;
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i step = _mm_set1_epi16(static_cast<short>(gradient));
    const __m128i base = _mm_set1_epi16(shade);
    const __m128i low = _mm_set1_epi16(0xFF);
    // The block's rows run from end - 15 to end, so row end - 15 + i lies k = y - end + 15 - i
    // above y. The low 16 bits of k * gradient hold the 8 bits the pixel needs.
    for (int end = y; end > top; end -= 16) {
        const __m128i k0 =
            _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(y - end + 15)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
        const __m128i k1 = _mm_sub_epi16(k0, _mm_set1_epi16(8));
        const __m128i v0 = _mm_and_si128(_mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(k0, step), 8), base), low);
        const __m128i v1 = _mm_and_si128(_mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(k1, step), 8), base), low);
        const __m128i span = _mm_cmpgt_epi8(lane, _mm_set1_epi8(static_cast<char>(top - end + 15)));
        uint8_t* block = column + end - 15;
        const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i drawn = _mm_or_si128(_mm_and_si128(span, _mm_packus_epi16(v0, v1)), _mm_andnot_si128(span, kept));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block), drawn);
    }
}

// Four rounds of interleaving the first eight rows with the last eight transpose a block of 16
// by 16 bytes: each round moves one bit of the column index into the row index.
void transpose(__m128i m[16]) {
    for (int round = 0; round < 4; ++round) {
        __m128i n[16];
        for (int i = 0; i < 8; ++i) {
            n[2 * i] = _mm_unpacklo_epi8(m[i], m[i + 8]);
            n[2 * i + 1] = _mm_unpackhi_epi8(m[i], m[i + 8]);
        }
        for (int i = 0; i < 16; ++i) m[i] = n[i];
    }
}

void finishSpans() {
    for (int x0 = 0; x0 < HalfWidth; x0 += 16)
        for (int y0 = 0; y0 < HalfHeight; y0 += 16) {
            __m128i m[16];
            for (int j = 0; j < 16; ++j)
                m[j] = _mm_load_si128(
                    reinterpret_cast<const __m128i*>(ColumnPicture + Lead + (x0 + j) * ColumnStride + y0));
            transpose(m);
            for (int i = 0; i < 16 && y0 + i < HalfHeight; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(HalfFrame + (y0 + i) * HalfWidth + x0), m[i]);
        }
}
#else
void beginSpans() { std::memset(HalfFrame, 0, sizeof HalfFrame); }

void drawSpan(int x, int top, int y, uint8_t shade, int gradient) {
    uint8_t* pixel = HalfFrame + y * HalfWidth + x;
    for (int k = 0; k < y - top; ++k, pixel -= HalfWidth) *pixel = static_cast<uint8_t>(shade + ((k * gradient) >> 8));
}

void finishSpans() {}
#endif

}  // namespace

void buildLandscapeTables() {
    for (unsigned i = 0; i < 100; ++i) {
        DepthScale[i] = static_cast<uint8_t>(256 - 256 * i / 140);
        RowBase[i] = static_cast<uint16_t>(100 / (i + 1) + 120);
        ColumnStep[i] = static_cast<uint16_t>(768 * i / 160);
    }
    std::memset(ColumnTop, 199, sizeof ColumnTop);
}

void drawLandscape() {
    const unsigned cameraHeight = HeightMap[TravelRow * 256 + CameraColumn];
    if (Study) [[unlikely]]
        Study->flight(TravelRow, CameraColumn, static_cast<uint8_t>(cameraHeight));
    beginSpans();
    for (int n = FarthestDepth; n >= 0; --n) {
        const int d = 2 * n;
        const unsigned scale = DepthScale[d];
        const int base = static_cast<int>((cameraHeight * scale / 16) / (d + 1) + RowBase[n]);
        const uint16_t rowStart = static_cast<uint16_t>(((TravelRow + d) & 0xFF) * 256);
        uint16_t position = static_cast<uint16_t>((CameraColumn - 3 * d) * 256);
        const uint16_t step = ColumnStep[d];
        for (int x = 0; x < HalfWidth; ++x) {
            // The step is added before the first sample.
            position = static_cast<uint16_t>(position + step);
            const uint16_t point = static_cast<uint16_t>(rowStart + (position >> 8));
            const unsigned h = HeightMap[point];
            uint8_t shade = ShadeMap[point];
            int y = (base - static_cast<int>(h * scale / 256)) >> 1;  // halved toward minus infinity
            if (y < 0) {
                ColumnTop[x] = 0;
                ColumnColour[x] = shade;
                continue;
            }
            if (y > BottomRow) {
                // Below the picture: move the colour toward the previous sample's by the share
                // of the span that lies below row 99.
                const int delta = colourDifference(ColumnColour[x], shade);
                shade = static_cast<uint8_t>(shade + delta * (y - BottomRow) / (y - ColumnTop[x] + 1));
                y = BottomRow;
            }
            const int top = ColumnTop[x];
            if (y > top) {
                // The span's difference comes from the shade as the correction above left it.
                const int delta = colourDifference(ColumnColour[x], shade);
                drawSpan(x, top, y, shade, delta * 256 / (y - top));
            }
            ColumnTop[x] = static_cast<uint8_t>(y);
            ColumnColour[x] = shade;
        }
    }
    finishSpans();
    TravelRow = static_cast<uint8_t>(TravelRow + 2);
    passStage(Stage::LandscapeDrawn);
}

}  // namespace zarno
