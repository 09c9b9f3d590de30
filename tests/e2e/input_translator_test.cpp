/*
 * Feeds hand-built SDL events to InputTranslator::Translate and checks the InputEvents it appends
 * to the output vector. The builders fill in the fields a test needs, and Touches narrows the
 * result to touch events where others may come along with them. Every test makes its own
 * translator, because the object remembers which contacts are down: a press, its moves and its
 * release have to go through the same one in that order. Scale or drawable size is set before the
 * events whose coordinates are checked.
 */
#include "platform/sdl/input_translator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// The which argument tells the event's source: SDL_TOUCH_MOUSEID marks a mouse event that SDL made
// from a touch, and the default 0 stands for a real mouse.
SDL_Event MouseButton(bool down, int button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = static_cast<Uint8>(button);
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Finger positions are fractions of the window, not window coordinates as in the mouse builders.
// Device 7 is an arbitrary id; it only has to differ from SDL_MOUSE_TOUCHID, which marks touches
// SDL made from a mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

std::vector<InputEvent> Touches(const std::vector<InputEvent>& events) {
  std::vector<InputEvent> out;
  for (const InputEvent& e : events) {
    if (e.type == InputEvent::Type::Touch) out.push_back(e);
  }
  return out;
}

TEST(InputTranslator, MouseIsThePointerAndTouchZero) {
  InputTranslator t;
  t.SetScale(2, 2);  // high-DPI: window coordinates are half the drawable's
  std::vector<InputEvent> out;
  t.Translate(MouseMove(10, 20), out);
  // No button is held, so the move gives a PointerMove and no touch. The ASSERT stops the test
  // before out[0] is read from an empty vector.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, InputEvent::Type::PointerMove);
  EXPECT_EQ(out[0].x, 20);
  EXPECT_EQ(out[0].y, 40);
  out.clear();
  t.Translate(MouseButton(true, SDL_BUTTON_LEFT, 10, 20), out);
  t.Translate(MouseMove(15, 25), out);
  t.Translate(MouseButton(false, SDL_BUTTON_LEFT, 15, 25), out);
  const std::vector<InputEvent> touches = Touches(out);
  ASSERT_EQ(touches.size(), 3u);
  const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(touches[i].finger, 0);
    EXPECT_EQ(touches[i].phase, phases[i]);
  }
  // Touches are scaled like the pointer: window x 15 times 2 is 30.
  EXPECT_EQ(touches[1].x, 30);
  EXPECT_EQ(t.ActiveContacts(), 0);
}

TEST(InputTranslator, RightButtonAndWheelAreNotTouches) {
  InputTranslator t;
  std::vector<InputEvent> out;
  t.Translate(MouseButton(true, SDL_BUTTON_RIGHT, 5, 5), out);
  t.Translate(MouseMove(6, 6), out);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Only the fractional field is set, so the -2.0 expected below has to come from preciseY and not
  // from the integer y.
  wheel.wheel.preciseY = -2.0f;
  t.Translate(wheel, out);
  EXPECT_TRUE(Touches(out).empty());
  // One event for each input: a move with only the right button down adds no Moved touch beside
  // its pointer event.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].type, InputEvent::Type::MouseButton);
  EXPECT_EQ(out[0].button, SDL_BUTTON_RIGHT);
  EXPECT_EQ(out[2].type, InputEvent::Type::Wheel);
  EXPECT_EQ(out[2].wheelY, -2.0f);
}

TEST(InputTranslator, CopiesSdlMakesOfOneSourceAsTheOtherAreDropped) {
  InputTranslator t;
  std::vector<InputEvent> out;
  t.Translate(MouseButton(true, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID), out);
  t.Translate(MouseMove(2, 2, SDL_TOUCH_MOUSEID), out);
  // The opposite direction: a finger event made from the mouse. Letting either copy through would
  // report one physical press twice.
  t.Translate(Finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), out);
  EXPECT_TRUE(out.empty());
}

TEST(InputTranslator, FingersGetTheLowestFreeIdsAndPixelPositions) {
  InputTranslator t;
  t.SetDrawableSize(200, 100);
  std::vector<InputEvent> out;
  t.Translate(Finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f), out);
  t.Translate(Finger(SDL_FINGERDOWN, 1002, 0.25f, 0.75f), out);
  // Lifting 1001 frees id 0 while 1002 keeps id 1, so 1003 gets 0 next and not 2.
  t.Translate(Finger(SDL_FINGERUP, 1001, 0.5f, 0.5f), out);
  t.Translate(Finger(SDL_FINGERDOWN, 1003, 1.5f, -0.5f), out);  // outside: clamped to the edge
  t.Translate(Finger(SDL_FINGERMOTION, 1002, 0.3f, 0.75f), out);
  t.Translate(Finger(SDL_FINGERMOTION, 4242, 0.3f, 0.75f), out);  // never went down: ignored
  const std::vector<InputEvent> touches = Touches(out);
  ASSERT_EQ(touches.size(), 5u);
  struct Want {
    int finger;
    TouchPhase phase;
    float x, y;
  };
  // Fractions times the 200 by 100 drawable: (0.25, 0.75) becomes (50, 75), and (1.5, -0.5) is
  // held to (200, 0).
  const Want wants[] = {{0, TouchPhase::Began, 100, 50},
                        {1, TouchPhase::Began, 50, 75},
                        {0, TouchPhase::Ended, 100, 50},
                        {0, TouchPhase::Began, 200, 0},
                        {1, TouchPhase::Moved, 60, 75}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(touches[i].finger, wants[i].finger) << i;
    EXPECT_EQ(touches[i].phase, wants[i].phase) << i;
    EXPECT_FLOAT_EQ(touches[i].x, wants[i].x) << i;
    EXPECT_FLOAT_EQ(touches[i].y, wants[i].y) << i;
  }
}

TEST(InputTranslator, MouseAndFingerTogetherAreTwoTouches) {
  InputTranslator t;
  t.SetDrawableSize(100, 100);
  std::vector<InputEvent> out;
  t.Translate(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f), out);
  // The finger already has id 0, so the mouse gets 1 here; it is touch 0 only when that id is
  // free.
  t.Translate(MouseButton(true, SDL_BUTTON_LEFT, 50, 50), out);
  t.Translate(MouseButton(true, SDL_BUTTON_LEFT, 50, 50), out);  // a second press is no new touch
  const std::vector<InputEvent> touches = Touches(out);
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].finger, 0);
  EXPECT_EQ(touches[1].finger, 1);
  out.clear();
  // Ends both contacts with one Canceled event each and leaves none active, without waiting for
  // SDL's own up events.
  t.CancelAll(out);
  ASSERT_EQ(out.size(), 2u);
  for (const InputEvent& e : out) EXPECT_EQ(e.phase, TouchPhase::Canceled);
  EXPECT_EQ(t.ActiveContacts(), 0);
}

TEST(InputTranslator, KeysAndText) {
  InputTranslator t;
  std::vector<InputEvent> out;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_LEFT;
  key.key.repeat = 1;
  t.Translate(key, out);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "\xed\x95\x9c", sizeof(text.text.text));
  t.Translate(text, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, SDLK_LEFT);
  // The test sets no key state field, so down has to follow from the SDL_KEYDOWN type.
  EXPECT_TRUE(out[0].down);
  EXPECT_TRUE(out[0].repeat);
  // Bytes outside ASCII come through unchanged.
  EXPECT_STREQ(out[1].text, "\xed\x95\x9c");
}

}  // namespace
}  // namespace platform
