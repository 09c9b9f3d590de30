#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/input_events.h"

union SDL_Event;

namespace platform {

// Turns SDL's input events into InputEvents, one source per contact:
// - the left mouse button is the primary pointer and also a touch, so that
//   gestures written for touch screens work with a mouse;
// - a real finger is a touch with a finger id of its own;
// - the copies SDL makes of one as the other (mouse events from touches,
//   touch events from the mouse) are dropped, so no contact is seen twice.
// Finger ids are small integers, the lowest free one at each press, as touch
// screens number fingers: the first contact, mouse or finger, is touch 0.
class InputTranslator {
 public:
  // Ratio of drawable pixels to window coordinates (above 1 on high-DPI).
  void SetScale(float x, float y);
  void SetDrawableSize(int width, int height);
  // Appends the events e stands for to out (none for most SDL events).
  void Translate(const SDL_Event& e, std::vector<InputEvent>& out);
  // Ends every contact in progress (focus lost, window hidden): appends a
  // Canceled touch for each, so that no gesture is left hanging.
  void CancelAll(std::vector<InputEvent>& out);
  int ActiveContacts() const { return static_cast<int>(contacts_.size()); }

 private:
  struct Contact {
    std::int64_t device;
    std::int64_t source;
    int finger;
    float x, y;
  };
  int Press(std::int64_t device, std::int64_t source, float x, float y);
  Contact* Find(std::int64_t device, std::int64_t source);
  void Release(std::int64_t device, std::int64_t source);

  std::vector<Contact> contacts_;
  float scaleX_ = 1, scaleY_ = 1;
  int width_ = 1, height_ = 1;
};

}  // namespace platform
