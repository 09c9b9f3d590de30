#pragma once
// The headless backend: the engine runs frame by frame with no window, no
// GPU and no sound device, for tests and tools.
//
// A virtual clock advances by a fixed frame time; scripted input turns taps,
// drags and multi-finger gestures into the touch events of successive frames;
// the audio output advances play positions by elapsed time and records what
// was started; the renderer only counts what it was given, and keeps track
// of render textures as images of one known colour.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/engine.h"
#include "engine/input_types.h"
#include "engine/platform.h"

namespace platform {

class VirtualClock : public engine::Clock {
 public:
  double Now() override { return now_; }
  void SleepUntil(double time) override {
    if (time > now_) now_ = time;
  }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

class HeadlessWindow : public engine::Window {
 public:
  HeadlessWindow(int width, int height) : width_(width), height_(height) {}
  void PollEvents(std::vector<engine::PlatformEvent>& out) override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  void Push(const engine::PlatformEvent& event) { pending_.push_back(event); }
  // Changes the size as a window resize would (the engine sees the event).
  void Resize(int width, int height);

 private:
  int width_;
  int height_;
  std::vector<engine::PlatformEvent> pending_;
};

class HeadlessRenderer : public engine::RenderBackend {
 public:
  // A render texture as far as a renderer that draws nothing knows it: it
  // holds the background of the last camera that cleared it (transparent
  // black before that, or when cameras clear depth only).
  struct Target {
    int width = 0;
    int height = 0;
    int64_t timesDrawn = 0;  // camera passes into it
    int64_t timesShown = 0;  // UI images and sprites that showed it
    engine::Color color{0, 0, 0, 0};
    std::weak_ptr<const engine::RenderTexture> owner;  // forgotten once it goes
  };

  void Render(const engine::RenderFrame& frame) override;
  // Draws nothing, so it has no fonts; a test of layouts gives it the
  // metrics of the real ones (platform/gl/atlas_text_metrics.h).
  engine::TextMetrics* textMetrics() override { return textMetrics_; }
  void SetTextMetrics(engine::TextMetrics* metrics) { textMetrics_ = metrics; }
  int64_t framesRendered() const { return frames_; }
  size_t lastMeshCount() const { return meshes_; }
  size_t lastUiCount() const { return ui_; }
  size_t lastCameraCount() const { return cameras_; }
  // Cameras of the last frame that drew into a render texture.
  size_t lastTargetCameraCount() const { return targetCameras_; }
  // Null when the texture was never drawn into nor shown.
  const Target* FindTarget(const engine::RenderTexture& texture) const;
  // Render textures known, whose engine objects still live.
  size_t targetCount() const { return targets_.size(); }

 private:
  engine::TextMetrics* textMetrics_ = nullptr;
  Target& TargetFor(const engine::RenderTexture& texture);

  int64_t frames_ = 0;
  size_t meshes_ = 0;
  size_t ui_ = 0;
  size_t cameras_ = 0;
  size_t targetCameras_ = 0;
  std::map<uint64_t, Target> targets_;
};

// Voices advance by elapsed time as a mixer would consume them.
class HeadlessAudio : public engine::AudioOutput {
 public:
  struct Voice {
    std::shared_ptr<const engine::AudioClip> clip;
    double position = 0;  // frames
    float volume = 1;
    bool loop = false;
    bool paused = false;
    engine::AudioPlacement placement;  // where the listener put it
  };

  VoiceId Play(std::shared_ptr<const engine::AudioClip> clip, int64_t startFrame, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetLoop(VoiceId voice, bool loop) override;
  void Seek(VoiceId voice, int64_t frame) override;
  void SetPlacement(VoiceId voice, const engine::AudioPlacement& placement) override;
  bool Exists(VoiceId voice) const override;
  int64_t Position(VoiceId voice) const override;
  void Advance(double seconds) override;

  // Inspection for tests.
  const Voice* Find(VoiceId voice) const;
  size_t voiceCount() const { return voices_.size(); }
  // Names of the clips of every Play, in order.
  const std::vector<std::string>& started() const { return started_; }
  void ClearStarted() { started_.clear(); }

 private:
  std::map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
  std::vector<std::string> started_;
};

// Gestures queued as frames of touch events; each gesture starts after the
// previous one ended. Positions are screen pixels, origin lower-left.
class InputScript {
 public:
  // Down in one frame, up in the next.
  void Tap(const glm::vec2& position, int fingerId = 0);
  // Down at from, moves over frames - 1 frames (at least 1), up at to.
  void Drag(const glm::vec2& from, const glm::vec2& to, int frames, int fingerId = 0);
  // Several fingers at once: paths[f] holds finger f's position for every
  // frame (all paths as long as the first). The fingers go down together in
  // the first frame, follow their paths, and lift in the frame after the last.
  void MultiTouch(const std::vector<std::vector<glm::vec2>>& paths, int firstFingerId = 0);
  // Left mouse button click (down, then up next frame).
  void Click(const glm::vec2& position);
  void Key(engine::Key key);
  void Type(const std::string& utf8);
  void Wait(int frames);

  bool done() const { return steps_.empty(); }
  size_t framesLeft() const { return steps_.size(); }
  // The next frame's events (empty when the script is done).
  std::vector<engine::PlatformEvent> Next();

 private:
  std::deque<std::vector<engine::PlatformEvent>> steps_;
};

class HeadlessPlatform {
 public:
  explicit HeadlessPlatform(int width = 1280, int height = 720, double frameTime = 1.0 / 30.0);
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // Gives the backends to an engine (detached again when this goes).
  void Attach(engine::Engine& engine);
  // One engine frame of frameTime: the script's next events first.
  void Frame();
  void Frames(int count);
  // Frames until the script is done, then extra more.
  void RunScript(int extraFrames = 0);
  // Frames until condition holds (checked after each frame); false when it
  // did not within maxFrames.
  bool RunUntil(const std::function<bool()>& condition, int maxFrames);

  double frameTime() const { return frameTime_; }
  void SetFrameTime(double seconds) { frameTime_ = seconds; }
  InputScript& input() { return script_; }
  HeadlessWindow& window() { return window_; }
  HeadlessRenderer& renderer() { return renderer_; }
  HeadlessAudio& audio() { return audio_; }
  VirtualClock& clock() { return clock_; }

 private:
  HeadlessWindow window_;
  HeadlessRenderer renderer_;
  HeadlessAudio audio_;
  VirtualClock clock_;
  InputScript script_;
  double frameTime_;
  engine::Engine* engine_ = nullptr;
};

}  // namespace platform
