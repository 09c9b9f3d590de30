/*
 * Resamples voices into one float bus, limits the bus, and converts to 16-bit as a separate step.
 * Mix and Advance move a cursor by the same step, clip rate over output rate per output frame, so
 * a voice wraps or ends alike whether heard or not. Both write position and playing back into the
 * caller's voices. The limiter gain carries over between calls, so blocks must be mixed in the
 * order they are heard.
 */
#include "platform/sdl/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

// release_ is the share of the gap to full gain recovered per frame. At 48000 Hz, 0.15 s is 7200
// frames, giving about 0.00014, and after that time some 37% of the gap is left. It reads rate_,
// which must stay declared before it.
Mixer::Mixer(int rate, int channels)
    : rate_(std::max(rate, 1)),
      channels_(std::clamp(channels, 1, 8)),
      release_(static_cast<float>(1 - std::exp(-1.0 / (kReleaseSeconds * rate_)))) {}

void Mixer::SetMasterVolume(float volume) { master_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0; }

bool Mixer::Valid(const Voice& v) const {
  return v.playing && !v.paused && v.clip.samples && v.clip.frames > 0 && v.clip.channels > 0 && v.clip.rate > 0;
}

void Mixer::Mix(std::span<Voice> voices, std::span<float> out) const {
  std::fill(out.begin(), out.end(), 0.0f);
  const int frames = static_cast<int>(out.size()) / channels_;
  for (Voice& v : voices) {
    if (!Valid(v)) continue;
    const PcmView& c = v.clip;
    const double step = static_cast<double>(c.rate) / rate_;
    const float gain = (std::isfinite(v.volume) ? std::max(v.volume, 0.0f) : 0.0f) * master_;
    double pos = std::isfinite(v.position) ? std::clamp(v.position, 0.0, static_cast<double>(c.frames)) : 0.0;
    for (int f = 0; f < frames; ++f) {
      if (pos >= c.frames) {
        if (!v.loop) {
          v.playing = false;
          break;
        }
        // The remainder keeps the fractional position, so a loop stays in tune: 100.5 in a clip of
        // 100 frames becomes 0.5.
        pos = std::fmod(pos, static_cast<double>(c.frames));
      }
      const int i0 = static_cast<int>(pos);
      int i1 = i0 + 1;
      // The last frame blends into the first when looping; otherwise it blends with itself, which
      // avoids reading past the clip.
      if (i1 >= c.frames) i1 = v.loop ? 0 : i0;
      const float t = static_cast<float>(pos - i0);
      const float* a = c.samples + static_cast<std::size_t>(i0) * c.channels;
      const float* b = c.samples + static_cast<std::size_t>(i1) * c.channels;
      float* o = &out[static_cast<std::size_t>(f) * channels_];
      for (int ch = 0; ch < channels_; ++ch) {
        const int src = c.channels == 1 ? 0 : std::min(ch, c.channels - 1);
        const float s = a[src] + (b[src] - a[src]) * t;
        o[ch] += s * gain;
      }
      pos += step;
    }
    // A clip that ends exactly with the block is stopped now, not at the next call.
    if (v.playing && !v.loop && pos >= c.frames) {
      v.playing = false;
      pos = c.frames;
    }
    v.position = pos;
  }
  Limit(out);
}

void Mixer::Limit(std::span<float> out) const {
  const std::size_t frames = out.size() / static_cast<std::size_t>(channels_);
  float gain = limiterGain_;
  for (std::size_t f = 0; f < frames; ++f) {
    float* o = &out[f * static_cast<std::size_t>(channels_)];
    float peak = 0;
    for (int ch = 0; ch < channels_; ++ch) {
      if (!std::isfinite(o[ch])) o[ch] = 0;
      peak = std::max(peak, std::fabs(o[ch]));
    }
    if (gain < 1) {
      gain += (1 - gain) * release_;
      // The approach to 1 would otherwise stall a rounding step short of it.
      if (gain > 0.9999f) gain = 1;
    }
    // Checked after the recovery step, so a frame that has just gained level still fits: a peak of
    // 1.8 forces the gain to 0.5.
    if (peak * gain > kLimit) gain = kLimit / peak;
    if (gain < 1) {
      for (int ch = 0; ch < channels_; ++ch) o[ch] = std::clamp(o[ch] * gain, -kLimit, kLimit);
    }
  }
  limiterGain_ = gain;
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
