#pragma once
// The game's sound clips, synthesised: gunfire by weapon, the tank gun, the
// rocket, the mortar's launch and falling whistle, explosions in four sizes,
// engine loops, the war ambience and the menu music.
//
// Every clip is a pure function of its name (fixed seeds, nothing read from
// the clock or the machine), so regenerating gives the same bytes. Each
// random draw has a statement of its own: compilers order the arguments of
// one call differently, and two draws in one call would swap places.

#include <cstdint>
#include <string>
#include <vector>

#include "dsp.h"

namespace synth {

struct ClipSpec {
  const char* name;
  bool loop;  // seamless: its last sample leads into its first
};

// Every clip the game loads from "Sounds/", in a fixed order.
const std::vector<ClipSpec>& AllClips();
// The samples of the named clip (empty for an unknown name).
Buffer MakeClip(const std::string& name);
// The WAV file's bytes for the named clip (mono, kRate, 16-bit).
std::vector<uint8_t> MakeWav(const std::string& name);

}  // namespace synth
