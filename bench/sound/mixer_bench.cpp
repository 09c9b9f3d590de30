// Mixing a busy battle's voices: 10 ms at the device's rate, through the
// limiter, as the audio device asks for it.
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

}  // namespace
