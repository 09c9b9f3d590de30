#pragma once
// The interfaces a backend implements: window and events, rendering, audio
// output and a clock. The engine owns all state (scene, sources' play state,
// particles); a backend turns it into pixels and sound and feeds input back.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input_types.h"

namespace engine {

struct AudioClip;
struct RenderFrame;
class TextMetrics;

class Window {
 public:
  virtual ~Window() = default;
  // Appends the events that arrived since the last call.
  virtual void PollEvents(std::vector<PlatformEvent>& out) = 0;
  // Drawable size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void SetTitle(const char* title) { (void)title; }
  virtual void SetFullscreen(bool fullscreen) { (void)fullscreen; }
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws the frame and presents it.
  virtual void Render(const RenderFrame& frame) = 0;
  // How the text it draws measures (text_fit.h); null when it has no fonts
  // of its own, and an estimate stands in.
  virtual TextMetrics* textMetrics() { return nullptr; }
};

// Where a voice is heard from, as the listener places it: pan from -1 (hard
// left) through 0 (centre) to 1 (hard right), a gain for its distance on
// top of its volume, and the corner in Hz of a low-pass that dulls a far
// sound (0: none). The default is a sound heard as recorded.
struct AudioPlacement {
  float pan = 0;
  float attenuation = 1;
  float cutoff = 0;
  bool operator==(const AudioPlacement&) const = default;
};

// A mixer-facing sound output. Each playing source is a voice; the output
// owns the play cursor of its voices (it advances them as it mixes, or, with
// no device, by elapsed time). Positions are in frames of the clip.
class AudioOutput {
 public:
  using VoiceId = uint32_t;  // 0 is never a voice
  virtual ~AudioOutput() = default;
  virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, int64_t startFrame, float volume, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetLoop(VoiceId voice, bool loop) = 0;
  virtual void Seek(VoiceId voice, int64_t frame) = 0;
  // An output that cannot place sounds plays them all as recorded.
  virtual void SetPlacement(VoiceId voice, const AudioPlacement& placement) {
    (void)voice;
    (void)placement;
  }
  // False once a non-looping voice reached its end or was stopped; a paused
  // voice still counts as existing (true).
  virtual bool Exists(VoiceId voice) const = 0;
  virtual int64_t Position(VoiceId voice) const = 0;
  // Called once per frame with the real time elapsed; outputs without a
  // device advance their voices here.
  virtual void Advance(double seconds) { (void)seconds; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;  // seconds
  virtual void SleepUntil(double time) = 0;
};

// The set of backends an engine runs with; any may be null (no window: no
// events; no renderer: nothing drawn; no audio: sources keep their play
// state without advancing; no clock: frames are stepped by the caller).
// Backends must outlive the engine they are given to (or be taken away with
// SetPlatform({}) first): scene teardown still stops sounds.
struct Platform {
  Window* window = nullptr;
  RenderBackend* renderer = nullptr;
  AudioOutput* audio = nullptr;
  Clock* clock = nullptr;
};

}  // namespace engine
