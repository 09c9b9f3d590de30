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

// One sound being played. The mixer reads and advances position and keeps
// its own filter and gain state in the fields after `paused`; everything
// else is the owner's.
struct Voice {
  PcmView clip;
  double position = 0;  // in frames of the clip
  float volume = 1;
  bool loop = false;
  bool playing = false;
  bool paused = false;
  // Where the sound is heard: pan from -1 (left) to 1 (right), a gain for
  // its distance on top of its volume, and the corner of a low-pass in Hz
  // (0: none) that dulls a far sound.
  float pan = 0;
  float attenuation = 1;
  float cutoff = 0;

  // The mixer's: gain per output channel reached at the end of the last
  // block (ramped from there to the next block's, so that a moving pan or
  // volume never steps), and the low-pass memory per output channel.
  static constexpr int kMaxChannels = 8;
  bool mixed = false;
  float reached[kMaxChannels] = {};
  float lowpass[kMaxChannels] = {};
};

// Mixes voices into interleaved float frames at its own rate, resampling
// each clip linearly from its rate. A mono clip plays on every output
// channel; a clip with more channels than the output plays its first ones.
// A voice that reaches its end stops (playing becomes false) unless it
// loops; a paused voice keeps its position.
//
// Placement: on a stereo (or wider) output a voice's pan weighs channels 0
// and 1 by sqrt(1 - pan) and sqrt(1 + pan): the same power wherever it is,
// and a centred voice exactly as loud as its volume. A cutoff puts a
// one-pole low-pass on the voice. A change of volume or pan between two
// Mix calls is ramped over the second call's frames; the first block of a
// voice starts at its gains.
//
// The sum goes through a limiter on the mix bus. Its gain follows the level
// the sum would need to stay under kLimit, down with a time constant of
// kAttackSeconds, held for kHoldSeconds and back up with kReleaseSeconds, so
// it never steps from one sample to the next (at most MaxGainStep() per
// sample). There is no look-ahead, which would delay every sound: in the
// first moments of a sudden overload, before the gain has come down, what
// is still above kLimit goes through a soft knee that bends it into the
// room between kLimit and full scale (a few milliseconds of soft
// saturation instead of a crackle). Below the limit the sum is passed on
// untouched. A busy battle (dozens of shots and blasts at once) therefore
// gets quieter for a moment instead of clipping, and a non-finite sample
// (from a broken clip) is taken as silence rather than spreading.
class Mixer {
 public:
  static constexpr float kLimit = 0.9f;
  static constexpr float kAttackSeconds = 0.002f;
  static constexpr float kHoldSeconds = 0.01f;
  static constexpr float kReleaseSeconds = 0.2f;

  Mixer(int rate, int channels);
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }

  // Overwrites out (a whole number of frames) with the sum of the playing,
  // unpaused voices, each scaled by its volume and by the master volume,
  // through the limiter (whose gain carries over from call to call).
  void Mix(std::span<Voice> voices, std::span<float> out) const;
  // The limiter's gain after the last Mix (1: not limiting).
  float LimiterGain() const { return limiterGain_; }
  // The most the limiter's gain moves between two samples.
  float MaxGainStep() const { return attack_; }
  // The soft knee above kLimit: the identity up to kLimit, then bending
  // towards full scale, never past it; odd, monotonic, NaN-free.
  static float Knee(float x);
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
  void MixVoice(Voice& v, std::span<float> out, int frames) const;
  int rate_;
  int channels_;
  float master_ = 1;
  float attack_;
  float release_;
  int holdFrames_;
  // Limiter state is part of the sound already produced, not of the mixer's
  // settings, so Mix stays callable on a const mixer.
  mutable float limiterGain_ = 1;
  mutable double gainState_ = 1;
  mutable float heldTarget_ = 1;
  mutable int holdLeft_ = 0;
};

}  // namespace platform
