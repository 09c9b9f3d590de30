#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/render_frame.h"

namespace platform {

using engine::PlatformEvent;

// Appends to what out already holds and empties the pending list, so an event is handed over once.
void HeadlessWindow::PollEvents(std::vector<PlatformEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

// The event reports the clamped size, not the requested one: Resize(0, 480) gives 1 by 480.
void HeadlessWindow::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  PlatformEvent e;
  e.type = PlatformEvent::Type::Resize;
  e.width = width_;
  e.height = height_;
  pending_.push_back(e);
}

void HeadlessRenderer::Render(const engine::RenderFrame& frame) {
  ++frames_;
  meshes_ = frame.meshes.size();
  ui_ = frame.ui.size();
  cameras_ = frame.cameras.size();
  // Entries whose texture no longer exists go first, so the table does not grow with each texture
  // a long run creates.
  for (auto it = targets_.begin(); it != targets_.end();) {
    it = it->second.owner.expired() ? targets_.erase(it) : std::next(it);
  }
  // Counted anew each frame, unlike timesDrawn and timesShown, which add up while the texture
  // lives.
  targetCameras_ = 0;
  for (const engine::CameraDraw& cam : frame.cameras) {
    if (!cam.target) continue;
    ++targetCameras_;
    Target& t = TargetFor(*cam.target);
    ++t.timesDrawn;
    // A camera that does not clear leaves the colour of the last one that did.
    if (cam.clearColor) t.color = cam.background;
  }
  for (const engine::UiDraw& d : frame.ui) {
    if (d.sprite && d.sprite->renderTexture) ++TargetFor(*d.sprite->renderTexture).timesShown;
  }
  for (const engine::SpriteDraw& d : frame.sprites) {
    if (d.sprite && d.sprite->renderTexture) ++TargetFor(*d.sprite->renderTexture).timesShown;
  }
}

// The size is recorded when the texture is first met, whether it was drawn to or shown. The owner
// is held weakly, so that this table does not keep the texture alive and Render can notice its
// end.
HeadlessRenderer::Target& HeadlessRenderer::TargetFor(const engine::RenderTexture& texture) {
  auto [it, added] = targets_.try_emplace(texture.id());
  if (added) {
    it->second.width = texture.width();
    it->second.height = texture.height();
    it->second.owner = texture.weak_from_this();
  }
  return it->second;
}

const HeadlessRenderer::Target* HeadlessRenderer::FindTarget(const engine::RenderTexture& texture) const {
  auto it = targets_.find(texture.id());
  return it == targets_.end() ? nullptr : &it->second;
}

HeadlessAudio::VoiceId HeadlessAudio::Play(std::shared_ptr<const engine::AudioClip> clip, int64_t startFrame,
                                           float volume, bool loop) {
  // Without a clip the result is 0, and neither a voice nor an entry in started_ is made.
  if (!clip) return 0;
  started_.push_back(clip->name);
  const VoiceId id = next_++;
  Voice v;
  v.position = static_cast<double>(std::max<int64_t>(startFrame, 0));
  v.volume = volume;
  v.loop = loop;
  v.clip = std::move(clip);
  voices_.emplace(id, std::move(v));
  return id;
}

void HeadlessAudio::Stop(VoiceId voice) { voices_.erase(voice); }

// Voices end by themselves in Advance, so a caller may hold an id that no longer exists; this
// method and the setters below ignore it.
void HeadlessAudio::SetPaused(VoiceId voice, bool paused) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void HeadlessAudio::SetVolume(VoiceId voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void HeadlessAudio::SetLoop(VoiceId voice, bool loop) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.loop = loop;
}

void HeadlessAudio::Seek(VoiceId voice, int64_t frame) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.position = static_cast<double>(std::max<int64_t>(frame, 0));
}

void HeadlessAudio::SetPlacement(VoiceId voice, const engine::AudioPlacement& placement) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.placement = placement;
}

bool HeadlessAudio::Exists(VoiceId voice) const { return voices_.count(voice) > 0; }

// The fraction of a frame is cut off. An unknown voice also gives 0, so use Exists to tell it from
// one at its start.
int64_t HeadlessAudio::Position(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0 : static_cast<int64_t>(it->second.position);
}

const HeadlessAudio::Voice* HeadlessAudio::Find(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

void HeadlessAudio::Advance(double seconds) {
  if (seconds <= 0) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    const double frames = static_cast<double>(v.clip->frames());
    // Seconds become clip frames: 0.5 s at 44100 Hz moves the voice by 22050.
    if (!v.paused) v.position += seconds * v.clip->frequency;
    // Tested for paused voices too, so one moved past its end by Seek is wrapped or removed even
    // while paused.
    if (v.position >= frames) {
      // An empty clip has no length to wrap around, so its voice is removed even when it loops.
      if (v.loop && frames > 0) {
        // The remainder copes with a step longer than the clip: position 2300 in a clip of 1000
        // frames becomes 300.
        v.position = std::fmod(v.position, frames);
      } else {
        it = voices_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

namespace {
PlatformEvent TouchEvent(PlatformEvent::Type type, const glm::vec2& p, int finger) {
  PlatformEvent e;
  e.type = type;
  e.position = p;
  e.fingerId = finger;
  return e;
}
}  // namespace

// Down and up are separate steps, so the engine sees the press in one frame and the release in the
// next.
void InputScript::Tap(const glm::vec2& position, int fingerId) {
  steps_.push_back({TouchEvent(PlatformEvent::Type::TouchDown, position, fingerId)});
  steps_.push_back({TouchEvent(PlatformEvent::Type::TouchUp, position, fingerId)});
}

// Takes frames + 2 steps. From x 0 to 100 in 4 frames the moves are at 25, 50, 75 and 100, and the
// release follows at 100. A count below 1 is raised to 1, so at least one move reaches the target.
void InputScript::Drag(const glm::vec2& from, const glm::vec2& to, int frames, int fingerId) {
  frames = std::max(frames, 1);
  steps_.push_back({TouchEvent(PlatformEvent::Type::TouchDown, from, fingerId)});
  for (int i = 1; i <= frames; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(frames);
    steps_.push_back({TouchEvent(PlatformEvent::Type::TouchMove, from + (to - from) * t, fingerId)});
  }
  steps_.push_back({TouchEvent(PlatformEvent::Type::TouchUp, to, fingerId)});
}

// The first path sets the number of steps, and each path must hold at least one point. Beside a
// path of 3 points, one of 2 repeats its last point in the third step; the fourth step lifts all
// fingers together.
void InputScript::MultiTouch(const std::vector<std::vector<glm::vec2>>& paths, int firstFingerId) {
  if (paths.empty() || paths[0].empty()) return;
  const size_t frames = paths[0].size();
  for (size_t f = 0; f < frames; ++f) {
    std::vector<PlatformEvent> step;
    for (size_t finger = 0; finger < paths.size(); ++finger) {
      const auto& path = paths[finger];
      const glm::vec2 p = path[std::min(f, path.size() - 1)];
      step.push_back(TouchEvent(f == 0 ? PlatformEvent::Type::TouchDown : PlatformEvent::Type::TouchMove, p,
                                firstFingerId + static_cast<int>(finger)));
    }
    steps_.push_back(std::move(step));
  }
  std::vector<PlatformEvent> lift;
  for (size_t finger = 0; finger < paths.size(); ++finger) {
    lift.push_back(TouchEvent(PlatformEvent::Type::TouchUp, paths[finger].back(), firstFingerId + static_cast<int>(finger)));
  }
  steps_.push_back(std::move(lift));
}

void InputScript::Click(const glm::vec2& position) {
  PlatformEvent down;
  down.type = PlatformEvent::Type::MouseDown;
  down.position = position;
  PlatformEvent up = down;
  up.type = PlatformEvent::Type::MouseUp;
  steps_.push_back({down});
  steps_.push_back({up});
}

void InputScript::Key(engine::Key key) {
  PlatformEvent down;
  down.type = PlatformEvent::Type::KeyDown;
  down.key = key;
  PlatformEvent up = down;
  up.type = PlatformEvent::Type::KeyUp;
  steps_.push_back({down});
  steps_.push_back({up});
}

// The whole text arrives as one event in a single frame, without key events.
void InputScript::Type(const std::string& utf8) {
  PlatformEvent e;
  e.type = PlatformEvent::Type::TextInput;
  e.text = utf8;
  steps_.push_back({e});
}

// An empty step still uses up a frame, which makes it a pause between inputs.
void InputScript::Wait(int frames) {
  for (int i = 0; i < frames; ++i) steps_.emplace_back();
}

// An exhausted script gives no events, so frames can go on after its end.
std::vector<PlatformEvent> InputScript::Next() {
  if (steps_.empty()) return {};
  std::vector<PlatformEvent> step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

HeadlessPlatform::HeadlessPlatform(int width, int height, double frameTime)
    : window_(width, height), frameTime_(frameTime > 0 ? frameTime : 1.0 / 30.0) {}

HeadlessPlatform::~HeadlessPlatform() {
  // The engine holds pointers to members of this object, so they are withdrawn before the members
  // die. Comparing addresses first avoids touching an engine that has been replaced or destroyed.
  if (engine_ && engine::Engine::HasCurrent() && &engine::Engine::Current() == engine_) engine_->SetPlatform({});
}

void HeadlessPlatform::Attach(engine::Engine& engine) {
  engine_ = &engine;
  engine::Platform p;
  p.window = &window_;
  p.renderer = &renderer_;
  p.audio = &audio_;
  p.clock = &clock_;
  engine.SetPlatform(p);
}

// Input and clock come before the engine's frame, so that frame finds this step's events waiting
// and the time already moved on. Without an engine the script and the clock still advance.
void HeadlessPlatform::Frame() {
  for (const PlatformEvent& e : script_.Next()) window_.Push(e);
  clock_.Advance(frameTime_);
  if (engine_) engine_->Frame(frameTime_);
}

void HeadlessPlatform::Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

// Each Frame takes one step off the script, which ends the loop; the extra frames let the effects
// of the last input play out.
void HeadlessPlatform::RunScript(int extraFrames) {
  while (!script_.done()) Frame();
  Frames(extraFrames);
}

// The condition is tested after each frame, so one that already holds still costs a frame, and a
// maxFrames of 0 returns false without testing it.
bool HeadlessPlatform::RunUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    Frame();
    if (condition()) return true;
  }
  return false;
}

}  // namespace platform
