#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "platform/gl/gl_surface.h"

namespace platform {

// The page's canvas as the engine's window, with a WebGL 2 context current
// on it. Input comes from the browser's events through emscripten's html5
// API: mouse, wheel, touch (each finger by its identifier) and keys, with
// positions in drawable pixels from the lower-left corner. The drawable
// follows the canvas's displayed size times the device-pixel ratio, checked
// on every poll, so a resized window or a phone turned sideways gives one
// Resize event and sharp pixels.
class WebWindow : public engine::Window, public GlSurface {
 public:
  // The canvas is found by CSS selector ("#canvas"). Null with a one-line
  // reason when the browser offers no WebGL 2 context.
  static std::unique_ptr<WebWindow> Open(const char* canvas, std::string& error);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  void PollEvents(std::vector<engine::PlatformEvent>& out) override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  void SetTitle(const char* title) override;
  void SetFullscreen(bool fullscreen) override;

  int DrawableWidth() const override { return width_; }
  int DrawableHeight() const override { return height_; }
  // The browser shows the canvas when the frame's callback returns.
  void SwapBuffers() override {}

  // False while the page is hidden (another tab, a minimised window).
  bool Visible() const { return visible_; }

  // Called from the browser's event callbacks.
  void Push(engine::PlatformEvent event) { pending_.push_back(std::move(event)); }
  // A CSS-pixel position on the canvas in drawable pixels, y up.
  engine::PlatformEvent At(engine::PlatformEvent::Type type, double cssX, double cssY) const;
  void SetVisible(bool visible);

 private:
  WebWindow() = default;
  void UpdateSize(bool report);

  std::string canvas_;
  int context_ = 0;
  int width_ = 0, height_ = 0;
  double ratio_ = 1;
  bool visible_ = true;
  std::vector<engine::PlatformEvent> pending_;
};

}  // namespace platform
