#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/input_events.h"
#include "platform/sdl/input_translator.h"

struct SDL_Window;

namespace platform {

struct WindowOptions {
  std::string title = "battlesim";
  int width = 1280;  // window size in screen coordinates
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
class SdlWindow {
 public:
  static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, WindowStatus& status, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Drains SDL's queue and appends what happened to out. Window changes are
  // handled here as well (size, focus, F11) and reported too.
  void PollEvents(std::vector<InputEvent>& out);
  void SwapBuffers();

  bool QuitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  // False while the window is in the background or minimised; the game
  // pauses its clock meanwhile.
  bool Focused() const { return focused_; }
  bool Fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  void SetTitle(const char* title);
  // Window size in screen coordinates (a Resized event follows).
  void SetSize(int width, int height);
  int DrawableWidth() const { return drawableW_; }
  int DrawableHeight() const { return drawableH_; }
  bool IsEs() const { return es_; }
  const char* VideoDriver() const;

 private:
  SdlWindow() = default;
  void UpdateSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  InputTranslator input_;
  int drawableW_ = 0, drawableH_ = 0;
  bool quit_ = false;
  bool focused_ = true;
  bool fullscreen_ = false;
  bool es_ = false;
};

// What to tell a person who started the game where no window can be shown.
const char* NoDisplayHelp();

}  // namespace platform
