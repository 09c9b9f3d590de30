/*
 * Feeds hand-built SDL events into SDL's real queue, runs engine frames and checks the touches,
 * mouse state and keys that the engine's static Input then reports. The fixture puts an engine on
 * top of the window opened by WindowTest, and the helpers build and push the events. A pushed
 * event shows in Input only after a later Frame call, so each test pushes first, runs a frame and
 * then asserts.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "e2e_env.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "platform/sdl/engine_window.h"

namespace platform::e2e {
namespace {

// SDL events pushed into the real queue, seen by the engine's Input.
class EngineInputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A failed ASSERT inside Open returns from Open alone, so without this check a null window_
    // would be dereferenced below.
    if (HasFatalFailure()) return;
    engine::EngineConfig config;
    config.settingsPath = ":memory:";
    engine_ = std::make_unique<engine::Engine>(config);
    engineWindow_ = std::make_unique<SdlEngineWindow>(*window_);
    // The engine gets a raw pointer, so engineWindow_ must outlive its use there. The null second
    // entry is the render backend: these tests read input, not pixels.
    engine_->SetPlatform({engineWindow_.get(), nullptr, nullptr, nullptr});
    engine_->Frame(1.0 / 60.0);
  }
  void TearDown() override {
    // Reverse of setup: the engine goes before the window it points to, and that before window_.
    // Default member destruction would drop engineWindow_ first.
    engine_.reset();
    engineWindow_.reset();
    WindowTest::TearDown();
  }
  // Taken by value so that a temporary can be passed; SDL copies the event into its queue.
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // Frames run and how many of them saw the left button go down.
  int FramesWithPress(int frames) {
    int presses = 0;
    for (int i = 0; i < frames; ++i) {
      engine_->Frame(1.0 / 60.0);
      presses += engine::Input::GetMouseButtonDown(0) ? 1 : 0;
    }
    return presses;
  }

  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<SdlEngineWindow> engineWindow_;
};

TEST_F(EngineInputTest, MouseClickIsOnePressAndTouchZero) {
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 40, 30));
  engine_->Frame(1.0 / 60.0);
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
  // Origin lower left: y = 120 - 30.
  EXPECT_EQ(engine::Input::GetTouch(0).position, glm::vec2(40, 90));
  EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
  EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(40, 90));
  Push(Mouse(SDL_MOUSEMOTION, 50, 30));
  Push(Mouse(SDL_MOUSEBUTTONUP, 50, 30));
  // The press was already reported in the frame above, so neither the drag nor the release may
  // count as another.
  EXPECT_EQ(FramesWithPress(3), 0);
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST_F(EngineInputTest, AFingerIsOneTouchEvenWithSdlsMouseCopy) {
  // A touch screen: SDL reports the finger and, unless told not to, a mouse
  // press made from it; the game must see one contact and one press.
  Push(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
  // Same spot as the finger: 0.5 of 160 x 120 is (80, 60). SDL_TOUCH_MOUSEID marks the event as
  // made from a touch.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 80, 60, SDL_TOUCH_MOUSEID));
  engine_->Frame(1.0 / 60.0);
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(engine::Input::GetTouch(0).position, glm::vec2(80, 60));
  EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
  Push(Finger(SDL_FINGERDOWN, 78, 0.25f, 0.25f));
  engine_->Frame(1.0 / 60.0);
  ASSERT_EQ(engine::Input::touchCount(), 2);
  // SDL's ids 77 and 78 arrive as 0 and 1.
  EXPECT_EQ(engine::Input::GetTouch(1).fingerId, 1);
  Push(Finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
  Push(Mouse(SDL_MOUSEBUTTONUP, 80, 60, SDL_TOUCH_MOUSEID));
  Push(Finger(SDL_FINGERUP, 78, 0.25f, 0.25f));
  EXPECT_EQ(FramesWithPress(3), 0);
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST_F(EngineInputTest, WheelAndKeysReachTheEngine) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // The integer y stays 0, so the expected delta of 1 has to come from preciseY.
  wheel.wheel.preciseY = 1;
  Push(wheel);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_LEFT;
  Push(key);
  engine_->Frame(1.0 / 60.0);
  EXPECT_EQ(engine::Input::mouseScrollDelta(), glm::vec2(0, 1));
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Left));
  EXPECT_TRUE(engine::Input::GetKey(engine::Key::Left));
}

}  // namespace
}  // namespace platform::e2e
