#pragma once

#include <cstdint>
#include <span>

namespace platform {

// PCM as a clip holds it: frames of interleaved channels, samples in [-1, 1].
struct PcmView {
  const float* samples = nullptr;
  int frames = 0;
  int channels = 1;
  int rate = 44100;
};

// One sound being played. The mixer reads and advances position; everything
// else is the owner's.
struct Voice {
  PcmView clip;
  double position = 0;  // in frames of the clip
  float volume = 1;
  bool loop = false;
  bool playing = false;
  bool paused = false;
};

// Mixes voices into interleaved float frames at its own rate, resampling
// each clip linearly from its rate. A mono clip plays on every output
// channel; a clip with more channels than the output plays its first ones.
// A voice that reaches its end stops (playing becomes false) unless it
// loops; a paused voice keeps its position.
//
// The sum goes through a limiter on the mix bus: when the voices together
// would pass kLimit the gain drops at once so that no frame does, then
// recovers towards 1 over about kReleaseSeconds. Below the limit the sum is
// passed on untouched. A busy battle (dozens of shots and blasts at once)
// therefore gets quieter for a moment instead of clipping, and a non-finite
// sample (from a broken clip) is taken as silence rather than spreading.
class Mixer {
 public:
  static constexpr float kLimit = 0.9f;
  static constexpr float kReleaseSeconds = 0.15f;

  Mixer(int rate, int channels);
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }

  // Overwrites out (a whole number of frames) with the sum of the playing,
  // unpaused voices, each scaled by its volume and by the master volume,
  // through the limiter (whose gain carries over from call to call).
  void Mix(std::span<Voice> voices, std::span<float> out) const;
  // The limiter's gain after the last Mix (1: not limiting).
  float LimiterGain() const { return limiterGain_; }
  // Moves the voices on by frames output frames without producing sound:
  // what the clock does when there is no device to hear it.
  void Advance(std::span<Voice> voices, int frames) const;

  void SetMasterVolume(float volume);
  float MasterVolume() const { return master_; }

  // Clamps to [-1, 1] and converts to signed 16-bit; never wraps around, and
  // a NaN becomes 0.
  static void ToS16(std::span<const float> in, std::span<std::int16_t> out);

 private:
  bool Valid(const Voice& v) const;
  void Limit(std::span<float> out) const;
  int rate_;
  int channels_;
  float master_ = 1;
  float release_;
  // Limiter state is part of the sound already produced, not of the mixer's
  // settings, so Mix stays callable on a const mixer.
  mutable float limiterGain_ = 1;
};

}  // namespace platform
