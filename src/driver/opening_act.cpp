// The first picture, the two credits over the starburst, the still and the scrolling title.
#include "core/buffers.h"
#include "core/random.h"
#include "core/study.h"
#include "display/film_look.h"
#include "display/text.h"
#include "driver/acts.h"
#include "driver/scene_loop.h"
#include "effects/starburst.h"
#include "store/codec.h"
#include "store/pack.h"

namespace zarno {

namespace {

void creditFrame(std::string_view name, int16_t nameX, std::string_view line, int16_t lineX) {
    fadeHalfFrame();
    // 51 rays from (80, 50), the middle of the half-size frame; x is drawn before y in its own
    // statement, which fixes the order of the shared generator's numbers.
    for (int ray = 0; ray < 51; ++ray) {
        const auto x = static_cast<int16_t>(random(160));
        const auto y = static_cast<int16_t>(random(100));
        drawStarLine(80, 50, x, y, StarburstBrightness);
    }
    passStage(Stage::RaysDrawn);
    drawHalfText(nameX, 35, 0, name);
    drawSoftFilmFrame();
    drawText(lineX, 170, 230, line);
}

void raiseBrightness() {
    // The steps of 4 stop at 252: from 100 after 38 calls, from 80 after 43, as 248 is still below
    // the limit and 252 is not.
    if (StarburstBrightness < 250) StarburstBrightness += 4;
}

void firstPicture() {
    beginScene("first picture");
    PackCursor = PackBase;
    PictureLength = 9257;
    static_assert(9257 == PackLayout[OpeningPicture].packed);
    decodePicture();
    timedScene(400, [] { drawFilmFrame(); });
}

void firstCredit() {
    beginScene("first credit");
    // Leaves PackBase at the scroll picture for the scenes that follow; firstAnimation in the
    // middle act adds its 24735 to this place.
    PackBase += 9257;
    static_assert(9257 == PackLayout[ScrollPicture].offset);
    PackCursor = PackBase;
    StarburstBrightness = 100;
    timedScene(
        1000, [] { creditFrame("kolvira", 12, "demo  film  produccion", 5); }, raiseBrightness);
}

void secondCredit() {
    beginScene("second credit");
    StarburstBrightness = 80;
    timedScene(
        1000, [] { creditFrame("sarnek", 17, "code  gfx  music", 50); }, raiseBrightness);
}

void still() {
    beginScene("still");
    decodeScrollPicture();
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 160; ++x) PictureBuffer[y * 160 + x] = static_cast<uint8_t>(random(65));
    // 48000 is 150 times 320, so title's 150 frames, each subtracting 320 before it draws, go from
    // 47680 to exactly 0. Changing one number means changing the others.
    WindowOffset = 48000;
    timedScene(500, [] {
        drawScrollFrame();
        drawText(10, 80, 200, "que la muerto feo");
    });
}

void title() {
    beginScene("title");
    countedLoop(150, [] {
        WindowOffset = static_cast<uint16_t>(WindowOffset - 320);
        drawScrollFrame();
        drawBigText(1, 35, 250, "zarno dos");
        drawText(10, 105, 255, "l o s  r u l o m e s");
        drawText(10, 135, 255, "d e  l a   z a r n o");
    });
}

}  // namespace

// The order is part of the data: scenes hand PackBase and WindowOffset on to later ones.
const std::array<ScenePlayer, 5> OpeningScenes = {firstPicture, firstCredit, secondCredit, still, title};

void runOpeningAct() {
    for (ScenePlayer play : OpeningScenes) play();
}

}  // namespace zarno
