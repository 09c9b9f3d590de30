// The sound synthesiser is a pure function of its seeds: the same seed
// gives the same numbers and the same clip, to the bit, every time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dsp.h"
#include "sounds.h"

namespace {

std::vector<uint64_t> Draw(uint64_t seed, int n) {
  synth::Rng rng(seed);
  std::vector<uint64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(rng.Next());
  return out;
}

TEST(Synth, TheSameSeedGivesTheSameNumbersAndAnotherSeedOthers) {
  for (uint64_t seed : {1ull, 101ull, 204ull, 601ull, 0xFFFFFFFFFFFFFFFFull}) {
    EXPECT_EQ(Draw(seed, 1000), Draw(seed, 1000)) << seed;
    EXPECT_NE(Draw(seed, 8), Draw(seed + 1, 8)) << seed;
  }
  // Seed 0 would stick at 0 in xorshift; it is replaced, not left silent.
  const std::vector<uint64_t> zero = Draw(0, 4);
  EXPECT_NE(zero, std::vector<uint64_t>(4, 0));
  synth::Rng rng(7);
  for (int i = 0; i < 1000; ++i) {
    const double u = rng.Uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(Synth, EveryClipIsTheSameBytesWhenMadeAgain) {
  for (const char* name : {"Rifle", "Sniper", "FireExplosion2", "ExplosionBig", "TankMove"}) {
    const std::vector<uint8_t> first = synth::MakeWav(name);
    ASSERT_GT(first.size(), 44u) << name;
    EXPECT_EQ(first, synth::MakeWav(name)) << name;
  }
  EXPECT_TRUE(synth::MakeClip("NoSuchSound").empty());
}

TEST(Synth, ClipsWithTheSameRecipeButOtherSeedsDiffer) {
  // The two near blasts share a recipe and differ by seed and settings;
  // the rifle and sniper likewise.
  EXPECT_NE(synth::MakeClip("FireExplosion2"), synth::MakeClip("ExplosionSmall"));
  EXPECT_NE(synth::MakeClip("Rifle"), synth::MakeClip("Sniper"));
}

}  // namespace
