#pragma once

#include <cstdint>

namespace platform {

enum class TouchPhase : std::uint8_t { Began, Moved, Ended, Canceled };

// What the window reports, in the backend's own terms. Positions are in
// drawable pixels (what the renderer draws into), origin at the top left, so
// that on a high-DPI screen the pointer lands where it is drawn.
struct InputEvent {
  enum class Type : std::uint8_t {
    Quit,
    Resized,      // width, height: the new drawable size
    FocusLost,
    FocusGained,
    Touch,        // finger, phase, x, y
    PointerMove,  // x, y: the mouse moved (pressed or not)
    MouseButton,  // button (1 left, 2 middle, 3 right), down, x, y
    Wheel,        // wheelX, wheelY: scroll steps, y positive away from the user
    Key,          // key (SDL keycode), down, repeat
    Text,         // text: UTF-8 typed text
  };
  Type type = Type::Quit;
  TouchPhase phase = TouchPhase::Began;
  bool down = false;
  bool repeat = false;
  int finger = 0;
  int button = 0;
  int key = 0;
  int width = 0, height = 0;
  float x = 0, y = 0;
  float wheelX = 0, wheelY = 0;
  char text[32] = {};
};

}  // namespace platform
