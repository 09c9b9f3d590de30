#pragma once

#include <vector>

#include "engine/platform.h"
#include "platform/sdl/input_events.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

// The SDL window as the engine sees it: events in the engine's vocabulary,
// positions in drawable pixels from the lower-left corner.
class SdlEngineWindow : public engine::Window {
 public:
  explicit SdlEngineWindow(SdlWindow& window) : window_(window) {}
  void PollEvents(std::vector<engine::PlatformEvent>& out) override;
  int width() const override { return window_.DrawableWidth(); }
  int height() const override { return window_.DrawableHeight(); }
  void SetTitle(const char* title) override;
  void SetFullscreen(bool fullscreen) override { window_.SetFullscreen(fullscreen); }

  // Converts one backend event (tests feed these directly).
  static bool Convert(const InputEvent& in, int drawableHeight, engine::PlatformEvent& out);

 private:
  SdlWindow& window_;
  std::vector<InputEvent> scratch_;
};

}  // namespace platform
