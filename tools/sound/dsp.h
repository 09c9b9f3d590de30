#pragma once
// Deterministic signal building blocks for the sound generator.
//
// The generated WAV files are committed and checked to be reproduced byte for
// byte, so nothing here calls the C library's transcendental functions, whose
// last bits may differ between library versions: sine and exponential are
// polynomials over exactly reduced arguments, and only +, -, *, /, floor and
// sqrt (all exactly rounded by IEEE 754) are used. The build disables
// floating-point contraction, so no compiler fuses them differently.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr int kRate = 22050;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

double Sin(double x);
double Cos(double x);
double Exp(double x);
double Tanh(double x);
double Log(double x);  // x > 0
double Pow(double x, double y);  // x > 0
// Decay factor per sample for a time constant of seconds.
double DecayPerSample(double seconds);

// xorshift64*: the same numbers on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t Next();
  double Uniform();                         // [0, 1)
  double Bipolar() { return Uniform() * 2 - 1; }  // [-1, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint64_t state_;
};

// y += a (x - y): a first-order low-pass at cutoff Hz.
class OnePole {
 public:
  explicit OnePole(double cutoff = 1000);
  void SetCutoff(double cutoff);
  double Low(double x) { return y_ += a_ * (x - y_); }
  double High(double x) { return x - Low(x); }

 private:
  double a_ = 0;
  double y_ = 0;
};

// Second-order sections (the usual cookbook forms), direct form I.
class Biquad {
 public:
  void LowPass(double cutoff, double q);
  void BandPass(double centre, double q);  // 0 dB at the centre
  void HighPass(double cutoff, double q);
  double Process(double x);

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A small Schroeder reverberator: four damped combs, two all-passes.
class Reverb {
 public:
  Reverb(double size, double feedback, double damping);
  double Process(double x);

 private:
  struct Line {
    std::vector<double> data;
    std::size_t pos = 0;
    double store = 0;
  };
  Line combs_[4];
  Line passes_[2];
  double feedback_;
  double damping_;
};

// Buffer helpers. Offsets are in samples.
Buffer Silence(double seconds);
std::size_t Samples(double seconds);
void AddAt(Buffer& dst, const Buffer& src, long offset, double gain);
// Adds src into dst as a loop: what runs past the end continues at the start.
void AddWrapped(Buffer& dst, const Buffer& src, long offset, double gain);
void Scale(Buffer& b, double gain);
double Peak(const Buffer& b);
void Normalise(Buffer& b, double peak);
// Raised-cosine fades at the ends of a one-shot clip.
void FadeEdges(Buffer& b, double inSeconds, double outSeconds);
void LowPass(Buffer& b, double cutoff);
void HighPass(Buffer& b, double cutoff);
// Delayed, darkened copies of the sound (the echo of a shot off the land).
void Echoes(Buffer& b, const std::vector<double>& delays, const std::vector<double>& gains, double cutoff);
void AddReverb(Buffer& b, double wet, double size, double feedback, double damping);
// Soft saturation: tanh(drive x) / tanh(drive).
void Saturate(Buffer& b, double drive);

// 16-bit mono PCM, rounded to nearest (ties to even) and saturated.
std::vector<int16_t> ToPcm16(const Buffer& b);
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& pcm, int rate);

}  // namespace synth
