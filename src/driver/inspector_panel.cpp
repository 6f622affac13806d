/*
 * Paints the whole inspector panel for one frame study into a caller's buffer of 0xRRGGBB pixels.
 * Canvas does the drawing and the clipping; a Column on top of it carries the y at which the next
 * thing goes, so the sections run from top to bottom and each must move y past what it drew. The
 * left column has the header, stages, probe and palette, the right one the random numbers, film
 * look, effect, sources and explanation. No state carries over from one call to the next, so each
 * call repaints everything.
 */
#include "driver/inspector_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver/how_it_works.h"
#include "driver/show_places.h"
#include "platform/dac.h"
#include "platform/font.h"

namespace zarno {

namespace {

constexpr uint32_t Background = 0x101018;
constexpr uint32_t Ink = 0xC8C8C8;
constexpr uint32_t Dim = 0x808088;
constexpr uint32_t Heading = 0xE0B050;
constexpr uint32_t Marker = 0xFFFFFF;

constexpr int Left = 8;
// The left column ends at 8 + 304 = 312; the 16 pixels up to here are the gap with the dividing
// line in it.
constexpr int Right = 328;
constexpr int ColumnWidth = 304;
// 304 / 8 = 38 characters.
constexpr int Columns = ColumnWidth / 8;  // characters a line
constexpr int Line = 10;

// The values go through C varargs, so their types must match the pattern, and a std::string has to
// be passed as c_str(). Text beyond 127 characters is cut off.
std::string format(const char* pattern, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Words laid out in lines of at most `width` characters.
std::vector<std::string> wrap(std::string_view text, size_t width) {
    // Fills lines greedily: at width 38 a line of 33 characters still takes a word of 4, as 33 + 1
    // + 4 = 38, but not one of 5. A word longer than the width stays whole on a line of its own,
    // and Column::line cuts it.
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // The last word needs its own case: npos + 1 wraps round to 0, so substr would return the
        // same text and the loop would never end.
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Borrows the buffer, which must hold PanelWidth times PanelHeight pixels with no padding between
// rows.
class Canvas {
public:
    explicit Canvas(uint32_t* pixels) : pixels_(pixels) {}

    // Each side is clipped by itself: x -2 with w 5 fills columns 0 to 2. The rectangle must
    // overlap the panel in x, since the two ends given to std::fill have to be in order; in y it
    // may lie wholly outside, and then no row is run.
    void fill(int x, int y, int w, int h, uint32_t colour) {
        for (int row = std::max(y, 0); row < std::min(y + h, PanelHeight); ++row)
            std::fill(pixels_ + row * PanelWidth + std::max(x, 0),
                      pixels_ + row * PanelWidth + std::min(x + w, PanelWidth), colour);
    }

    // The lines lie inside the w by h rectangle, so a frame around something has to be asked for
    // larger than the thing itself.
    void outline(int x, int y, int w, int h, uint32_t colour) {
        fill(x, y, w, 1, colour);
        fill(x, y + h - 1, w, 1, colour);
        fill(x, y, 1, h, colour);
        fill(x + w - 1, y, 1, h, colour);
    }

    // Sets only the pixels of the letters and leaves what is behind them. A glyph is 8 bytes, one
    // a row from the top, with the leftmost pixel in the highest bit.
    void text(int x, int y, std::string_view s, uint32_t colour) {
        const uint8_t* font = platform::characterSet8x8();
        for (char c : s) {
            // A plain char may be signed, and a byte above 127 would then be a negative index; as
            // unsigned it is caught by the test below and drawn as '?'.
            const auto code = static_cast<unsigned char>(c);
            const uint8_t* glyph = font + 8 * (code < 128 ? code : '?');
            for (int gy = 0; gy < 8; ++gy)
                for (int gx = 0; gx < 8; ++gx)
                    if (glyph[gy] & (0x80 >> gx)) put(x + gx, y + gy, colour);
            x += 8;
        }
    }

    // A picture of sw x sh indices, scaled to w x h by taking the pixel under each one's corner.
    void picture(int x, int y, int w, int h, const uint8_t* source, int sw, int sh, const uint32_t* colours) {
        for (int dy = 0; dy < h; ++dy) {
            // Multiplying before dividing keeps the fraction, and as dy is below h the row stays
            // below sh: 100 rows into 50 takes row 98 for dy 49.
            const uint8_t* row = source + static_cast<ptrdiff_t>(dy * sh / h) * sw;
            for (int dx = 0; dx < w; ++dx) put(x + dx, y + dy, colours[row[dx * sw / w]]);
        }
    }

private:
    void put(int x, int y, uint32_t colour) {
        // Letters and pictures are clipped pixel by pixel here, so they may hang over any edge.
        if (x >= 0 && x < PanelWidth && y >= 0 && y < PanelHeight) pixels_[y * PanelWidth + x] = colour;
    }
    uint32_t* pixels_;
};

// A column of lines, each drawn where the last one ended.
struct Column {
    Canvas& canvas;
    int x, y;
    void heading(const std::string& s) {
        // A heading takes 4 + 10 + 2 = 16 pixels in all.
        y += 4;
        canvas.text(x, y, s, Heading);
        y += Line + 2;
    }
    void line(const std::string& s, uint32_t colour = Ink) {
        // Cut at 38 characters so that a long line does not run into the other column or off the
        // panel.
        canvas.text(x, y, s.substr(0, Columns), colour);
        y += Line;
    }
    void lines(const std::string& s, uint32_t colour = Ink) {
        for (const std::string& l : wrap(s, Columns)) line(l, colour);
    }
    // Items laid out side by side, as many to a line as fit.
    void items(const std::vector<std::string>& items, size_t most, uint32_t colour = Ink) {
        // `most` bounds the height of lists whose length depends on the frame: 51 items with a
        // limit of 16 show 16 and then "... and 35 more".
        std::string l;
        for (size_t i = 0; i < items.size() && i < most; ++i) {
            if (!l.empty() && l.size() + 1 + items[i].size() > size_t(Columns)) {
                line(l, colour);
                l.clear();
            }
            l += (l.empty() ? "" : " ") + items[i];
        }
        if (!l.empty()) line(l, colour);
        if (items.size() > most) line(format("... and %zu more", items.size() - most), Dim);
    }
};

std::string loopText(const FrameStudy& s) {
    if (!s.loop) return "loop: none";
    const LoopStudy& l = *s.loop;
    // Progress and limit mean something else for each kind: ticks, frames or a zoom factor, the
    // last counting down.
    switch (l.kind) {
        case LoopKind::Timed: return format("timed loop: tick %u, until past %u", l.progress, l.limit);
        case LoopKind::Counted: return format("counted loop: frame %u of %u", l.progress, l.limit);
        case LoopKind::Hold: return format("held frame: tick %u, until past %u", l.progress, l.limit);
        case LoopKind::Zoom: return format("zoom loop: factor %u, down to %u", l.progress, l.limit);
    }
    return "";
}

void drawHeader(Column& c, const FrameStudy& s) {
    c.line(format("FRAME %u   %s", s.frame, showTimeText(frameTime(s.frame)).c_str()), Marker);
    c.line("scene: " + s.scene);
    c.line(loopText(s));
    // Without an animation the line is left blank rather than dropped, so the sections below do
    // not jump when the scene changes.
    if (s.animation)
        c.line(format("animation frame %u of %u after the key", s.animation->first, s.animation->second));
    else
        c.y += Line;
}

// Four thumbnails and three gaps of 4 make 300 of the column's 304 pixels.
constexpr int ThumbWidth = 72, ThumbHeight = 45, ThumbsPerRow = 4;

void drawStages(Column& c, const FrameStudy& s, const PanelView& v, const uint32_t* colours) {
    // Needs at least one stage, or size() - 1 would wrap round; drawInspectorPanel returns before
    // this when there is none.
    const size_t shown = std::min(v.stage, s.stages.size() - 1);
    c.heading(format("STAGES   %zu of %zu   [ and ] step", shown + 1, s.stages.size()));
    c.line(stageInfo(s.stages[shown].stage).name, Marker);
    c.y += 2;
    for (size_t i = 0; i < s.stages.size(); ++i) {
        // The sixth stage, i = 5, is in column 1 of row 1: 76 pixels right and 57 down.
        const int x = c.x + int(i % ThumbsPerRow) * (ThumbWidth + 4);
        const int y = c.y + int(i / ThumbsPerRow) * (ThumbHeight + 12);
        c.canvas.picture(x, y, ThumbWidth, ThumbHeight, s.stages[i].pixels.data(), StudyWidth, StudyHeight, colours);
        if (i == shown) c.canvas.outline(x - 2, y - 2, ThumbWidth + 4, ThumbHeight + 4, Marker);
        c.canvas.text(x + ThumbWidth / 2 - 4, y + ThumbHeight + 2, std::to_string(i + 1), i == shown ? Marker : Dim);
    }
    // Room for three rows, 171 pixels, is taken however many stages there are, so the probe and
    // the palette keep their places.
    c.y += 3 * (ThumbHeight + 12);
}

std::string hexColour(const std::array<uint8_t, 768>& dac, int index) {
    const uint8_t* e = dac.data() + 3 * index;
    return format("#%02x%02x%02x", platform::dacComponentTo8Bit(e[0]), platform::dacComponentTo8Bit(e[1]),
                  platform::dacComponentTo8Bit(e[2]));
}

void drawProbe(Column& c, const FrameStudy& s, const PanelView& v, const uint32_t* colours) {
    const std::vector<uint8_t> values = probeStages(s, v.probeX, v.probeY);
    c.heading(format("PROBE   x %d  y %d", v.probeX, v.probeY));
    if (values.empty()) {
        c.line("outside the picture", Dim);
        return;
    }
    // The pixel as the stage shown has it.
    const int index = values[std::min(v.stage, values.size() - 1)];
    const uint8_t* e = s.dac.data() + 3 * index;
    // The text below is 32 characters long, so the swatch starts one blank after it and ends at
    // 296, inside the column. It is drawn first because line() moves y on.
    c.canvas.fill(c.x + 33 * 8, c.y, 32, 8, colours[index]);
    c.line(format("index %3d  dac %2d %2d %2d  %s", index, e[0], e[1], e[2], hexColour(s.dac, index).c_str()));
    std::vector<std::string> after;
    for (size_t i = 0; i < values.size(); ++i) after.push_back(format("%zu:%u", i + 1, values[i]));
    c.line("after each stage:", Dim);
    c.items(after, 16);
}

void drawPalette(Column& c, const FrameStudy& s, const PanelView& v, const uint32_t* colours) {
    c.heading(format("PALETTE   fade %d  half frame dimmed %d", fadeSteps(s.dac), s.halfFrameDimmed ? 20 : 0));
    const std::vector<uint8_t> probe = probeStages(s, v.probeX, v.probeY);
    // -1 equals no index, so no swatch is framed when the probe has no value.
    const int probed = probe.empty() ? -1 : probe[std::min(v.stage, probe.size() - 1)];
    // A swatch of 16 pixels and a gap of 1, so 16 of them take 272 pixels.
    constexpr int Pitch = 17;
    for (int i = 0; i < 256; ++i) {
        const int x = c.x + i % 16 * Pitch, y = c.y + i / 16 * Pitch;
        c.canvas.fill(x, y, Pitch - 1, Pitch - 1, colours[i]);
        // The white dot sits in a black square so that it shows on light and dark colours alike.
        if (s.written.test(size_t(i))) {
            c.canvas.fill(x + Pitch - 6, y + 1, 4, 4, 0);
            c.canvas.fill(x + Pitch - 5, y + 2, 2, 2, Marker);
        }
        // The frame runs wholly in the one-pixel gaps, so the swatches drawn after it do not paint
        // over it.
        if (i == probed) c.canvas.outline(x - 1, y - 1, Pitch + 1, Pitch + 1, Marker);
    }
    c.y += 16 * Pitch + 2;
    c.line(format("%zu written since the last frame", s.written.count()), Dim);
}

void drawRandom(Column& c, const FrameStudy& s) {
    c.heading(format("RANDOM   %zu numbers (value/range)", s.draws.size()));
    c.line(format("%llu before it; seed %u", static_cast<unsigned long long>(s.drawsBefore), s.seedAfter), Dim);
    std::vector<std::string> draws;
    // The pair is stored range first but shown value first, as the heading says.
    for (const auto& [range, value] : s.draws) draws.push_back(format("%u/%u", value, range));
    c.items(draws, 16);
}

void drawFilmLook(Column& c, const FrameStudy& s) {
    c.heading("FILM LOOK");
    if (s.scratches.empty()) {
        c.line("no scratches, no shake", Dim);
        return;
    }
    std::vector<std::string> scratches = {"scratches (column:colour)"};
    for (const ScratchStudy& sc : s.scratches) scratches.push_back(format("%u:%u", sc.column, sc.colour));
    // The label counts as an item, so the limit of 8 leaves room for seven scratches.
    c.items(scratches, 8);
    c.line(s.shake ? format("shaken by dx %d, dy %d", s.shake->first, s.shake->second) : "not shaken");
}

void drawEffect(Column& c, const FrameStudy& s) {
    c.heading("EFFECT");
    // The branches exclude each other: the first kind of data found in the study is shown. One ray
    // gives the start and colour for the whole group.
    if (!s.rays.empty()) {
        c.line(format("%zu rays from %d,%d in colour %u", s.rays.size(), s.rays[0].x1, s.rays[0].y1, s.rays[0].colour));
    } else if (!s.discs.empty()) {
        std::vector<std::string> discs = {"discs (x,y radius)"};
        for (const DiscStudy& d : s.discs) discs.push_back(format("%d,%d r%d", d.x, d.y, d.radius));
        // 11 is the label and ten discs.
        c.items(discs, 11);
    } else if (s.zoomFactor) {
        c.line(format("zoom factor %u: a source pixel is", *s.zoomFactor));
        // Factor 2 gives 64 / 2 = 32.0 and factor 64 gives 1.0; the lower bound of 1 keeps a
        // factor of 0 from dividing by zero.
        c.line(format("%.1f pixels wide", 64.0 / std::max<uint16_t>(*s.zoomFactor, 1)));
    } else if (s.flight) {
        c.line(format("camera at map row %u, column %u", s.flight->row, s.flight->column));
        c.line(format("height %u, heading 2 map rows a frame", s.flight->height));
    } else {
        c.line("none: the film look and the text", Dim);
    }
}

// The source pictures in boxes of their own shape.
void drawSources(Column& c, const FrameStudy& s, const uint32_t* colours) {
    c.heading("SOURCES");
    static uint32_t greys[256];
    // The product repeats the value in red, green and blue: 128 becomes 0x808080. Heights are
    // amounts and not palette indices, so they need this table.
    for (int i = 0; i < 256; ++i) greys[i] = uint32_t(i) * 0x010101;
    const int width = pictureBufferWidth(s.scene);
    const int rows = 65536 / width;
    // Keeps the buffer's proportions at a height of 50: 160 by 409 becomes 19 wide, 358 by 183
    // becomes 97.
    const int pictureBoxWidth = std::min(100, width * 50 / rows);
    struct Box {
        const char* name;
        const uint8_t* pixels;  // nullptr when the study holds none
        int sw, sh, w;
        const uint32_t* colours;
    } boxes[] = {
        {"half", s.halfFrame.data(), 160, 100, 80, colours},
        {"picture", s.pictureBuffer.empty() ? nullptr : s.pictureBuffer.data(), width, rows, pictureBoxWidth, colours},
        {"height", s.heightMap.empty() ? nullptr : s.heightMap.data(), 256, 256, 50, greys},
        {"shade", s.shadeMap.empty() ? nullptr : s.shadeMap.data(), 256, 256, 50, colours}};
    int x = c.x;
    for (const Box& b : boxes) {
        // A picture the study lacks leaves its box empty, but the name is drawn and x moves on, so
        // the others stay in place.
        if (b.pixels) c.canvas.picture(x, c.y, b.w, 50, b.pixels, b.sw, b.sh, b.colours);
        c.canvas.text(x, c.y + 52, b.name, Dim);
        // A name can be wider than its picture: "picture" takes 56 pixels over a box of 19.
        x += std::max<int>(b.w, int(std::string_view(b.name).size()) * 8) + 6;
    }
    c.y += 64;
}

void drawHowItWorks(Column& c, const FrameStudy& s) {
    c.heading("HOW IT WORKS");
    for (std::string_view paragraph : howItWorks(s.scene)) {
        for (const std::string& l : wrap(paragraph, Columns)) {
            // The text takes what height the sections above have left and stops, even within a
            // paragraph, at the last line that ends 4 pixels above the bottom. This is why the
            // section comes last.
            if (c.y + Line > PanelHeight - 4) return;
            c.line(l);
        }
        c.y += 4;
    }
}

}  // namespace

void drawInspectorPanel(const FrameStudy& study, const PanelView& view, uint32_t* pixels) {
    Canvas canvas(pixels);
    canvas.fill(0, 0, PanelWidth, PanelHeight, Background);
    if (study.stages.empty()) {
        canvas.text(Left, 8, "no frame studied yet", Dim);
        return;
    }
    // One palette, the study's, colours all the stages, so a thumbnail shows its indices in the
    // colours of that frame.
    const std::array<uint8_t, 768> rgb = platform::dacTo8Bit(study.dac.data());
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    canvas.fill(Right - 10, 0, 1, PanelHeight, 0x303040);

    Column left{canvas, Left, 8};
    drawHeader(left, study);
    drawStages(left, study, view, colours);
    drawProbe(left, study, view, colours);
    drawPalette(left, study, view, colours);

    // Starts again at the top and shares the canvas, so the height of the left column has no
    // effect on this one.
    Column right{canvas, Right, 8};
    drawRandom(right, study);
    drawFilmLook(right, study);
    drawEffect(right, study);
    drawSources(right, study, colours);
    drawHowItWorks(right, study);
}

}  // namespace zarno
