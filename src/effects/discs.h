#pragma once
#include <cstdint>

namespace zarno {

struct DiscPoint {
    int16_t first, second, third;
    uint8_t step;
};

extern int16_t SineTable[256];
extern int16_t CosineTable[256];
extern const DiscPoint DiscPoints[10];
extern uint8_t DiscAngle[10];

void buildSineTables();  // the tables are filled once, before the first disc is drawn
void drawDiscs();
void fillDisc(int16_t x, int16_t y, int16_t r);

void resetDiscs();

}  // namespace zarno
