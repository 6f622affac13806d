// The four verses over the discs, the discs alone, the flight with the greetings, the
// closing statement and the end.
#include <cstring>

#include "core/buffers.h"
#include "display/film_look.h"
#include "display/text.h"
#include "driver/acts.h"
#include "driver/scene_loop.h"
#include "effects/discs.h"
#include "effects/landscape.h"
#include "effects/starburst.h"
#include "store/codec.h"
#include "store/pack.h"

namespace zarno {

using namespace std::string_view_literals;

// Lower case matters: glyphs exist for codes 96 to 127 only, and any other character except the
// blank moves the text on without drawing.
const std::string_view VerseTexts[4] = {"guide us not e light", "blind us like e sun", "only in darkness",
                                        "will we see e truth"};

// Each greeting ends with one character of code 0, counted in its length.
const std::string_view GreetingTexts[7] = {"b e s k\0"sv,        "t e b r i s k\0"sv, "v o s t\0"sv,  "p a r i d\0"sv,
                                           "f e n u  q a z\0"sv, "o s t r e l a\0"sv, "g o r v e\0"sv};

namespace {

const char* const VerseScenes[4] = {"first verse", "second verse", "third verse", "fourth verse"};
const char* const VersePictureScenes[4] = {"first verse picture", "second verse picture", "third verse picture",
                                           "fourth verse picture"};
const char* const GreetingScenes[7] = {"flight 1", "flight 2", "flight 3", "flight 4",
                                       "flight 5", "flight 6", "flight 7"};

// HalfFrame is not cleared between frames: drawSoftFilmFrame blurs it in place, so each frame
// starts from the last one's blurred picture.
void discFrame() {
    fadeHalfFrame();
    drawDiscs();
    drawSoftFilmFrame();
}

// K is a template parameter so that each verse is a plain function without arguments, as
// ScenePlayer requires, and the lambda needs no capture.
template <int K>
void verse() {
    beginScene(VerseScenes[K]);
    timedScene(400, [] {
        discFrame();
        // Drawn after the copy and into FrameBuffer, so the text lies on top and never enters the
        // picture that the soft blur feeds on.
        drawText(5, 170, 230, VerseTexts[K]);
    });
}

template <int K>
void versePicture() {
    beginScene(VersePictureScenes[K]);
    PictureLength = VerseLengths[K];
    decodePicture();
    timedScene(200, [] { drawFilmFrame(); });
    // The next versePicture decodes without setting PackCursor itself, so it relies on this step
    // and on the scenes running in order.
    PackCursor += PictureLength;
}

void discs() {
    beginScene("discs");
    timedScene(400, discFrame);
}

// The flight sets out from the terrain's first row.
template <int G>
void flight() {
    if constexpr (G == 0) TravelRow = 0;
    beginScene(GreetingScenes[G]);
    timedScene(350, [] {
        drawLandscape();
        copyHalfFrame();
        drawText(5, 70, 230, GreetingTexts[G]);
    });
}

void closingStatement() {
    beginScene("closing statement");
    // Nothing in this scene draws into HalfFrame, so without the clearing the last landscape would
    // stay behind the text. theEnd does not clear it either and relies on this.
    std::memset(HalfFrame, 0, sizeof HalfFrame);
    timedScene(500, [] {
        drawSoftFilmFrame();
        drawText(30, 30, 230, "we all still  loot");
        drawText(30, 60, 230, "rape  and  kill in ");
        drawText(30, 90, 230, "the sicked name of");
        // drawBigText doubles x: 50 starts the word at column 100, and each letter takes 16
        // columns.
        drawBigText(50, 120, 250, "justice");
    });
}

void theEnd() {
    beginScene("the end");
    timedScene(800, [] {
        drawSoftFilmFrame();
        drawText(75, 170, 230, "e l  f i n a l");
    });
}

}  // namespace

// The order carries state: flight<0> alone resets TravelRow, and the later flights go on from
// where it stands.
const std::array<ScenePlayer, 18> ClosingScenes = {
    verse<0>,  versePicture<0>, verse<1>,  versePicture<1>, verse<2>,         versePicture<2>,
    verse<3>,  versePicture<3>, discs,     flight<0>,       flight<1>,        flight<2>,
    flight<3>, flight<4>,       flight<5>, flight<6>,       closingStatement, theEnd};

void runClosingAct() {
    for (ScenePlayer play : ClosingScenes) play();
}

}  // namespace zarno
