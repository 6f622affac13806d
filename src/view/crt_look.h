// The look of a VGA monitor, drawn at the screen's size from the 320x200 picture: the 200-line
// mode scanned twice, as a 31 kHz monitor shows it, 400 scan lines whose light is added in
// linear light; each beam widens with its brightness, so dark lines stand apart and bright ones
// fill the gaps, and every line sends out the light of the picture's line whatever the rows'
// phase against the scan lines. The edges between pixels are soft; a faint glow and an aperture
// grille may be added.
#pragma once
#include <cstdint>
#include <vector>

#include "view/line_scale.h"

namespace zarno::view {

inline constexpr int CrtMinLinesPerPictureLine = 3;

// Fewer screen lines than three per picture line leave no room for the scan lines and gaps:
// the picture is then shown with sharp pixels.
bool crtFits(int pictureHeight);

struct CrtSettings {
    double darkBeam = 0.2;     // the beam's standard deviation at black, in scan lines
    double brightBeam = 0.36;  // and at full light
    double softness = 0.5;     // a pixel's edge spreads over this much of a pixel
    double glow = 0.0;         // the glow's share of the light
    double grille = 0.0;       // how much light the grille takes from the other two colours, 0 to 1
    friend bool operator==(const CrtSettings&, const CrtSettings&) = default;
};

// Deviation: the show was seen on a CRT; the screen shows sharp pixels unless this look is
// asked for. It works on a copy: the frame itself is never touched.
class CrtLook {
public:
    // picture: 320x200 pixels 0x00RRGGBB. out: width x height pixels 0x00RRGGBB, rows
    // pitchPixels apart; nothing outside those pixels is written.
    void draw(const uint32_t* picture, uint32_t* out, int width, int height, int pitchPixels,
              const CrtSettings& settings = {});

private:
    // A screen row: the picture lines of its two nearest scan lines, and the linear light each
    // sends to the row for each of the 256 values of a colour, in 1/16,384ths.
    struct Row {
        int lineA, lineB, glowLine;
        std::vector<uint16_t> lightA, lightB;
    };

    void layOut(int width, int height, const CrtSettings& settings);
    void layOutRows();
    void layOutGrille();
    void blurForGlow(const uint32_t* picture);
    void lightRow(const uint32_t* picture, const Row& row, uint32_t* line) const;

    int width_ = 0, height_ = 0;
    CrtSettings settings_;
    LineScaler widen_;
    std::vector<Row> rows_;
    std::vector<uint16_t> glow_;    // 320x200x3, linear, already weighted
    std::vector<uint16_t> grille_;  // a factor for every byte of a screen row, in 1/128ths
    std::vector<uint32_t> line_;    // a row at the picture's width, with the scaler's padding
};

}  // namespace zarno::view
