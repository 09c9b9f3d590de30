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
class Mixer {
 public:
  Mixer(int rate, int channels);
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }

  // Overwrites out (a whole number of frames) with the sum of the playing,
  // unpaused voices, each scaled by its volume and by the master volume.
  void Mix(std::span<Voice> voices, std::span<float> out) const;
  // Moves the voices on by frames output frames without producing sound:
  // what the clock does when there is no device to hear it.
  void Advance(std::span<Voice> voices, int frames) const;

  void SetMasterVolume(float volume);
  float MasterVolume() const { return master_; }

  // Clamps to [-1, 1] and converts to signed 16-bit.
  static void ToS16(std::span<const float> in, std::span<std::int16_t> out);

 private:
  bool Valid(const Voice& v) const;
  int rate_;
  int channels_;
  float master_ = 1;
};

}  // namespace platform
