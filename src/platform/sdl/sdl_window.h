#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_surface.h"
#include "platform/sdl/input_events.h"
#include "platform/sdl/input_translator.h"

struct SDL_Window;

namespace platform {

struct WindowOptions {
  std::string title = "battlesim";
  int width = 1280;  // window size in screen coordinates; scaled down to fit the display
  int height = 720;
  bool fullscreen = false;  // desktop fullscreen
  bool vsync = true;
  bool es = false;  // ask for OpenGL ES 3.0 only, as phones have (tests use it)
};

enum class WindowStatus {
  Ok,
  NoDisplay,  // no display to show a window on; see NoDisplayHelp()
  Failed,     // a display, but no window or no usable OpenGL context
};

// The game's window with its OpenGL context, made current on the calling
// thread. Resizable and high-DPI aware (the drawable may be larger than the
// window); F11 toggles desktop fullscreen. Asks for OpenGL 3.3 core and
// falls back to OpenGL ES 3.0 where that is all the driver has.
//
// Opening the window initialises SDL's video subsystem, closing it shuts the
// subsystem down again; one window is open at a time.
//
// At most kMaxFramesInFlight swapped frames are left for the driver to
// finish: each swap sets a fence and waits for the oldest one beyond that.
// Without it a driver that draws on threads of its own (Mesa's llvmpipe, as
// the offscreen driver uses) queues every frame the game asks for and its
// memory grows without bound, and even a real GPU runs several frames behind
// the input.
class SdlWindow : public GlSurface {
 public:
  static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, WindowStatus& status, std::string& error);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Drains SDL's queue and appends what happened to out. Window changes are
  // handled here as well (size, focus, F11) and reported too.
  void PollEvents(std::vector<InputEvent>& out);
  // Presents the frame, then waits while more than kMaxFramesInFlight frames
  // are unfinished.
  void SwapBuffers() override;
  static constexpr int kMaxFramesInFlight = 2;
  int FramesInFlight() const { return fenceCount_; }
  // Whether swaps wait for the display's refresh; false when vsync was not
  // asked for, the driver refused it, or the driver has no display at all
  // (offscreen). The game then paces its frames itself.
  bool HasVsync() const { return vsync_; }
  // The display's refresh rate in frames per second (60 when unknown).
  int RefreshRate() const;

  bool QuitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  // False while the window is in the background or minimised; the game
  // pauses its clock meanwhile.
  bool Focused() const { return focused_; }
  bool Fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  void SetTitle(const char* title);
  // Window size in screen coordinates (a Resized event follows); a size
  // larger than the window's display is scaled down to fit it (FitWindow).
  void SetSize(int width, int height);
  // The window's size in screen coordinates (the drawable may hold more
  // pixels on a high-density display).
  int WindowWidth() const { return windowW_; }
  int WindowHeight() const { return windowH_; }
  int DrawableWidth() const override { return drawableW_; }
  int DrawableHeight() const override { return drawableH_; }
  // The largest drawable the context can render to and read back, a side
  // at a time: the smallest of its viewport, renderbuffer and texture limits.
  int MaxDrawableWidth() const { return maxDrawableW_; }
  int MaxDrawableHeight() const { return maxDrawableH_; }
  bool IsEs() const { return es_; }
  const char* VideoDriver() const;

 private:
  SdlWindow() = default;
  void UpdateSize();
  void WaitForOldFrames();
  void DeleteFences();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int maxDrawableW_ = 0;
  int maxDrawableH_ = 0;
  InputTranslator input_;
  int drawableW_ = 0, drawableH_ = 0;
  int windowW_ = 0, windowH_ = 0;
  bool quit_ = false;
  bool focused_ = true;
  bool fullscreen_ = false;
  bool es_ = false;
  bool vsync_ = false;
  bool fenceSupport_ = false;
  // GLsync of each unfinished frame, a ring starting at the oldest.
  std::array<void*, kMaxFramesInFlight + 1> fences_{};
  int fenceHead_ = 0;
  int fenceCount_ = 0;
};

// Where a window of the size asked for goes on a display whose usable area
// (without panels and docks) is given, in screen coordinates. A window that
// fits is left to be centred (centred = true). One larger than the area,
// title bar included, is scaled down keeping its shape until it fits, and
// placed inside the area, never above or left of it.
struct WindowPlacement {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool centred = true;
};
// Room kept above a scaled-down window for the title bar a window manager adds.
inline constexpr int kTitleBarRoom = 40;
WindowPlacement FitWindow(int width, int height, int areaX, int areaY, int areaWidth, int areaHeight);

// What to tell a person who started the game where no window can be shown.
const char* NoDisplayHelp();

}  // namespace platform
