#include "platform/web/web_audio_output.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Makes the page's AudioContext and returns its rate (0 without Web Audio).
// The first gesture on the page resumes it.
EM_JS(int, bs_audio_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  try {
    var ctx = new Context();
    Module.bsAudio = {ctx : ctx, next : 0};
    var resume = function() {
      if (ctx.state !== 'running') ctx.resume();
    };
    ['pointerdown', 'keydown', 'touchend'].forEach(function(name) { window.addEventListener(name, resume, true); });
    return ctx.sampleRate | 0;
  } catch (e) {
    return 0;
  }
});

// Seconds of sound queued ahead of the context's clock, or -1 while it does
// not play (suspended, or the page hidden).
EM_JS(double, bs_audio_queued, (), {
  var a = Module.bsAudio;
  if (!a || a.ctx.state !== 'running' || document.hidden) return -1;
  return Math.max(0, a.next - a.ctx.currentTime);
});

// Queues frames of interleaved stereo float samples after what is queued.
EM_JS(void, bs_audio_queue, (const float* samples, int frames, int rate), {
  var a = Module.bsAudio;
  var buffer = a.ctx.createBuffer(2, frames, rate);
  var left = buffer.getChannelData(0);
  var right = buffer.getChannelData(1);
  var base = samples >> 2;
  for (var i = 0; i < frames; i++) {
    left[i] = HEAPF32[base + 2 * i];
    right[i] = HEAPF32[base + 2 * i + 1];
  }
  var source = a.ctx.createBufferSource();
  source.buffer = buffer;
  source.connect(a.ctx.destination);
  var start = Math.max(a.next, a.ctx.currentTime);
  source.start(start);
  a.next = start + frames / rate;
});

}  // namespace

WebAudioOutput::WebAudioOutput() : rate_(bs_audio_open()), mixer_(rate_ > 0 ? rate_ : 48000, kChannels) {}

void WebAudioOutput::Update(std::span<Voice> voices, double seconds) {
  const double queued = rate_ > 0 ? bs_audio_queued() : -1;
  if (queued < 0) {
    pending_ += std::max(0.0, seconds) * mixer_.Rate();
    const int frames = static_cast<int>(pending_);
    pending_ -= frames;
    mixer_.Advance(voices, frames);
    return;
  }
  const int frames = static_cast<int>((kLatencySeconds - queued) * rate_);
  if (frames <= 0) return;
  mix_.resize(static_cast<std::size_t>(frames) * kChannels);
  mixer_.Mix(voices, mix_);
  bs_audio_queue(mix_.data(), frames, rate_);
}

}  // namespace platform
