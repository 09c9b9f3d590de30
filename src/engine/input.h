#pragma once
// Touches, mouse, keyboard as the frame sees them.
//
// Backends queue raw events; at the start of each frame the engine applies
// them, so every script sees the same state for the whole frame. A touch is
// visible in phase Began for one frame, then Moved or Stationary, then Ended
// (or Canceled) for one frame. A press and a release that arrive in the same
// frame are spread over two frames (the release and everything after it wait
// for the next frame), so no press is ever missed. With
// simulateMouseWithTouches (on by default) the first finger down also drives
// the left mouse button and the pointer position; backends must then not send
// their own mouse events synthesised from touches.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input_types.h"

namespace engine {

class InputState {
 public:
  void Queue(const PlatformEvent& event);
  void BeginFrame();
  void Reset();

  std::vector<Touch> touches;
  glm::vec2 mousePosition{0};
  glm::vec2 scrollDelta{0};
  bool buttonHeld[3] = {false, false, false};
  bool buttonDown[3] = {false, false, false};
  bool buttonUp[3] = {false, false, false};
  bool keyHeld[static_cast<int>(Key::Count)] = {};
  bool keyDown[static_cast<int>(Key::Count)] = {};
  bool keyUp[static_cast<int>(Key::Count)] = {};
  std::string inputString;
  bool simulateMouseWithTouches = true;

 private:
  // Applies one event; false when it must wait for the next frame.
  bool Apply(const PlatformEvent& e);
  bool ApplyMouse(int button, bool down, const glm::vec2& position);
  Touch* FindTouch(int fingerId);

  std::vector<PlatformEvent> queue_;
  int primaryFinger_ = -1;
};

class Input {
 public:
  static int touchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& touches();
  // button 0 is the left button.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec2 mousePosition();
  static glm::vec2 mouseScrollDelta();
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  // Text typed this frame (UTF-8).
  static const std::string& inputString();
  static void SetSimulateMouseWithTouches(bool on);
  // Adds a raw event for the next frame (what a backend or a test script does).
  static void QueueEvent(const PlatformEvent& event);
};

}  // namespace engine
