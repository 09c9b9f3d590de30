/*
 * Drives a real SDL window with synthetic SDL events and checks both the engine events that come
 * out and the window's own state. The event tests share one path: drain the queue, push an SDL
 * event or resize, poll once, then inspect the returned list and the window's getters. The window
 * changes state while polling, so each check has to follow a poll. The last test instead draws
 * thousands of frames without pause and measures queued frames and resident memory.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "e2e_env.h"

namespace platform::e2e {
namespace {

class SdlWindowTest : public WindowTest {
 protected:
  // Returns only what this one poll produced, because the vector starts empty on each call.
  std::vector<InputEvent> Poll() {
    std::vector<InputEvent> out;
    window_->PollEvents(out);
    return out;
  }
  // Fields not set here stay zero, the window ID included. SDL copies the event into its queue, so
  // the local may go out of scope.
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
  // Drains whatever opening the window queued, so the later polls hold only what this test pushes.
  Poll();
  ASSERT_TRUE(window_->Focused());
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&press);
  // The press must be processed before focus is lost; otherwise no touch would be in progress to
  // cancel.
  Poll();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  const std::vector<InputEvent> lost = Poll();
  EXPECT_FALSE(window_->Focused());
  EXPECT_TRUE(Has(lost, InputEvent::Type::FocusLost));
  ASSERT_FALSE(lost.empty());
  // The cancellation has to be the first event, ahead of FocusLost, so a listener can end its
  // touch before it reacts to the pause.
  EXPECT_EQ(lost[0].type, InputEvent::Type::Touch);
  EXPECT_EQ(lost[0].phase, TouchPhase::Canceled);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(Has(Poll(), InputEvent::Type::FocusGained));
  EXPECT_TRUE(window_->Focused());
}

TEST_F(SdlWindowTest, F11TogglesFullscreenAndIsNotPassedOn) {
  Poll();
  ASSERT_FALSE(window_->Fullscreen());
  // Press and release go through one poll. Fullscreen still being on afterwards shows that the
  // release does not toggle it back.
  PushKey(SDLK_F11, true);
  PushKey(SDLK_F11, false);
  const std::vector<InputEvent> events = Poll();
  EXPECT_TRUE(window_->Fullscreen());
  EXPECT_FALSE(Has(events, InputEvent::Type::Key));
  PushKey(SDLK_F11, true);
  Poll();
  EXPECT_FALSE(window_->Fullscreen());
  // An ordinary key must come through, which shows that the missing Key event above is due to F11
  // and not to keys being dropped altogether.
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
  // Each Resized event in the batch must carry the final size, so an intermediate size would fail
  // here.
  for (const InputEvent& e : events) {
    if (e.type != InputEvent::Type::Resized) continue;
    EXPECT_EQ(e.width, 100);
    EXPECT_EQ(e.height, 80);
  }
}

// Resident memory of this process in bytes, from /proc/self/statm.
long long ResidentBytes() {
  // The first two fields of statm are total and resident size, counted in pages. With 4096-byte
  // pages, 5000 resident pages give 20,480,000 bytes. A failure to open or parse gives -1.
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long long size = 0, resident = -1;
  if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro, while Clang answers through __has_feature. That test sits in a nested
// #if because a preprocessor without __has_feature could not parse the call in the same condition.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Frames drawn and swapped as fast as the loop goes, with nothing reading
// them back: a driver that draws on its own threads must not be let to queue
// them all (with llvmpipe that grew by megabytes a frame, without end).
TEST_F(SdlWindowTest, SwappingAsFastAsPossibleKeepsFramesInFlightAndMemoryBounded) {
  Open(false, 480, 270);
  EXPECT_FALSE(window_->HasVsync());  // offscreen: nothing waits for a display
  EXPECT_GT(window_->RefreshRate(), 0);
  const MeshId cube = MakeCube(*renderer_, glm::vec4(0.8f, 0.3f, 0.2f, 1));
  const glm::mat4 view = glm::lookAtLH(glm::vec3(0, 6, -12), glm::vec3(0), glm::vec3(0, 1, 0));
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 480.0f / 270.0f, 0.1f, 100.0f);
  const glm::vec4 sky(0.3f, 0.5f, 0.8f, 1);
  const auto frame = [&](int n) {
    renderer_->BeginPass(kNone, 480, 270, &sky, true);
    renderer_->SetCamera(view, proj);
    for (int i = 0; i < 64; ++i) {
      // Lays the 64 cubes out as an 8 by 8 grid centred on the origin: i = 0 lands at (-3.5, 0,
      // -3.5) and i = 63 at (3.5, 0, 3.5).
      const glm::vec3 at(static_cast<float>(i % 8) - 3.5f, 0, static_cast<float>(i / 8) - 3.5f);
      // The rotation applies before the translation, so each cube turns about its own centre, by
      // one radian every 100 frames.
      renderer_->DrawMesh(cube, glm::rotate(glm::translate(glm::mat4(1), at), 0.01f * n, glm::vec3(0, 1, 0)),
                          glm::vec4(1));
    }
    renderer_->EndPass();
    window_->SwapBuffers();
  };
  int most = 0;
  // These 300 frames let start-up allocations settle before the first memory reading, so they do
  // not count as growth.
  for (int n = 0; n < 300; ++n) frame(n);
  const long long before = ResidentBytes();
  ASSERT_GT(before, 0);
  for (int n = 300; n < 2300; ++n) {
    frame(n);
    // The peak is kept because a single reading after the loop could miss a queue that grew and
    // then drained.
    most = std::max(most, window_->FramesInFlight());
  }
  const long long after = ResidentBytes();
  EXPECT_LE(most, SdlWindow::kMaxFramesInFlight);
  if (kAddressSanitizer) {
    // Freed blocks wait in the sanitizer's quarantine (256 MiB by default)
    // before they are reused, so resident memory climbs whatever the driver
    // does; the frame count above still holds.
    std::printf("resident memory not compared: AddressSanitizer holds freed memory back (%lld to %lld MiB)\n",
                before >> 20, after >> 20);
  } else {
    // The allowance is 24 MiB over 2000 frames, about 12 KiB a frame. A driver keeping one
    // megabyte per frame would pass it after some 24 frames.
    EXPECT_LT(after - before, 24ll << 20) << "resident memory grew from " << (before >> 20) << " MiB to "
                                          << (after >> 20) << " MiB over 2000 frames";
  }
  renderer_->DestroyMesh(cube);
}

}  // namespace
}  // namespace platform::e2e
