/*
 * Supplies the maths, filters, delay lines and buffer operations that sounds are built from,
 * ending in the bytes of a WAV file. The scalar functions feed the filter designs and envelopes.
 * Filters and the reverb carry history from one sample to the next, so a signal must be fed in
 * order and each independent signal needs its own object. Functions that change a buffer work in
 * place and leave its length alone, so callers reserve room for tails. Finished audio goes through
 * ToPcm16 and then WavBytes.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

double Sin(double x) {
  // Reduce to [-pi, pi], then to [-pi/2, pi/2] by sin(pi - r) = sin(r).
  const double turns = std::floor(x / (2 * kPi) + 0.5);
  double r = x - turns * (2 * kPi);
  if (r > kPi / 2) r = kPi - r;
  if (r < -kPi / 2) r = -kPi - r;
  const double r2 = r * r;
  // Taylor series to r^15: below 1e-9 on the reduced range.
  double sum = 1.0 / 1307674368000.0;
  sum = sum * -r2 + 1.0 / 6227020800.0;
  sum = sum * -r2 + 1.0 / 39916800.0;
  sum = sum * -r2 + 1.0 / 362880.0;
  sum = sum * -r2 + 1.0 / 5040.0;
  sum = sum * -r2 + 1.0 / 120.0;
  sum = sum * -r2 + 1.0 / 6.0;
  sum = sum * -r2 + 1.0;
  // The signs alternate: 1 - r^2/6 + r^4/120 - ...
  return r * sum;
}

double Cos(double x) { return Sin(x + kPi / 2); }

// Splits x into k ln 2 + r with |r| at most about 0.35, where the series converges fast, then
// scales by 2^k. For x = 1, k = 1 and r = 0.307, so sum is 1.359 and doubling it gives 2.718.
double Exp(double x) {
  if (x < -700) return 0;
  if (x > 700) x = 700;
  constexpr double kLn2 = 0.693147180559945309417;
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;
  double sum = 1;
  // Nested Taylor series, innermost term first.
  for (int n = 14; n >= 1; --n) sum = 1 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(k));
}

double Tanh(double x) {
  // Beyond 20 the true value differs from 1 by less than a double can show.
  if (x > 20) return 1;
  if (x < -20) return -1;
  const double e = Exp(2 * x);
  return (e - 1) / (e + 1);
}

double Log(double x) {
  // Written as a negation so that NaN also lands here. Exp(-745) is 0, so Pow(0, 1) comes out as
  // 0.
  if (!(x > 0)) return -745;
  int e = 0;
  double m = std::frexp(x, &e);  // x = m 2^e, m in [0.5, 1)
  // Keeps m within a factor of sqrt(2) of 1, which keeps z small. For x = 8, frexp gives 0.5 and
  // 4; this makes it 1 and 3, so z = 0 and the result is 3 ln 2.
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  // log m = 2 atanh(z), z = (m - 1) / (m + 1), |z| < 0.172.
  const double z = (m - 1) / (m + 1);
  const double z2 = z * z;
  double sum = 0;
  for (int k = 12; k >= 0; --k) sum = sum * z2 + 1.0 / (2 * k + 1);
  return 2 * z * sum + e * 0.693147180559945309417;
}

double Pow(double x, double y) { return Exp(y * Log(x)); }

// Multiplying by this once per sample brings an envelope to 1/e after the given time: 0.004 s is
// 88.2 samples, a factor of about 0.9887. A time of zero or less gives 0, which silences the
// envelope after its first sample.
double DecayPerSample(double seconds) { return seconds > 0 ? Exp(-1.0 / (seconds * kRate)) : 0; }

// The shifts can't turn a nonzero state into zero, and the constructor never starts from zero,
// where the sequence would stick. The multiplication shapes the output only and isn't stored.
uint64_t Rng::Next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1Dull;
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
// never rounds up to 1.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

OnePole::OnePole(double cutoff) { SetCutoff(cutoff); }

// Leaves y_ alone, so the cutoff can change in mid-signal.
void OnePole::SetCutoff(double cutoff) { a_ = 1 - Exp(-2 * kPi * cutoff / kRate); }

namespace {
struct Coeffs {
  double cosw;
  double alpha;
};
Coeffs Prepare(double freq, double q) {
  // The clamp to 10..9922.5 Hz keeps w strictly between 0 and pi, so alpha stays positive for a
  // positive q and the filters stay stable.
  const double w = 2 * kPi * std::clamp(freq, 10.0, kRate * 0.45) / kRate;
  return {Cos(w), Sin(w) / (2 * q)};
}
}  // namespace

// Dividing by a0 here spares Process a division. Like the other two designs it leaves the sample
// history alone, so a running filter can be retuned without a restart.
void Biquad::LowPass(double cutoff, double q) {
  const Coeffs c = Prepare(cutoff, q);
  const double a0 = 1 + c.alpha;
  b0_ = (1 - c.cosw) / 2 / a0;
  b1_ = (1 - c.cosw) / a0;
  b2_ = b0_;
  a1_ = -2 * c.cosw / a0;
  a2_ = (1 - c.alpha) / a0;
}

void Biquad::BandPass(double centre, double q) {
  const Coeffs c = Prepare(centre, q);
  const double a0 = 1 + c.alpha;
  b0_ = c.alpha / a0;
  b1_ = 0;
  b2_ = -c.alpha / a0;
  a1_ = -2 * c.cosw / a0;
  a2_ = (1 - c.alpha) / a0;
}

void Biquad::HighPass(double cutoff, double q) {
  const Coeffs c = Prepare(cutoff, q);
  const double a0 = 1 + c.alpha;
  b0_ = (1 + c.cosw) / 2 / a0;
  b1_ = -(1 + c.cosw) / a0;
  b2_ = b0_;
  a1_ = -2 * c.cosw / a0;
  a2_ = (1 - c.alpha) / a0;
}

double Biquad::Process(double x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older value moves first; the other order would overwrite it.
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

Reverb::Reverb(double size, double feedback, double damping) : feedback_(feedback), damping_(damping) {
  const int combLengths[4] = {1116, 1188, 1277, 1356};
  const int passLengths[2] = {556, 441};
  // A size of 2 gives the listed lengths; 1.2 turns 1116 into 669. At least one sample is kept
  // because Process takes the position modulo the length.
  for (int i = 0; i < 4; ++i) combs_[i].data.assign(static_cast<size_t>(std::max(1.0, combLengths[i] * size * 0.5)), 0);
  for (int i = 0; i < 2; ++i) passes_[i].data.assign(static_cast<size_t>(std::max(1.0, passLengths[i] * size * 0.5)), 0);
}

// The result is the reverberation alone, silent until the shortest comb has gone round once;
// AddReverb mixes it with the dry signal. Feedback must stay below 1 for the sound to die away.
double Reverb::Process(double x) {
  double out = 0;
  for (Line& c : combs_) {
    const double y = c.data[c.pos];
    // A low-pass inside the loop: each trip round loses more treble, the more so the higher the
    // damping.
    c.store = y * (1 - damping_) + c.store * damping_;
    c.data[c.pos] = x + c.store * feedback_;
    c.pos = (c.pos + 1) % c.data.size();
    out += y;
  }
  out *= 0.25;
  for (Line& p : passes_) {
    const double y = p.data[p.pos];
    p.data[p.pos] = out + y * 0.5;
    p.pos = (p.pos + 1) % p.data.size();
    out = y - out;
  }
  return out;
}

size_t Samples(double seconds) { return static_cast<size_t>(std::max(0.0, std::floor(seconds * kRate + 0.5))); }

Buffer Silence(double seconds) { return Buffer(Samples(seconds), 0.0); }

void AddAt(Buffer& dst, const Buffer& src, long offset, double gain) {
  for (size_t i = 0; i < src.size(); ++i) {
    const long j = offset + static_cast<long>(i);
    if (j >= 0 && j < static_cast<long>(dst.size())) dst[static_cast<size_t>(j)] += src[i] * gain;
  }
}

void AddWrapped(Buffer& dst, const Buffer& src, long offset, double gain) {
  const long n = static_cast<long>(dst.size());
  if (n == 0) return;
  for (size_t i = 0; i < src.size(); ++i) {
    long j = (offset + static_cast<long>(i)) % n;
    // The remainder of a negative position is negative in C++, so it is moved up by one length.
    // With n = 10 and offset 8, the third source sample lands on index 0.
    if (j < 0) j += n;
    dst[static_cast<size_t>(j)] += src[i] * gain;
  }
}

void Scale(Buffer& b, double gain) {
  for (double& s : b) s *= gain;
}

double Peak(const Buffer& b) {
  double p = 0;
  for (double s : b) p = std::max(p, std::fabs(s));
  return p;
}

void Normalise(Buffer& b, double peak) {
  const double p = Peak(b);
  // A silent buffer stays as it is instead of being divided by zero.
  if (p > 0) Scale(b, peak / p);
}

void FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
  const size_t in = std::min(Samples(inSeconds), b.size());
  const size_t out = std::min(Samples(outSeconds), b.size());
  // The weight is 0 at the outermost sample and 0.5 halfway. A zero-length fade never enters the
  // loop, so it never divides by zero.
  for (size_t i = 0; i < in; ++i) b[i] *= 0.5 - 0.5 * Cos(kPi * static_cast<double>(i) / static_cast<double>(in));
  for (size_t i = 0; i < out; ++i) {
    b[b.size() - 1 - i] *= 0.5 - 0.5 * Cos(kPi * static_cast<double>(i) / static_cast<double>(out));
  }
}

void LowPass(Buffer& b, double cutoff) {
  Biquad f;
  // A q of 0.707 gives the flattest pass band without a resonant bump.
  f.LowPass(cutoff, 0.707);
  for (double& s : b) s = f.Process(s);
}

void HighPass(Buffer& b, double cutoff) {
  Biquad f;
  f.HighPass(cutoff, 0.707);
  for (double& s : b) s = f.Process(s);
}

void Echoes(Buffer& b, const std::vector<double>& delays, const std::vector<double>& gains, double cutoff) {
  // Taken before any echo is added, so echoes don't echo themselves. AddAt drops whatever runs
  // past the end.
  Buffer dark = b;
  LowPass(dark, cutoff);
  for (size_t i = 0; i < delays.size() && i < gains.size(); ++i) {
    AddAt(b, dark, static_cast<long>(Samples(delays[i])), gains[i]);
  }
}

void AddReverb(Buffer& b, double wet, double size, double feedback, double damping) {
  Reverb r(size, feedback, damping);
  for (double& s : b) s += wet * r.Process(s);
}

// Full scale stays full scale, since the curve is divided by its value at 1. The drive must not be
// 0.
void Saturate(Buffer& b, double drive) {
  const double norm = Tanh(drive);
  for (double& s : b) s = Tanh(drive * s) / norm;
}

std::vector<int16_t> ToPcm16(const Buffer& b) {
  std::vector<int16_t> out(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    // The result lies in -32767..32767; -32768 is never produced.
    const double v = std::nearbyint(std::clamp(b[i], -1.0, 1.0) * 32767.0);
    out[i] = static_cast<int16_t>(v);
  }
  return out;
}

namespace {
// Writes the low byte first, as WAV requires: the value 1 in two bytes becomes 01 00.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
void Tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& pcm, int rate) {
  const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data);
  Tag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8.
  Put(out, 36 + data, 4);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, static_cast<uint32_t>(rate), 4);
  Put(out, static_cast<uint32_t>(rate) * 2, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  Tag(out, "data");
  Put(out, data, 4);
  // The unsigned cast keeps the two's-complement bits, so -2 is written as FE FF.
  for (int16_t s : pcm) Put(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace synth
