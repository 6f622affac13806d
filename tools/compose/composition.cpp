// "Film Grain in D Minor": pads and bass under a sparse bell line, a worn-film crackle beneath,
// and drums that come in for the middle of the show and go again before its end.
//
// Sections (speed 6, tempo 96: a 64-row pattern lasts 10 s, a chord 16 rows, 2.5 s):
//   first act   orders 0-3    35 s  pads, then bass, then the bell; a half pattern to close
//   second act  orders 4-6    30 s  the drums enter; they leave in the last bar
//   third act   orders 7-13   65 s  the bell alone, the drums again, then everything thins out
//                                   and a last half pattern fades to silence, so the return to
//                                   order 0 starts from nothing
#include "compose/composition.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace zarno::compose {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Every sample plays its own pitch at middle C at this rate: 64 samples make one cycle of 261.6 Hz.
constexpr uint32_t SampleRate = 16744;

enum Semitone { C, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };

// ---- Samples. Everything is computed from fixed formulas and one fixed noise generator, so
// the module is the same on every build.

struct Noise {
    uint32_t state = 0x2545F491u;
    double next() {  // uniform in [-1, 1)
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

std::vector<uint8_t> toUnsigned8(const std::vector<double>& wave, double peak) {
    double highest = 1e-9;
    for (double v : wave) highest = std::max(highest, std::fabs(v));
    std::vector<uint8_t> out(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        const long v = std::lround(wave[i] / highest * peak * 127.0);
        out[i] = uint8_t(std::clamp(v, -127L, 127L) + 128);
    }
    return out;
}

// A short rise and a fade over the last samples, so a one-shot sample starts and ends at silence.
void shapeEnds(std::vector<double>& wave, size_t rise, size_t fall) {
    for (size_t i = 0; i < rise && i < wave.size(); ++i) wave[i] *= double(i) / double(rise);
    for (size_t i = 0; i < fall && i < wave.size(); ++i) wave[wave.size() - 1 - i] *= double(i) / double(fall);
}

// Three slightly detuned layers of a soft saw. Every partial makes a whole number of cycles in
// the loop, so the loop joins without a step.
Sample padSample() {
    constexpr size_t Length = 16384;
    constexpr int Cycles[] = {256, 257, 255};  // 256 cycles = one cycle per 64 samples
    std::vector<double> wave(Length, 0.0);
    for (int layer = 0; layer < 3; ++layer)
        for (int k = 1; k <= 6; ++k) {
            const double amplitude = (layer == 0 ? 1.0 : 0.7) / std::pow(double(k), 1.4);
            for (size_t i = 0; i < Length; ++i)
                wave[i] += amplitude * std::sin(2 * Pi * double(k * Cycles[layer]) * double(i) / double(Length));
        }
    Sample s{"Pad", toUnsigned8(wave, 0.9), true, 0, uint32_t(Length), 64, SampleRate};
    return s;
}

// A round bass two octaves under the other samples: 256 samples to a cycle, dying away.
Sample bassSample() {
    constexpr size_t Length = 42000;
    std::vector<double> wave(Length);
    for (size_t i = 0; i < Length; ++i) {
        const double t = double(i) / SampleRate;
        const double phase = 2 * Pi * double(i) / 256.0;
        wave[i] = std::exp(-t / 0.9) * (std::sin(phase) + 0.45 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase) +
                                        0.08 * std::sin(4 * phase));
    }
    shapeEnds(wave, 120, 3000);
    return Sample{"Bass", toUnsigned8(wave, 0.95), false, 0, 0, 64, SampleRate};
}

// A soft bell: a few partials, the higher ones dying sooner, one of them off the harmonic series.
Sample bellSample() {
    constexpr size_t Length = 48000;
    constexpr std::pair<double, double> Partials[] = {{1.0, 1.1}, {2.0, 0.5}, {3.0, 0.3}, {5.4, 0.15}};
    constexpr double Levels[] = {1.0, 0.5, 0.22, 0.12};
    std::vector<double> wave(Length, 0.0);
    for (size_t i = 0; i < Length; ++i) {
        const double t = double(i) / SampleRate;
        for (int p = 0; p < 4; ++p)
            wave[i] +=
                Levels[p] * std::exp(-t / Partials[p].second) * std::sin(2 * Pi * Partials[p].first * double(i) / 64.0);
    }
    shapeEnds(wave, 60, 4000);
    return Sample{"Bell", toUnsigned8(wave, 0.95), false, 0, 0, 64, SampleRate};
}

Sample kickSample() {
    constexpr size_t Length = 6000;
    std::vector<double> wave(Length);
    double phase = 0;
    for (size_t i = 0; i < Length; ++i) {
        const double t = double(i) / SampleRate;
        phase += 2 * Pi * (45.0 + 110.0 * std::exp(-t / 0.04)) / SampleRate;
        wave[i] = std::exp(-t / 0.16) * std::sin(phase);
    }
    shapeEnds(wave, 8, 800);
    return Sample{"Kick", toUnsigned8(wave, 0.95), false, 0, 0, 64, SampleRate};
}

Sample snareSample() {
    constexpr size_t Length = 4200;
    Noise noise;
    std::vector<double> wave(Length);
    double smooth = 0;
    for (size_t i = 0; i < Length; ++i) {
        const double t = double(i) / SampleRate;
        smooth += 0.5 * (noise.next() - smooth);
        wave[i] = std::exp(-t / 0.08) * smooth + 0.4 * std::exp(-t / 0.04) * std::sin(2 * Pi * 185.0 * t);
    }
    shapeEnds(wave, 8, 600);
    return Sample{"Snare", toUnsigned8(wave, 0.9), false, 0, 0, 64, SampleRate};
}

Sample hatSample() {
    constexpr size_t Length = 1400;
    Noise noise;
    noise.state = 0x9E3779B9u;
    std::vector<double> wave(Length);
    double previous = 0;
    for (size_t i = 0; i < Length; ++i) {
        const double t = double(i) / SampleRate;
        const double n = noise.next();
        wave[i] = std::exp(-t / 0.022) * (n - previous);  // the difference keeps only the hiss
        previous = n;
    }
    shapeEnds(wave, 4, 300);
    return Sample{"Hat", toUnsigned8(wave, 0.8), false, 0, 0, 64, SampleRate};
}

// The projector's hiss with a dust pop now and then; noise has no edge to hear at the loop.
Sample crackleSample() {
    constexpr size_t Length = 16384;
    Noise noise;
    noise.state = 0x1234567u;
    std::vector<double> wave(Length);
    double smooth = 0;
    for (size_t i = 0; i < Length; ++i) {
        smooth += 0.25 * (noise.next() - smooth);
        wave[i] = 0.12 * smooth;
    }
    for (size_t at = 700; at + 40 < Length; at += 900 + size_t((noise.next() + 1.0) * 1400.0)) {
        const double size = 0.5 + 0.4 * noise.next();
        for (size_t i = 0; i < 40; ++i) wave[at + i] += size * std::exp(-double(i) / 6.0) * (i % 2 ? -1.0 : 1.0);
    }
    return Sample{"Crackle", toUnsigned8(wave, 0.6), true, 0, uint32_t(Length), 64, SampleRate};
}

// ---- Harmony and lines.

struct Chord {
    uint8_t bass;  // on the bass sample, octave 4 sounds two octaves lower
    uint8_t pad[3];
};

const Chord Dm{note(4, D), {note(3, A), note(4, D), note(4, F)}};
const Chord Bb{note(3, As), {note(3, As), note(4, D), note(4, F)}};
const Chord Gm{note(3, G), {note(3, G), note(3, As), note(4, D)}};
const Chord Amaj{note(3, A), {note(3, A), note(4, Cs), note(4, E)}};
const Chord Cmaj{note(4, C), {note(3, G), note(4, C), note(4, E)}};

using Progression = std::array<Chord, 4>;
const Progression Lament{Dm, Bb, Gm, Amaj};
const Progression Descent{Dm, Cmaj, Bb, Amaj};
const Progression Turn{Gm, Dm, Bb, Amaj};

using Phrase = std::initializer_list<std::pair<int, uint8_t>>;
const Phrase Theme = {{0, note(4, A)},  {8, note(4, F)},  {12, note(4, E)},  {16, note(4, D)},
                      {24, note(4, F)}, {28, note(4, A)}, {32, note(4, As)}, {40, note(4, A)},
                      {44, note(4, G)}, {48, note(4, E)}, {56, note(4, Cs)}};
const Phrase Answer = {{0, note(5, D)},  {6, note(5, C)},  {8, note(4, A)},  {16, note(4, G)}, {20, note(4, E)},
                       {24, note(4, G)}, {32, note(4, F)}, {36, note(4, D)}, {40, note(4, F)}, {44, note(4, A)},
                       {48, note(4, G)}, {52, note(4, E)}, {60, note(5, Cs)}};
const Phrase Climb = {{0, note(5, D)},  {4, note(4, As)}, {8, note(4, G)},   {12, note(4, A)}, {16, note(4, A)},
                      {20, note(5, D)}, {24, note(5, F)}, {28, note(5, E)},  {32, note(5, D)}, {40, note(4, As)},
                      {44, note(4, A)}, {48, note(5, E)}, {52, note(5, Cs)}, {56, note(4, A)}};
const Phrase ThemeSparse = {{0, note(4, A)}, {16, note(4, D)}, {32, note(4, As)}, {48, note(4, E)}};
const Phrase Farewell = {{0, note(4, F)}, {8, note(4, E)}, {16, note(4, D)}};

constexpr uint8_t slideUp(int perTick) { return uint8_t(perTick << 4); }
constexpr uint8_t slideDown(int perTick) { return uint8_t(perTick); }

Cell& at(Pattern& p, int row, Channel ch) { return p.rows[size_t(row)][ch]; }

void strike(Pattern& p, int row, Channel ch, uint8_t n, Instrument instrument, uint8_t volume) {
    Cell& c = at(p, row, ch);
    c.note = n;
    c.instrument = instrument;
    c.volume = volume;
}

void slide(Pattern& p, int row, Channel ch, uint8_t info) {
    at(p, row, ch).command = command('D');
    at(p, row, ch).info = info;
}

// A chord that swells in over three rows to 40 and sinks by 20 over its last four.
void padChord(Pattern& p, int start, int length, const Chord& chord) {
    for (int v = 0; v < 3; ++v) {
        const Channel ch = Channel(PadLow + v);
        strike(p, start, ch, chord.pad[v], PadSound, 0);
        slide(p, start, ch, slideUp(3));
        slide(p, start + 1, ch, slideUp(3));
        slide(p, start + 2, ch, slideUp(2));
        for (int r = start + length - 4; r < start + length; ++r) slide(p, r, ch, slideDown(1));
    }
}

void pads(Pattern& p, const Progression& chords) {
    for (int i = 0; i < 4; ++i) padChord(p, 16 * i, 16, chords[size_t(i)]);
}

void bassLine(Pattern& p, const Progression& chords, bool walking) {
    for (int i = 0; i < 4; ++i) {
        strike(p, 16 * i, Bass, chords[size_t(i)].bass, BassSound, 46);
        if (walking) strike(p, 16 * i + 10, Bass, chords[size_t(i)].bass, BassSound, 30);
    }
}

// The bell, and its echo three rows later and further right, as far as the pattern plays.
void bell(Pattern& p, const Phrase& phrase, int octaves, uint8_t volume, int lastRow = Rows - 1) {
    for (const auto& [row, n] : phrase) {
        const uint8_t shifted = uint8_t(n + 0x10 * octaves);
        strike(p, row, Melody, shifted, BellSound, volume);
        if (row + 3 <= lastRow) strike(p, row + 3, Echo, shifted, BellSound, uint8_t(volume * 2 / 5));
    }
}

enum class Drums { Sparse, Full };

void drums(Pattern& p, Drums style, int fromRow, int toRow) {
    for (int bar = fromRow; bar < toRow; bar += 16) {
        strike(p, bar, Kick, note(4, C), KickSound, style == Drums::Full ? 48 : 36);
        strike(p, bar + 8, Snare, note(4, C), SnareSound, style == Drums::Full ? 34 : 24);
        for (int r : {4, 12}) strike(p, bar + r, Hat, note(4, C), HatSound, 12);
        if (style == Drums::Sparse) continue;
        strike(p, bar + 6, Kick, note(4, C), KickSound, 24);
        strike(p, bar + 10, Kick, note(4, C), KickSound, 34);
        for (int r : {2, 6, 10, 14}) strike(p, bar + r, Hat, note(4, C), HatSound, 18);
    }
}

// The pattern ends after row, and the order list goes on with its next entry.
void breakAfter(Pattern& p, int row) {
    at(p, row, Echo).command = command('C');
    at(p, row, Echo).info = 0;
}

Pattern section(const Progression& chords, bool bass, bool walking) {
    Pattern p;
    pads(p, chords);
    if (bass) bassLine(p, chords, walking);
    return p;
}

// Orders 0-3: 35 s.
void firstAct(std::vector<Pattern>& patterns) {
    Pattern opening = section(Lament, false, false);
    // The hiss comes up over four rows, here and again whenever the order list starts over.
    strike(opening, 0, Crackle, note(4, C), CrackleSound, 0);
    for (int r = 0; r < 4; ++r) slide(opening, r, Crackle, slideUp(1));
    patterns.push_back(opening);
    patterns.push_back(section(Lament, true, false));
    Pattern theme = section(Lament, true, false);
    bell(theme, Theme, 0, 40);
    patterns.push_back(theme);
    Pattern close;
    padChord(close, 0, 32, Dm);
    for (int r : {0, 16}) {
        strike(close, r, Bass, Dm.bass, BassSound, 40);
        strike(close, r, Kick, note(4, C), KickSound, 30);
    }
    bell(close, Farewell, 0, 36, 31);
    breakAfter(close, 31);
    patterns.push_back(close);
}

// Orders 4-6: 30 s.
void secondAct(std::vector<Pattern>& patterns) {
    Pattern enter = section(Descent, true, true);
    drums(enter, Drums::Sparse, 0, Rows);
    patterns.push_back(enter);
    Pattern answer = section(Descent, true, true);
    bell(answer, Answer, 0, 40);
    drums(answer, Drums::Full, 0, Rows);
    patterns.push_back(answer);
    Pattern leave = section(Descent, true, true);
    bell(leave, Answer, 0, 36);
    drums(leave, Drums::Full, 0, 48);
    patterns.push_back(leave);
}

// Orders 7-13: 65 s.
void thirdAct(std::vector<Pattern>& patterns) {
    Pattern alone = section(Turn, true, false);
    bell(alone, Climb, 0, 40);
    patterns.push_back(alone);
    Pattern climb = section(Turn, true, true);
    bell(climb, Climb, 0, 40);
    drums(climb, Drums::Full, 0, Rows);
    patterns.push_back(climb);
    Pattern high = section(Lament, true, true);
    bell(high, Theme, 1, 34);
    drums(high, Drums::Full, 0, Rows);
    patterns.push_back(high);
    Pattern again = section(Turn, true, true);
    bell(again, Climb, 0, 40);
    drums(again, Drums::Full, 0, Rows);
    patterns.push_back(again);
    Pattern thinning = section(Lament, true, false);
    bell(thinning, Theme, 0, 36);
    drums(thinning, Drums::Sparse, 0, 32);
    patterns.push_back(thinning);
    Pattern last = section(Lament, true, false);
    bell(last, ThemeSparse, 0, 32);
    patterns.push_back(last);

    // Nothing is left sounding when the order list starts again.
    Pattern fade;
    for (int v = 0; v < 3; ++v) {
        const Channel ch = Channel(PadLow + v);
        strike(fade, 0, ch, Dm.pad[v], PadSound, 0);
        slide(fade, 0, ch, slideUp(3));
        slide(fade, 1, ch, slideUp(3));
        slide(fade, 2, ch, slideUp(2));
        for (int r = 8; r <= 30; r += 2) slide(fade, r, ch, slideDown(1));
    }
    strike(fade, 0, Melody, note(4, D), BellSound, 30);
    for (int r : {8, 12, 16, 20}) slide(fade, r, Crackle, slideDown(1));
    breakAfter(fade, 31);
    patterns.push_back(fade);
}

}  // namespace

Module composeSoundtrack() {
    Module m;
    m.title = "Film Grain in D Minor";
    m.speed = Speed;
    m.tempo = Tempo;
    m.globalVolume = 64;
    m.masterVolume = 0x80 | 48;
    m.channelPan = {3, 8, 12, 7, 5, 10, 7, 8, 10, 7};
    m.samples = {padSample(), bassSample(), bellSample(), kickSample(), snareSample(), hatSample(), crackleSample()};
    firstAct(m.patterns);
    secondAct(m.patterns);
    thirdAct(m.patterns);
    for (size_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(uint8_t(i));
    return m;
}

int playedRows(const Module& module) {
    int rows = 0;
    for (uint8_t order : module.orders) {
        if (order >= module.patterns.size()) break;
        int row = 0;
        for (; row < Rows; ++row) {
            bool broke = false;
            for (const Cell& c : module.patterns[order].rows[size_t(row)]) broke |= c.command == command('C');
            if (broke) break;
        }
        rows += std::min(row + 1, Rows);
    }
    return rows;
}

}  // namespace zarno::compose
