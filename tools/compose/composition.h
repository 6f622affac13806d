// The soundtrack: a slow piece in D minor in three sections that follow the show's acts.
#pragma once
#include "compose/s3m_writer.h"

namespace zarno::compose {

// Channels of the piece, in the module's channel order.
enum Channel : uint8_t { PadLow, PadMid, PadHigh, Bass, Melody, Echo, Kick, Snare, Hat, Crackle, ChannelCount };

// Instruments, numbered from 1 as the patterns name them.
enum Instrument : uint8_t { PadSound = 1, BassSound, BellSound, KickSound, SnareSound, HatSound, CrackleSound };

inline constexpr int Speed = 6;
inline constexpr int Tempo = 96;  // 6 ticks of 2.5 / 96 s: a row lasts 0.15625 s

Module composeSoundtrack();

// Rows that the order list plays once through, following its pattern breaks.
int playedRows(const Module& module);

}  // namespace zarno::compose
