/*
 * Pairs scene names with explanatory paragraphs and with the width of the picture buffer. A
 * scene's row holds positions in the paragraph array rather than the words, so a paragraph that
 * many scenes share is kept once. Both public functions go through the same search by name and
 * choose their own answer when it finds nothing: an empty list, or the width 160. The data is
 * constant and the functions keep no state, so they can be called in any order.
 */
#include "driver/how_it_works.h"

#include <array>

namespace zarno {

namespace {

using namespace std::string_view_literals;

// The values are positions in Texts, from PackedPicture at 0 to Decay at 14, so both lists must
// keep the same order: nothing but the position ties a name to its paragraph. A new value needs
// its paragraph at the same place in the array, or the scenes that use the later ones show the
// wrong words. The enum is unscoped so that its values turn into the ints of a scene's row without
// a cast.
enum Text : int {
    PackedPicture,
    Starburst,
    Still,
    Scroll,
    Animation,
    Pan,
    Zoom,
    Discs,
    Flight,
    BlackText,
    ShakenCopy,
    WindowCopy,
    SoftCopy,
    SteadyCopy,
    Decay,
};

// clang-format off
constexpr std::array Texts = {
    // PackedPicture
    "The picture comes out of the pack run-length coded: a byte up to 192 is one pixel of that "
    "colour, a larger byte tells how many pixels of the colour in the next byte follow. It is "
    "decoded once, into the 160x100 half frame, and every frame of the scene shows it again."sv,
    // Starburst
    "Every frame the whole half frame is dimmed by 20 palette steps and 51 new rays are drawn "
    "from its centre to random points, two pixels tall, in a colour that rises by 4 each frame. "
    "The rays of earlier frames stay behind as fading trails. The name is then drawn into the "
    "half frame in black, so the rays seem to pass behind it."sv,
    // Still
    "A tall picture, 160 pixels wide, is decoded into the picture buffer; the rows under it are "
    "filled with random colours from 0 to 64, a band of dim noise. The screen is a 160x100 "
    "window into that buffer."sv,
    // Scroll
    "Nothing moves but a number: every frame the window's start in the picture buffer goes back "
    "by two rows of 160 bytes, so the tall picture scrolls down under the title, and the texts "
    "are drawn over it at a fixed place."sv,
    // Animation
    "The animation is delta coded. Its key frame is run-length coded whole; every later frame "
    "codes only what changed: colour 1 means keep the pixel that is there, so a frame that moves "
    "little costs a few bytes. Each frame carries its own hold in ticks and is shown again, with "
    "fresh scratches and shake, until the hold has passed."sv,
    // Pan
    "The wide picture, 358 pixels wide, lies whole in the picture buffer; the screen shows a "
    "160x100 window of it. The pan moves the window's corner along a fixed path of 50 points, "
    "each held for a few ticks: a camera move that is only an offset into memory."sv,
    // Zoom
    "A still is held in a copy of its own. Every frame each pixel of the half frame is fetched "
    "from the held picture by two counters that advance by the zoom factor over 64 per pixel and "
    "per row, so the factor is the size of a source pixel's step: 64 shows the picture as it is, "
    "2 enlarges it 32 times. The factor falls by 2 a frame, and the point 64, 64 of the picture "
    "stays where it is while the rest grows away from it."sv,
    // Discs
    "Ten discs orbit the centre. Each has a point in space that is turned twice by its own angle; "
    "the turned coordinates give the disc's place on screen, and how near it comes gives its "
    "radius. The discs are filled in colour 200 after the half frame is dimmed by 20, so each "
    "leaves a trail that is black after ten frames."sv,
    // Flight
    "The landscape is a height map and a shade map, 256x256 each, made at start-up: midpoint "
    "displacement with random steps, smoothed, and shaded by each point's slope, with edges that "
    "meet so the flight can go on for ever. Each frame draws 25 rows of the map from far to near: "
    "every sample is raised by its height, shrunk by its distance and projected to a screen row, "
    "and the column between it and the farther sample is filled with a ramp between their two "
    "shades. Then the camera moves two map rows on."sv,
    // BlackText
    "The half frame is black and only the text is drawn, every frame, over the frame buffer. "
    "What glows around the letters is the decay blur smearing them into their neighbours before "
    "each frame is shown."sv,
    // ShakenCopy
    "The film look: five light scratches are drawn down the frame at random columns, then the "
    "half frame is copied doubled, each pixel to one corner of a 2x2 square, the whole copy "
    "shaken by up to 6 pixels either way. The other three pixels of each square keep what the "
    "frames before left there."sv,
    // WindowCopy
    "The film look: five light scratches at random columns, then the window is copied doubled "
    "and shaken, one pixel of each 2x2 square written, the other three kept from the frames "
    "before."sv,
    // SoftCopy
    "The film look, softly: five scratches, then the half frame is blurred in place, each pixel "
    "the average of its four neighbours, and copied doubled without shaking. The blur adds up "
    "from frame to frame, so sharp rays and discs melt into glows."sv,
    // SteadyCopy
    "The half frame is copied doubled with neither scratches nor shake: one pixel of each 2x2 "
    "square, the rest left to the decay blur."sv,
    // Decay
    "Before the frame is shown, the decay blur runs over the whole frame buffer in one pass, in "
    "place: each pixel becomes the average of its four neighbours less 5. The pixels the copy "
    "skipped are filled in from the ones it wrote, and what is no longer drawn sinks a little "
    "further toward black every frame. That is the ghosting: each picture fades out through the "
    "next."sv,
};
// clang-format on

struct SceneTexts {
    // The key of the row, compared whole and with regard to case. The names in the table differ
    // from each other, so the order of the rows does not matter to the search.
    std::string_view scene;
    // Values of Text in the order they are read: the technique, the copy to the frame buffer, the
    // decay blur. A row must give all three: one left out would become 0, which is PackedPicture,
    // and that paragraph would be shown.
    std::array<int, 3> texts;
    // Rows that leave it out get 160. From "wide picture" on each row says 358, even where the
    // scene's technique does not use the picture buffer, because the width describes what the
    // buffer still holds and not what the scene draws. It must not be 0: the users of the width
    // divide 65536 by it to get the rows, 409 for 160 and 183 for 358.
    int pictureWidth = 160;
};

// clang-format off
constexpr SceneTexts Scenes[] = {
    {"first picture",        {PackedPicture, ShakenCopy, Decay}},
    {"first credit",         {Starburst, SoftCopy, Decay}},
    {"second credit",        {Starburst, SoftCopy, Decay}},
    {"still",                {Still, WindowCopy, Decay}},
    {"title",                {Scroll, WindowCopy, Decay}},
    {"first animation",      {Animation, ShakenCopy, Decay}},
    {"wide picture",         {Pan, WindowCopy, Decay}, 358},
    {"pan",                  {Pan, WindowCopy, Decay}, 358},
    {"pan at rest",          {Pan, WindowCopy, Decay}, 358},
    {"first zoom",           {Zoom, ShakenCopy, Decay}, 358},
    {"second animation",     {Animation, ShakenCopy, Decay}, 358},
    {"second zoom",          {Zoom, ShakenCopy, Decay}, 358},
    {"first verse",          {Discs, SoftCopy, Decay}, 358},
    {"first verse picture",  {PackedPicture, ShakenCopy, Decay}, 358},
    {"second verse",         {Discs, SoftCopy, Decay}, 358},
    {"second verse picture", {PackedPicture, ShakenCopy, Decay}, 358},
    {"third verse",          {Discs, SoftCopy, Decay}, 358},
    {"third verse picture",  {PackedPicture, ShakenCopy, Decay}, 358},
    {"fourth verse",         {Discs, SoftCopy, Decay}, 358},
    {"fourth verse picture", {PackedPicture, ShakenCopy, Decay}, 358},
    {"discs",                {Discs, SoftCopy, Decay}, 358},
    {"flight 1",             {Flight, SteadyCopy, Decay}, 358},
    {"flight 2",             {Flight, SteadyCopy, Decay}, 358},
    {"flight 3",             {Flight, SteadyCopy, Decay}, 358},
    {"flight 4",             {Flight, SteadyCopy, Decay}, 358},
    {"flight 5",             {Flight, SteadyCopy, Decay}, 358},
    {"flight 6",             {Flight, SteadyCopy, Decay}, 358},
    {"flight 7",             {Flight, SteadyCopy, Decay}, 358},
    {"closing statement",    {BlackText, SoftCopy, Decay}, 358},
    {"the end",              {BlackText, SoftCopy, Decay}, 358},
};
// clang-format on

const SceneTexts* find(std::string_view scene) {
    // The loop variable is a reference so that the address returned is that of the row in the
    // constant table, which outlives the call; the address of a copy would dangle.
    for (const SceneTexts& s : Scenes)
        if (s.scene == scene) return &s;
    // Null is the only sign of an unknown name, so a caller has to test it before it reads the
    // row.
    return nullptr;
}

}  // namespace

// Looks up the row and turns its three positions into views. "first zoom" holds 6, 10 and 14 and
// so gives the zoom, the shaken copy and the decay blur. The views point into string literals, so
// the caller may keep them after the vector is gone.
std::vector<std::string_view> howItWorks(std::string_view scene) {
    std::vector<std::string_view> out;
    // The row's order is kept, as the reader meets the paragraphs in it. The index is not checked
    // against the size of Texts: the rows may hold only values of Text.
    if (const SceneTexts* s = find(scene))
        for (int t : s->texts) out.push_back(Texts[static_cast<size_t>(t)]);
    return out;
}

// Answers for any name, known or not, so that a caller can divide by the result without a test of
// its own.
int pictureBufferWidth(std::string_view scene) {
    const SceneTexts* s = find(scene);
    return s ? s->pictureWidth : 160;
}

}  // namespace zarno
