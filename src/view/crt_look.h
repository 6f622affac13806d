// The look of a VGA monitor, drawn at the window's size from the 320x200 picture: each picture
// line scanned twice, as a 31 kHz monitor shows the 200-line mode, dark gaps between the scan
// lines, a slight horizontal softness and a faint glow around the light.
#pragma once
#include <cstdint>
#include <vector>

namespace zarno::view {

inline constexpr int CrtMinLinesPerPictureLine = 3;

// Fewer screen lines than three per picture line leave no room for the scan lines and gaps:
// the picture is then shown with sharp pixels.
bool crtFits(int pictureHeight);

// Deviation: the show was seen on a CRT; the window shows sharp pixels unless this look is
// asked for. It works on a copy: the frame itself is never touched.
class CrtLook {
public:
    // picture: 320x200 pixels 0x00RRGGBB. out: width x height pixels 0x00RRGGBB, rows
    // pitchPixels apart; nothing outside those pixels is written.
    void draw(const uint32_t* picture, uint32_t* out, int width, int height, int pitchPixels);

private:
    struct Column {
        int16_t left;  // the source pixel on the left
        uint16_t mix;  // how much of its right neighbour, in 1/256ths
    };
    struct Row {
        int16_t lineA, lineB;                   // the picture lines of the two nearest scan lines (-1: none)
        uint16_t weightA, weightB, weightGlow;  // in 1/128ths
        int16_t glowLine;
    };

    void layOut(int width, int height);
    void scaleLines(const uint32_t* source, const std::vector<Column>& columns, std::vector<uint32_t>& lines) const;
    void blurForGlow(const uint32_t* picture);

    int width_ = 0, height_ = 0;
    std::vector<Column> sharpColumns_, softColumns_;
    std::vector<Row> rows_;
    std::vector<uint32_t> glowSource_;    // 320x200, blurred
    std::vector<uint32_t> sharp_, glow_;  // 200 lines at the output width
    std::vector<uint32_t> blank_;         // one black line
};

}  // namespace zarno::view
