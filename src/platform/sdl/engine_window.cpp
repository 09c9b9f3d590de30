/*
 * Turns the SDL window's input events into engine events and passes title changes on. PollEvents
 * reads the window's events into scratch_ and runs each through Convert, which is static and
 * depends only on its arguments. Events for which Convert returns false are dropped here and never
 * reach the engine.
 */
#include "platform/sdl/engine_window.h"

#include "platform/sdl/key_map.h"

namespace platform {

// When this returns false, out has already been partly written and must be ignored.
bool SdlEngineWindow::Convert(const InputEvent& in, int drawableHeight, engine::PlatformEvent& out) {
  using T = engine::PlatformEvent::Type;
  // PollEvents reuses one event for the whole batch, so values left from the previous one must be
  // cleared.
  out = engine::PlatformEvent{};
  // Flips y from top-down to bottom-up: with a height of 720, y = 100 becomes 620. This runs for
  // every type, even those without a pointer.
  out.position = glm::vec2(in.x, static_cast<float>(drawableHeight) - in.y);
  switch (in.type) {
    case InputEvent::Type::Quit:
      out.type = T::Quit;
      return true;
    case InputEvent::Type::Resized:
      out.type = T::Resize;
      out.width = in.width;
      out.height = in.height;
      return true;
    case InputEvent::Type::FocusLost:
      out.type = T::FocusLost;
      return true;
    case InputEvent::Type::FocusGained:
      out.type = T::FocusGained;
      return true;
    case InputEvent::Type::Touch:
      out.fingerId = in.finger;
      switch (in.phase) {
        case TouchPhase::Began: out.type = T::TouchDown; break;
        case TouchPhase::Moved: out.type = T::TouchMove; break;
        case TouchPhase::Ended: out.type = T::TouchUp; break;
        case TouchPhase::Canceled: out.type = T::TouchCancel; break;
      }
      return true;
    case InputEvent::Type::PointerMove:
      out.type = T::MouseMove;
      return true;
    case InputEvent::Type::MouseButton:
      out.type = in.down ? T::MouseDown : T::MouseUp;
      switch (in.button) {
        case 1: out.button = engine::MouseButton::Left; break;
        case 2: out.button = engine::MouseButton::Middle; break;
        case 3: out.button = engine::MouseButton::Right; break;
        default: return false;  // side buttons have no engine meaning
      }
      return true;
    case InputEvent::Type::Wheel:
      out.type = T::MouseWheel;
      out.wheel = glm::vec2(in.wheelX, in.wheelY);
      return true;
    case InputEvent::Type::Key:
      // A held key sends repeated downs; only the first one passes.
      if (in.down && in.repeat) return false;
      out.type = in.down ? T::KeyDown : T::KeyUp;
      out.key = KeyFromSdl(in.key);
      return out.key != engine::Key::Unknown;
    case InputEvent::Type::Text:
      out.type = T::TextInput;
      out.text = in.text;
      return true;
  }
  return false;
}

void SdlEngineWindow::PollEvents(std::vector<engine::PlatformEvent>& out) {
  scratch_.clear();
  window_.PollEvents(scratch_);
  // Read once after the poll, so one height flips every position of the batch.
  const int height = window_.DrawableHeight();
  engine::PlatformEvent ev;
  for (const InputEvent& in : scratch_) {
    if (Convert(in, height, ev)) out.push_back(std::move(ev));
  }
}

void SdlEngineWindow::SetTitle(const char* title) { window_.SetTitle(title); }

}  // namespace platform
