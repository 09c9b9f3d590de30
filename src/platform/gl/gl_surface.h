#pragma once

namespace platform {

// Where a GL renderer's frames go: the drawable of a window whose GL context
// is current, and the way to show a finished frame (a swap on the desktop;
// nothing in a browser, which shows the canvas once the frame's callback
// returns).
class GlSurface {
 public:
  virtual ~GlSurface() = default;
  virtual int DrawableWidth() const = 0;
  virtual int DrawableHeight() const = 0;
  virtual void SwapBuffers() = 0;
};

}  // namespace platform
