#pragma once
// Input vocabulary shared by the engine and the window backends.
//
// Screen coordinates are pixels with the origin at the lower-left corner of
// the drawable area and y pointing up (a backend whose events are top-down
// converts them).

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0};
  glm::vec2 deltaPosition{0};
  TouchPhase phase = TouchPhase::Began;
};

enum class Key {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Escape, Return, Tab, Space, Backspace, Delete, Home, End,
  Left, Right, Up, Down, PageUp, PageDown,
  Plus, Minus, LeftShift, RightShift, LeftControl, RightControl,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

// One event from the window backend.
struct PlatformEvent {
  enum class Type {
    Quit,
    Resize,       // width, height
    FocusLost,
    FocusGained,
    KeyDown,      // key
    KeyUp,        // key
    TextInput,    // text (UTF-8)
    MouseMove,    // position
    MouseDown,    // position, button
    MouseUp,      // position, button
    MouseWheel,   // wheel (y > 0 away from the user)
    TouchDown,    // position, fingerId
    TouchMove,    // position, fingerId
    TouchUp,      // position, fingerId
    TouchCancel,  // fingerId
  };
  Type type = Type::Quit;
  glm::vec2 position{0};
  glm::vec2 wheel{0};
  MouseButton button = MouseButton::Left;
  int fingerId = 0;
  Key key = Key::Unknown;
  std::string text;
  int width = 0;
  int height = 0;
};

}  // namespace engine
