#include "platform/sdl/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Per-sample factor of an exponential approach with a time constant.
float Coefficient(double seconds, int rate) { return static_cast<float>(1 - std::exp(-1.0 / (seconds * rate))); }

}  // namespace

Mixer::Mixer(int rate, int channels)
    : rate_(std::max(rate, 1)),
      channels_(std::clamp(channels, 1, Voice::kMaxChannels)),
      attack_(Coefficient(kAttackSeconds, rate_)),
      release_(Coefficient(kReleaseSeconds, rate_)),
      holdFrames_(static_cast<int>(kHoldSeconds * static_cast<float>(rate_))) {}

void Mixer::SetMasterVolume(float volume) { master_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0; }

bool Mixer::Valid(const Voice& v) const {
  return v.playing && !v.paused && v.clip.samples && v.clip.frames > 0 && v.clip.channels > 0 && v.clip.rate > 0;
}

float Mixer::Knee(float x) {
  if (!(std::fabs(x) > kLimit)) return std::isnan(x) ? 0.0f : x;
  constexpr float room = 1 - kLimit;
  const float bent = kLimit + room * std::tanh((std::fabs(x) - kLimit) / room);
  return std::copysign(std::min(bent, 1.0f), x);
}

void Mixer::Mix(std::span<Voice> voices, std::span<float> out) const {
  std::fill(out.begin(), out.end(), 0.0f);
  const int frames = static_cast<int>(out.size()) / channels_;
  for (Voice& v : voices) {
    if (Valid(v)) MixVoice(v, out, frames);
  }
  Limit(out);
}

void Mixer::MixVoice(Voice& v, std::span<float> out, int frames) const {
  const PcmView& c = v.clip;
  const double step = static_cast<double>(c.rate) / rate_;
  const float distance = std::isfinite(v.attenuation) ? std::clamp(v.attenuation, 0.0f, 1.0f) : 0.0f;
  const float gain = (std::isfinite(v.volume) ? std::max(v.volume, 0.0f) : 0.0f) * distance * master_;
  // The gains this block ends on, per output channel.
  float target[Voice::kMaxChannels];
  const float pan = std::isfinite(v.pan) ? std::clamp(v.pan, -1.0f, 1.0f) : 0.0f;
  for (int ch = 0; ch < channels_; ++ch) {
    float weight = 1;
    if (channels_ >= 2 && ch < 2 && pan != 0) weight = std::sqrt(ch == 0 ? 1 - pan : 1 + pan);
    target[ch] = gain * weight;
  }
  if (!v.mixed) {
    std::copy(target, target + channels_, v.reached);
    std::fill(v.lowpass, v.lowpass + Voice::kMaxChannels, 0.0f);
    v.mixed = true;
  }
  float from[Voice::kMaxChannels];
  float slope[Voice::kMaxChannels];
  bool ramp = false;
  for (int ch = 0; ch < channels_; ++ch) {
    from[ch] = v.reached[ch];
    slope[ch] = frames > 0 ? (target[ch] - from[ch]) / static_cast<float>(frames) : 0.0f;
    ramp = ramp || slope[ch] != 0;
  }
  const bool filter = std::isfinite(v.cutoff) && v.cutoff > 0 && v.cutoff < 0.45f * static_cast<float>(rate_);
  const float a = filter ? static_cast<float>(1 - std::exp(-2 * 3.14159265358979 * v.cutoff / rate_)) : 1.0f;

  double pos = std::isfinite(v.position) ? std::clamp(v.position, 0.0, static_cast<double>(c.frames)) : 0.0;
  int f = 0;
  for (; f < frames; ++f) {
    if (pos >= c.frames) {
      if (!v.loop) {
        v.playing = false;
        break;
      }
      pos = std::fmod(pos, static_cast<double>(c.frames));
    }
    const int i0 = static_cast<int>(pos);
    int i1 = i0 + 1;
    if (i1 >= c.frames) i1 = v.loop ? 0 : i0;
    const float t = static_cast<float>(pos - i0);
    const float* sa = c.samples + static_cast<std::size_t>(i0) * c.channels;
    const float* sb = c.samples + static_cast<std::size_t>(i1) * c.channels;
    float* o = &out[static_cast<std::size_t>(f) * channels_];
    for (int ch = 0; ch < channels_; ++ch) {
      const int src = c.channels == 1 ? 0 : std::min(ch, c.channels - 1);
      float s = sa[src] + (sb[src] - sa[src]) * t;
      if (filter) s = v.lowpass[ch] += a * (s - v.lowpass[ch]);
      const float g = ramp ? from[ch] + slope[ch] * static_cast<float>(f + 1) : target[ch];
      o[ch] += s * g;
    }
    pos += step;
  }
  // A voice that stopped part-way reached the gain of its last frame, which
  // no longer matters; one that played on reached the target.
  std::copy(target, target + channels_, v.reached);
  if (filter) {
    // A broken sample would stay in the filter for good.
    for (int ch = 0; ch < channels_; ++ch) {
      if (!std::isfinite(v.lowpass[ch])) v.lowpass[ch] = 0;
    }
  }
  if (v.playing && !v.loop && pos >= c.frames) {
    v.playing = false;
    pos = c.frames;
  }
  v.position = pos;
}

void Mixer::Limit(std::span<float> out) const {
  const std::size_t frames = out.size() / static_cast<std::size_t>(channels_);
  // In double: a float's approach to 1 at the release rate would stall a
  // few rounding steps short of it.
  double gain = gainState_;
  for (std::size_t f = 0; f < frames; ++f) {
    float* o = &out[f * static_cast<std::size_t>(channels_)];
    float peak = 0;
    for (int ch = 0; ch < channels_; ++ch) {
      if (!std::isfinite(o[ch])) o[ch] = 0;
      peak = std::max(peak, std::fabs(o[ch]));
    }
    // The gain this frame would need, held for a moment so that the gain
    // does not flutter with the waveform of a loud low sound.
    const float need = peak > kLimit ? kLimit / peak : 1.0f;
    if (need <= heldTarget_) {
      heldTarget_ = need;
      holdLeft_ = holdFrames_;
    } else if (holdLeft_ > 0) {
      --holdLeft_;
    } else {
      heldTarget_ = need;
    }
    if (heldTarget_ < gain) {
      gain += (heldTarget_ - gain) * attack_;
    } else if (gain < 1) {
      gain += (heldTarget_ - gain) * release_;
      // The last ten-thousandth in one go rather than ever more slowly.
      if (gain > 0.9999 && heldTarget_ == 1) gain = 1;
    }
    if (gain < 1 || peak > kLimit) {
      const float g = static_cast<float>(gain);
      for (int ch = 0; ch < channels_; ++ch) o[ch] = Knee(o[ch] * g);
    }
  }
  gainState_ = gain;
  limiterGain_ = static_cast<float>(gain);
}

// A 44100 Hz clip on a 48000 Hz mixer moves 441 clip frames for 480 output frames.
void Mixer::Advance(std::span<Voice> voices, int frames) const {
  for (Voice& v : voices) {
    if (!Valid(v) || frames <= 0) continue;
    const double step = static_cast<double>(v.clip.rate) / rate_;
    double pos = (std::isfinite(v.position) ? std::max(v.position, 0.0) : 0.0) + step * frames;
    if (pos >= v.clip.frames) {
      if (v.loop) {
        pos = std::fmod(pos, static_cast<double>(v.clip.frames));
      } else {
        pos = v.clip.frames;
        v.playing = false;
      }
    }
    v.position = pos;
  }
}

void Mixer::ToS16(std::span<const float> in, std::span<std::int16_t> out) {
  const std::size_t n = std::min(in.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) {
    // NaN is tested first because clamp would let it through to lrint.
    const float s = std::isnan(in[i]) ? 0.0f : std::clamp(in[i], -1.0f, 1.0f);
    out[i] = static_cast<std::int16_t>(std::lrint(s * 32767.0f));
  }
}

}  // namespace platform
