// Mixing a busy battle's voices: 10 ms at the device's rate, through the
// limiter, as the audio device asks for it; still, and placed on the field
// and moving.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/sdl/mixer.h"

namespace {

void BM_MixBusyBlock(benchmark::State& state) {
  const int voicesCount = static_cast<int>(state.range(0));
  const platform::Mixer mixer(48000, 2);
  std::vector<float> clip(22050 * 2);
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<float>((i * 7919) % 2001) / 1000.0f - 1.0f;
  std::vector<platform::Voice> voices(static_cast<size_t>(voicesCount));
  for (auto& v : voices) {
    v.clip = {clip.data(), static_cast<int>(clip.size()), 1, 22050};
    v.volume = 0.3f;
    v.loop = true;
    v.playing = true;
  }
  std::vector<float> out(480 * 2);
  for (auto _ : state) {
    mixer.Mix(voices, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixBusyBlock)->Arg(8)->Arg(32)->Arg(64);

// The same voices placed on the field and moving: each block a new pan and
// distance (so every gain ramps) and a distance low-pass on each.
void BM_MixPlacedMovingBlock(benchmark::State& state) {
  const int voicesCount = static_cast<int>(state.range(0));
  const platform::Mixer mixer(48000, 2);
  std::vector<float> clip(22050 * 2);
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<float>((i * 7919) % 2001) / 1000.0f - 1.0f;
  std::vector<platform::Voice> voices(static_cast<size_t>(voicesCount));
  for (size_t k = 0; k < voices.size(); ++k) {
    auto& v = voices[k];
    v.clip = {clip.data(), static_cast<int>(clip.size()), 1, 22050};
    v.volume = 0.3f;
    v.loop = true;
    v.playing = true;
    v.cutoff = 2000.0f + 300.0f * static_cast<float>(k);
  }
  std::vector<float> out(480 * 2);
  int block = 0;
  for (auto _ : state) {
    ++block;
    for (size_t k = 0; k < voices.size(); ++k) {
      voices[k].pan = static_cast<float>((block + static_cast<int>(k) * 7) % 21 - 10) / 10.0f;
      voices[k].attenuation = 0.3f + 0.05f * static_cast<float>((block + static_cast<int>(k)) % 14);
    }
    mixer.Mix(voices, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixPlacedMovingBlock)->Arg(8)->Arg(32)->Arg(64);

}  // namespace
