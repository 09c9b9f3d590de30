/*
 * Translates SDL events one at a time, remembering which contacts are down between calls. A
 * contact is keyed by device and source and keeps its finger number from press to release, so its
 * moves and its end match its start. Mouse positions are multiplied by the scale and finger
 * positions by the drawable size, so both settings must follow the window for the two to agree.
 */
#include "platform/sdl/input_translator.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The mouse as a contact: a device id no touch device uses (SDL's own id for
// touches it makes from the mouse), and its one source.
constexpr std::int64_t kMouseDevice = static_cast<std::int64_t>(SDL_MOUSE_TOUCHID);
constexpr std::int64_t kMouseSource = 0;

InputEvent Touch(int finger, TouchPhase phase, float x, float y) {
  InputEvent ev;
  ev.type = InputEvent::Type::Touch;
  ev.finger = finger;
  ev.phase = phase;
  ev.x = x;
  ev.y = y;
  return ev;
}

}  // namespace

// A ratio of zero or less falls back to 1, so positions are not collapsed or mirrored.
void InputTranslator::SetScale(float x, float y) {
  scaleX_ = x > 0 ? x : 1;
  scaleY_ = y > 0 ? y : 1;
}

void InputTranslator::SetDrawableSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

// The pointer leads into contacts_, so it must not be used after a Press or Release that changes
// the vector.
InputTranslator::Contact* InputTranslator::Find(std::int64_t device, std::int64_t source) {
  for (Contact& c : contacts_) {
    if (c.device == device && c.source == source) return &c;
  }
  return nullptr;
}

// A contact already down keeps its number. A new one tries 0, 1, 2 and so on against the whole
// list, which is not sorted by finger: with 0 and 2 held it gets 1.
int InputTranslator::Press(std::int64_t device, std::int64_t source, float x, float y) {
  if (Contact* c = Find(device, source)) return c->finger;
  int finger = 0;
  while (std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return c.finger == finger; })) {
    ++finger;
  }
  contacts_.push_back({device, source, finger, x, y});
  return finger;
}

void InputTranslator::Release(std::int64_t device, std::int64_t source) {
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [&](const Contact& c) { return c.device == device && c.source == source; }),
                  contacts_.end());
}

// Each touch ends at its last stored position, as no event supplies one. Once the list is cleared,
// a late move or release of such a contact finds no entry and yields no touch.
void InputTranslator::CancelAll(std::vector<InputEvent>& out) {
  for (const Contact& c : contacts_) out.push_back(Touch(c.finger, TouchPhase::Canceled, c.x, c.y));
  contacts_.clear();
}

void InputTranslator::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      const float x = static_cast<float>(e.motion.x) * scaleX_;
      const float y = static_cast<float>(e.motion.y) * scaleY_;
      InputEvent ev;
      ev.type = InputEvent::Type::PointerMove;
      ev.x = x;
      ev.y = y;
      out.push_back(ev);
      // The mouse is a contact only while the left button is held, so hovering gives just the
      // PointerMove. The position is stored for CancelAll.
      if (Contact* c = Find(kMouseDevice, kMouseSource)) {
        c->x = x;
        c->y = y;
        out.push_back(Touch(c->finger, TouchPhase::Moved, x, y));
      }
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const float x = static_cast<float>(e.button.x) * scaleX_;
      const float y = static_cast<float>(e.button.y) * scaleY_;
      InputEvent ev;
      ev.type = InputEvent::Type::MouseButton;
      ev.button = e.button.button;
      ev.down = down;
      ev.x = x;
      ev.y = y;
      out.push_back(ev);
      // The other buttons are reported as MouseButton alone and never become a touch.
      if (e.button.button != SDL_BUTTON_LEFT) return;
      if (down) {
        // Looked up before Press, after which the contact exists either way. A second down without
        // an up between them adds no second Began.
        const bool wasDown = Find(kMouseDevice, kMouseSource) != nullptr;
        const int finger = Press(kMouseDevice, kMouseSource, x, y);
        if (!wasDown) out.push_back(Touch(finger, TouchPhase::Began, x, y));
      } else if (Contact* c = Find(kMouseDevice, kMouseSource)) {
        // The touch is built before Release, which erases the element c points to.
        out.push_back(Touch(c->finger, TouchPhase::Ended, x, y));
        Release(kMouseDevice, kMouseSource);
      }
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      InputEvent ev;
      ev.type = InputEvent::Type::Wheel;
      // A flipped wheel reports reversed values, so they are negated to keep one sign convention.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      ev.wheelX = e.wheel.preciseX * flip;
      ev.wheelY = e.wheel.preciseY * flip;
      out.push_back(ev);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      const std::int64_t device = e.tfinger.touchId;
      const std::int64_t source = e.tfinger.fingerId;
      // SDL gives finger positions as fractions of the window: 0.25 on a drawable 1920 wide
      // becomes 480.
      const float x = std::clamp(e.tfinger.x, 0.0f, 1.0f) * static_cast<float>(width_);
      const float y = std::clamp(e.tfinger.y, 0.0f, 1.0f) * static_cast<float>(height_);
      if (e.type == SDL_FINGERDOWN) {
        const bool wasDown = Find(device, source) != nullptr;
        const int finger = Press(device, source, x, y);
        out.push_back(Touch(finger, wasDown ? TouchPhase::Moved : TouchPhase::Began, x, y));
      } else if (Contact* c = Find(device, source)) {
        // Copied out because c is no longer valid after Release.
        const int finger = c->finger;
        c->x = x;
        c->y = y;
        if (e.type == SDL_FINGERUP) {
          Release(device, source);
          out.push_back(Touch(finger, TouchPhase::Ended, x, y));
        } else {
          out.push_back(Touch(finger, TouchPhase::Moved, x, y));
        }
      }
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      InputEvent ev;
      ev.type = InputEvent::Type::Key;
      ev.key = e.key.keysym.sym;
      ev.down = e.type == SDL_KEYDOWN;
      ev.repeat = e.key.repeat != 0;
      out.push_back(ev);
      return;
    }
    case SDL_TEXTINPUT: {
      InputEvent ev;
      ev.type = InputEvent::Type::Text;
      // The copy takes the whole array, so the build must stop if the two sizes ever differ.
      static_assert(sizeof(ev.text) == sizeof(e.text.text));
      std::memcpy(ev.text, e.text.text, sizeof(ev.text));
      ev.text[sizeof(ev.text) - 1] = '\0';
      out.push_back(ev);
      return;
    }
    default:
      return;
  }
}

}  // namespace platform
