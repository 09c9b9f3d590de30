/*
 * Turns queued platform events into one fixed picture of touches, buttons and keys per frame.
 * Queue only stores an event; BeginFrame clears what lasts a single frame, then passes the queue
 * to Apply in order and stops at the first event it refuses. The down and up flags and the touch
 * phases are both the results scripts read and the record of what this frame has already seen,
 * which is how Apply knows that an event must wait. The static Input functions read this state
 * from the current engine.
 */
#include "engine/input.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {
namespace {
int KeyIndex(Key k) { return static_cast<int>(k); }
int ButtonIndex(MouseButton b) { return static_cast<int>(b); }
}  // namespace

void InputState::Queue(const PlatformEvent& event) { queue_.push_back(event); }

// The queue is emptied first, so the closing BeginFrame applies nothing. Held buttons and keys are
// dropped without an up flag; the pointer position and the simulation setting are kept.
void InputState::Reset() {
  queue_.clear();
  touches.clear();
  std::fill(std::begin(buttonHeld), std::end(buttonHeld), false);
  std::fill(std::begin(keyHeld), std::end(keyHeld), false);
  primaryFinger_ = -1;
  BeginFrame();
}

Touch* InputState::FindTouch(int fingerId) {
  for (Touch& t : touches) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

// Clearing must come before applying: with no down or up flag set and no touch in Began, Ended or
// Canceled, the first queued event cannot be refused, so a non-empty queue shrinks on each call.
void InputState::BeginFrame() {
  // Touches that ended last frame go; the others start the frame still.
  touches.erase(std::remove_if(touches.begin(), touches.end(),
                               [](const Touch& t) {
                                 return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                               }),
                touches.end());
  for (Touch& t : touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0);
  }
  std::fill(std::begin(buttonDown), std::end(buttonDown), false);
  std::fill(std::begin(buttonUp), std::end(buttonUp), false);
  std::fill(std::begin(keyDown), std::end(keyDown), false);
  std::fill(std::begin(keyUp), std::end(keyUp), false);
  scrollDelta = glm::vec2(0);
  inputString.clear();

  size_t i = 0;
  // With A down, A up, B down queued, the second is refused, so i ends at 1 and B waits too, which
  // keeps the order of arrival.
  for (; i < queue_.size(); ++i) {
    if (!Apply(queue_[i])) break;
  }
  // What had to wait stays queued, in order, ahead of later arrivals.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Down, up, down on one button takes three frames: the up is refused while buttonDown is set, the
// second down while buttonUp is set. A refusal changes nothing, so the same event can be tried
// again.
bool InputState::ApplyMouse(int button, bool down, const glm::vec2& position) {
  if (button < 0 || button > 2) return true;
  if (down) {
    if (buttonUp[button]) return false;
    if (!buttonHeld[button]) buttonDown[button] = true;
    buttonHeld[button] = true;
  } else {
    if (buttonDown[button]) return false;
    if (buttonHeld[button]) buttonUp[button] = true;
    buttonHeld[button] = false;
  }
  mousePosition = position;
  return true;
}

bool InputState::Apply(const PlatformEvent& e) {
  using T = PlatformEvent::Type;
  switch (e.type) {
    case T::MouseMove:
      mousePosition = e.position;
      return true;
    case T::MouseDown:
      return ApplyMouse(ButtonIndex(e.button), true, e.position);
    case T::MouseUp:
      return ApplyMouse(ButtonIndex(e.button), false, e.position);
    case T::MouseWheel:
      scrollDelta += e.wheel;
      return true;
    case T::KeyDown: {
      const int k = KeyIndex(e.key);
      // Unknown is 0 and has no state. Such an event counts as applied, since refusing it would
      // hold up the queue.
      if (k <= 0 || k >= KeyIndex(Key::Count)) return true;
      if (keyUp[k]) return false;
      if (!keyHeld[k]) keyDown[k] = true;
      keyHeld[k] = true;
      return true;
    }
    case T::KeyUp: {
      const int k = KeyIndex(e.key);
      if (k <= 0 || k >= KeyIndex(Key::Count)) return true;
      if (keyDown[k]) return false;
      if (keyHeld[k]) keyUp[k] = true;
      keyHeld[k] = false;
      return true;
    }
    case T::TextInput:
      inputString += e.text;
      return true;
    case T::TouchDown: {
      Touch* t = FindTouch(e.fingerId);
      // The finger number is reused in the frame its touch ended; the next BeginFrame removes the
      // old touch, and this event then starts a new one.
      if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) return false;
      if (t) {
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        return true;
      }
      if (simulateMouseWithTouches && primaryFinger_ < 0) {
        // Refused when the left button came up this frame, as when one finger lifts and another
        // lands. This runs before the touch is stored, so a retry does not add it twice.
        if (!ApplyMouse(0, true, e.position)) return false;
        primaryFinger_ = e.fingerId;
      }
      touches.push_back({e.fingerId, e.position, glm::vec2(0), TouchPhase::Began});
      return true;
    }
    case T::TouchMove: {
      Touch* t = FindTouch(e.fingerId);
      if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
      // Moves add up within a frame: x going from 10 to 14 to 19 gives a delta of 9. A touch still
      // in Began keeps that phase.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
      if (simulateMouseWithTouches && primaryFinger_ == e.fingerId) mousePosition = e.position;
      return true;
    }
    case T::TouchUp:
    case T::TouchCancel: {
      Touch* t = FindTouch(e.fingerId);
      if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
      // Waiting one frame lets scripts see Began; BeginFrame then makes the touch Stationary and
      // the release goes through.
      if (t->phase == TouchPhase::Began) return false;
      if (simulateMouseWithTouches && primaryFinger_ == e.fingerId) {
        // A cancel event carries no position, so the button is released at the touch's last known
        // one.
        if (!ApplyMouse(0, false, e.type == T::TouchUp ? e.position : t->position)) return false;
        primaryFinger_ = -1;
      }
      if (e.type == T::TouchUp) {
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Ended;
      } else {
        t->phase = TouchPhase::Canceled;
      }
      return true;
    }
    case T::Quit:
    case T::Resize:
    case T::FocusLost:
    case T::FocusGained:
      return true;
  }
  return true;
}

namespace {
InputState& State() { return Engine::Current().input(); }
}  // namespace

int Input::touchCount() { return static_cast<int>(State().touches.size()); }

const Touch& Input::GetTouch(int index) {
  // Returned for an index out of range, so callers get a valid reference. Other references point
  // into the live vector and must not be kept past the next BeginFrame.
  static const Touch none{};
  const auto& t = State().touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : none;
}

const std::vector<Touch>& Input::touches() { return State().touches; }

// The range test comes first, so an unknown button reads as not pressed and the array is not
// touched.
bool Input::GetMouseButton(int button) { return button >= 0 && button < 3 && State().buttonHeld[button]; }
bool Input::GetMouseButtonDown(int button) { return button >= 0 && button < 3 && State().buttonDown[button]; }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < 3 && State().buttonUp[button]; }
glm::vec2 Input::mousePosition() { return State().mousePosition; }
glm::vec2 Input::mouseScrollDelta() { return State().scrollDelta; }

bool Input::GetKey(Key key) {
  const int k = static_cast<int>(key);
  return k > 0 && k < static_cast<int>(Key::Count) && State().keyHeld[k];
}
bool Input::GetKeyDown(Key key) {
  const int k = static_cast<int>(key);
  return k > 0 && k < static_cast<int>(Key::Count) && State().keyDown[k];
}
bool Input::GetKeyUp(Key key) {
  const int k = static_cast<int>(key);
  return k > 0 && k < static_cast<int>(Key::Count) && State().keyUp[k];
}
const std::string& Input::inputString() { return State().inputString; }
void Input::SetSimulateMouseWithTouches(bool on) { State().simulateMouseWithTouches = on; }
void Input::QueueEvent(const PlatformEvent& event) { State().Queue(event); }

}  // namespace engine
