#pragma once
#include <cstdint>

namespace zarno {

extern uint8_t DepthScale[100];
extern uint16_t RowBase[100];
extern uint16_t ColumnStep[100];
extern uint8_t ColumnTop[320];
extern uint8_t ColumnColour[320];
extern uint8_t TravelRow;

void buildLandscapeTables();
void drawLandscape();

void resetLandscape();

}  // namespace zarno
