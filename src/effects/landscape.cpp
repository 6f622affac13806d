#include "effects/landscape.h"

#include <cstring>

#include "core/buffers.h"

namespace zarno {

uint8_t DepthScale[100];
uint16_t RowBase[100];
uint16_t ColumnStep[100];
uint8_t ColumnTop[320];
uint8_t ColumnColour[320];
uint8_t TravelRow = 0;

namespace {

constexpr int CameraColumn = 188;
constexpr int FarthestDepth = 24;
constexpr int BottomRow = HalfHeight - 1;

// (a - b) modulo 256 read as a signed byte: colour differences go the short way round.
int colourDifference(uint8_t a, uint8_t b) { return static_cast<int8_t>(static_cast<uint8_t>(a - b)); }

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
    std::memset(HalfFrame, 0, sizeof HalfFrame);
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
                const int gradient = delta * 256 / (y - top);
                uint8_t* pixel = HalfFrame + y * HalfWidth + x;
                for (int k = 0; k < y - top; ++k, pixel -= HalfWidth)
                    *pixel = static_cast<uint8_t>(shade + ((k * gradient) >> 8));
            }
            ColumnTop[x] = static_cast<uint8_t>(y);
            ColumnColour[x] = shade;
        }
    }
    TravelRow = static_cast<uint8_t>(TravelRow + 2);
}

void resetLandscape() {
    std::memset(DepthScale, 0, sizeof DepthScale);
    std::memset(RowBase, 0, sizeof RowBase);
    std::memset(ColumnStep, 0, sizeof ColumnStep);
    std::memset(ColumnTop, 0, sizeof ColumnTop);
    std::memset(ColumnColour, 0, sizeof ColumnColour);
    TravelRow = 0;
}

}  // namespace zarno
