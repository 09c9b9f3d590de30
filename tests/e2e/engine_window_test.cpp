/*
 * Feeds hand-built InputEvent values to the static SdlEngineWindow::Convert and checks the engine
 * event it writes, so no window object is needed. Convert takes the window height because input y
 * counts down from the top and engine y up from the bottom, and it returns false for input that
 * yields no engine event. KeyFromSdl is checked on its own in a second test suite.
 */
#include "platform/sdl/engine_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/key_map.h"

namespace platform {
namespace {

using T = engine::PlatformEvent::Type;

InputEvent Touch(TouchPhase phase, int finger, float x, float y) {
  InputEvent e;
  e.type = InputEvent::Type::Touch;
  e.phase = phase;
  e.finger = finger;
  e.x = x;
  e.y = y;
  return e;
}

TEST(SdlEngineWindow, TouchesKeepTheirFingerAndFlipToLowerLeftOrigin) {
  struct Row {
    TouchPhase phase;
    T type;
  };
  const Row rows[] = {{TouchPhase::Began, T::TouchDown},
                      {TouchPhase::Moved, T::TouchMove},
                      {TouchPhase::Ended, T::TouchUp},
                      {TouchPhase::Canceled, T::TouchCancel}};
  for (const Row& row : rows) {
    engine::PlatformEvent out;
    ASSERT_TRUE(SdlEngineWindow::Convert(Touch(row.phase, 3, 10, 20), 100, out));
    EXPECT_EQ(out.type, row.type);
    EXPECT_EQ(out.fingerId, 3);
    // With a height of 100, an input y of 20 becomes 100 - 20 = 80; x passes through.
    EXPECT_EQ(out.position, glm::vec2(10, 80));
  }
}

TEST(SdlEngineWindow, MouseButtonsWheelKeysAndText) {
  engine::PlatformEvent out;
  InputEvent e;
  e.type = InputEvent::Type::MouseButton;
  e.down = true;
  e.x = 5;
  e.y = 0;
  struct Button {
    int sdl;
    engine::MouseButton engine;
  };
  for (const Button b : {Button{1, engine::MouseButton::Left}, Button{2, engine::MouseButton::Middle},
                         Button{3, engine::MouseButton::Right}}) {
    e.button = b.sdl;
    ASSERT_TRUE(SdlEngineWindow::Convert(e, 50, out));
    EXPECT_EQ(out.type, T::MouseDown);
    EXPECT_EQ(out.button, b.engine);
    // The flip is height - y, not height - 1 - y, so the top row of a 50-high window gives 50.
    EXPECT_EQ(out.position, glm::vec2(5, 50));
  }
  e.button = 4;
  EXPECT_FALSE(SdlEngineWindow::Convert(e, 50, out));

  InputEvent wheel;
  wheel.type = InputEvent::Type::Wheel;
  wheel.wheelY = 1.5f;
  ASSERT_TRUE(SdlEngineWindow::Convert(wheel, 50, out));
  EXPECT_EQ(out.type, T::MouseWheel);
  EXPECT_EQ(out.wheel, glm::vec2(0, 1.5f));

  InputEvent key;
  key.type = InputEvent::Type::Key;
  key.key = SDLK_ESCAPE;
  key.down = true;
  ASSERT_TRUE(SdlEngineWindow::Convert(key, 50, out));
  EXPECT_EQ(out.type, T::KeyDown);
  EXPECT_EQ(out.key, engine::Key::Escape);
  key.repeat = true;
  EXPECT_FALSE(SdlEngineWindow::Convert(key, 50, out));  // held keys are already down
  // Cleared first, or the refusal below could come from the repeat flag instead of the unmapped
  // key.
  key.repeat = false;
  key.key = SDLK_CAPSLOCK;
  EXPECT_FALSE(SdlEngineWindow::Convert(key, 50, out));

  InputEvent text;
  text.type = InputEvent::Type::Text;
  // The three bytes are one UTF-8 character; snprintf bounds the copy by the array and ends it
  // with a zero byte.
  std::snprintf(text.text, sizeof(text.text), "%s", "\xea\xb0\x80");
  ASSERT_TRUE(SdlEngineWindow::Convert(text, 50, out));
  EXPECT_EQ(out.type, T::TextInput);
  EXPECT_EQ(out.text, "\xea\xb0\x80");
}

TEST(KeyMap, LettersDigitsFunctionKeysAndNamedKeys) {
  struct Row {
    int sdl;
    engine::Key key;
  };
  // Both ends of the letter, digit and function-key ranges are here, where an off-by-one would
  // show. F13 lies just past the last mapped function key and must come out as Unknown.
  const Row rows[] = {{SDLK_a, engine::Key::A},         {SDLK_z, engine::Key::Z},
                      {SDLK_0, engine::Key::Num0},      {SDLK_9, engine::Key::Num9},
                      {SDLK_F1, engine::Key::F1},       {SDLK_F12, engine::Key::F12},
                      {SDLK_KP_ENTER, engine::Key::Return}, {SDLK_EQUALS, engine::Key::Plus},
                      {SDLK_LEFT, engine::Key::Left},   {SDLK_PAGEDOWN, engine::Key::PageDown},
                      {SDLK_RCTRL, engine::Key::RightControl}, {SDLK_F13, engine::Key::Unknown}};
  for (const Row& r : rows) EXPECT_EQ(KeyFromSdl(r.sdl), r.key) << r.sdl;
}

}  // namespace
}  // namespace platform
