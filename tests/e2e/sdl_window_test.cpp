#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "e2e_env.h"

namespace platform::e2e {
namespace {

class SdlWindowTest : public WindowTest {
 protected:
  std::vector<InputEvent> Poll() {
    std::vector<InputEvent> out;
    window_->PollEvents(out);
    return out;
  }
  static void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }
  static void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  static bool Has(const std::vector<InputEvent>& events, InputEvent::Type type) {
    for (const InputEvent& e : events) {
      if (e.type == type) return true;
    }
    return false;
  }
};

TEST_F(SdlWindowTest, LosingFocusPausesAndEndsTouchesInProgress) {
  Poll();
  ASSERT_TRUE(window_->Focused());
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&press);
  Poll();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  const std::vector<InputEvent> lost = Poll();
  EXPECT_FALSE(window_->Focused());
  EXPECT_TRUE(Has(lost, InputEvent::Type::FocusLost));
  ASSERT_FALSE(lost.empty());
  EXPECT_EQ(lost[0].type, InputEvent::Type::Touch);
  EXPECT_EQ(lost[0].phase, TouchPhase::Canceled);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(Has(Poll(), InputEvent::Type::FocusGained));
  EXPECT_TRUE(window_->Focused());
}

TEST_F(SdlWindowTest, F11TogglesFullscreenAndIsNotPassedOn) {
  Poll();
  ASSERT_FALSE(window_->Fullscreen());
  PushKey(SDLK_F11, true);
  PushKey(SDLK_F11, false);
  const std::vector<InputEvent> events = Poll();
  EXPECT_TRUE(window_->Fullscreen());
  EXPECT_FALSE(Has(events, InputEvent::Type::Key));
  PushKey(SDLK_F11, true);
  Poll();
  EXPECT_FALSE(window_->Fullscreen());
  PushKey(SDLK_a, true);
  EXPECT_TRUE(Has(Poll(), InputEvent::Type::Key));
}

TEST_F(SdlWindowTest, ClosingTheWindowAsksToQuit) {
  Poll();
  EXPECT_FALSE(window_->QuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_TRUE(Has(Poll(), InputEvent::Type::Quit));
  EXPECT_TRUE(window_->QuitRequested());
}

TEST_F(SdlWindowTest, ResizingReportsTheNewDrawableSize) {
  Poll();
  window_->SetSize(100, 80);
  const std::vector<InputEvent> events = Poll();
  ASSERT_TRUE(Has(events, InputEvent::Type::Resized));
  EXPECT_EQ(window_->DrawableWidth(), 100);
  EXPECT_EQ(window_->DrawableHeight(), 80);
  for (const InputEvent& e : events) {
    if (e.type != InputEvent::Type::Resized) continue;
    EXPECT_EQ(e.width, 100);
    EXPECT_EQ(e.height, 80);
  }
}

}  // namespace
}  // namespace platform::e2e
