#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/library_logs.h"

namespace platform {
namespace {

void RequestContext(bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// The shared objects loaded into the process, by name.
std::vector<std::string> LoadedObjects() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// Keeps what opening the first window loaded (the GL library, its driver
// and theirs) mapped until the process ends, as the window and its context
// live about as long. GL drivers keep a few blocks of their own until exit;
// unloaded at the last window's close they would turn into nameless leaks
// for the leak checker of a sanitizer build, which can then no longer tell
// them apart from ours. Loaded, the blocks stay reachable from the driver,
// and anything the driver truly drops still names its module.
void KeepLoaded(const std::vector<std::string>& before) {
  for (const std::string& name : LoadedObjects()) {
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    // RTLD_NOLOAD takes a reference only to what is loaded already, and
    // RTLD_NODELETE keeps the object when SDL's last reference goes.
    dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace

const char* NoDisplayHelp() {
  return "battlesim: no display to open the game window on.\n"
         "  Run it on a desktop session (X11 or Wayland, with DISPLAY or WAYLAND_DISPLAY set),\n"
         "  or render without a screen: SDL_VIDEODRIVER=offscreen battlesim --screenshot shot.png,\n"
         "  or use the headless tools: battlesim-cli --help\n";
}

WindowPlacement FitWindow(int width, int height, int areaX, int areaY, int areaWidth, int areaHeight) {
  WindowPlacement p;
  p.width = width;
  p.height = height;
  const int roomW = areaWidth;
  const int roomH = areaHeight - kTitleBarRoom;
  if (width <= roomW && height <= roomH) return p;
  if (roomW <= 0 || roomH <= 0 || width <= 0 || height <= 0) return p;
  const double scale = std::min(static_cast<double>(roomW) / width, static_cast<double>(roomH) / height);
  p.width = std::max(1, static_cast<int>(width * scale));
  p.height = std::max(1, static_cast<int>(height * scale));
  p.centred = false;
  p.x = areaX + std::max(0, (roomW - p.width) / 2);
  p.y = areaY + kTitleBarRoom + std::max(0, (roomH - p.height) / 2);
  return p;
}

namespace {

// Drivers without a screen have no display to fit: their window is the size asked.
bool HasScreen(const char* driver) {
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

WindowPlacement PlaceOnDisplay(int display, int width, int height) {
  SDL_Rect area{};
  if (!HasScreen(SDL_GetCurrentVideoDriver()) || SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 ||
      area.h <= 0) {
    WindowPlacement p;
    p.width = width;
    p.height = height;
    return p;
  }
  return FitWindow(width, height, area.x, area.y, area.w, area.h);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, WindowStatus& status, std::string& error) {
  // A touch must not also arrive as a mouse click, nor the mouse as a touch;
  // InputTranslator turns the mouse into a touch itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Holding a finger on a window must not stop the game clock.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  RouteLibraryLogs();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool explicitDriver = chosen && *chosen;
  const std::vector<std::string> loadedBefore = LoadedObjects();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    status = explicitDriver ? WindowStatus::Failed : WindowStatus::NoDisplay;
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // SDL falls back to its offscreen driver when there is no display; that is
  // wanted only when asked for (tests, screenshots on servers).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!explicitDriver && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    status = WindowStatus::NoDisplay;
    error = "no display";
    return nullptr;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  for (bool es : {false, true}) {
    if (options.es && !es) continue;
    RequestContext(es);
    const WindowPlacement place = PlaceOnDisplay(0, options.width, options.height);
    w->window_ = SDL_CreateWindow(options.title.c_str(), place.centred ? SDL_WINDOWPOS_CENTERED : place.x,
                                  place.centred ? SDL_WINDOWPOS_CENTERED : place.y, place.width, place.height, flags);
    if (!w->window_) break;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->es_ = es;
      break;
    }
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->window_ || !w->context_) {
    status = WindowStatus::Failed;
    error = std::string("cannot open an OpenGL 3.3 or OpenGL ES 3.0 window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  KeepLoaded(loadedBefore);
  GLint viewport[2] = {0, 0};
  GLint renderbuffer = 0;
  GLint texture = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  w->maxDrawableW_ = std::min({viewport[0], renderbuffer, texture});
  w->maxDrawableH_ = std::min({viewport[1], renderbuffer, texture});
  if (options.vsync) {
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  // The offscreen driver swaps pbuffers, which never wait for a display.
  if (driver && std::strcmp(driver, "offscreen") == 0) w->vsync_ = false;
  w->fenceSupport_ = epoxy_gl_version() >= (w->es_ ? 30 : 32) || epoxy_has_gl_extension("GL_ARB_sync");
  w->fullscreen_ = options.fullscreen;
  w->UpdateSize();
  status = WindowStatus::Ok;
  return w;
}

// Goes from the inside out: fences belong to the context, the context to the window, and the
// window to the video subsystem. The null checks cover an Open that failed halfway.
SdlWindow::~SdlWindow() {
  if (context_) DeleteFences();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* SdlWindow::VideoDriver() const { return SDL_GetCurrentVideoDriver(); }

void SdlWindow::UpdateSize() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  windowW_ = w;
  windowH_ = h;
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  if (drawableW_ <= 0 || drawableH_ <= 0) {
    drawableW_ = std::max(w, 1);
    drawableH_ = std::max(h, 1);
  }
  input_.SetDrawableSize(drawableW_, drawableH_);
  input_.SetScale(w > 0 ? static_cast<float>(drawableW_) / static_cast<float>(w) : 1.0f,
                  h > 0 ? static_cast<float>(drawableH_) / static_cast<float>(h) : 1.0f);
}

// fullscreen_ changes only if SDL accepts the switch, so the next F11 toggles from the real state.
void SdlWindow::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  UpdateSize();
}

void SdlWindow::PollEvents(std::vector<InputEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: {
        quit_ = true;
        InputEvent ev;
        ev.type = InputEvent::Type::Quit;
        out.push_back(ev);
        break;
      }
      case SDL_WINDOWEVENT: {
        // Attaches the current drawable size, so a size change must call UpdateSize before
        // reporting.
        const auto report = [&](InputEvent::Type type) {
          InputEvent ev;
          ev.type = type;
          ev.width = drawableW_;
          ev.height = drawableH_;
          out.push_back(ev);
        };
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
            // SDL can send both SIZE_CHANGED and RESIZED for one change; the second finds the size
            // unchanged and reports nothing.
            const int oldW = drawableW_, oldH = drawableH_;
            UpdateSize();
            if (oldW != drawableW_ || oldH != drawableH_) report(InputEvent::Type::Resized);
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            // Minimising can bring several of these events, and the flag lets only the first
            // through. CancelAll comes before the report, so whatever it appends is read ahead of
            // FocusLost.
            if (focused_) {
              focused_ = false;
              input_.CancelAll(out);
              report(InputEvent::Type::FocusLost);
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            // A window that is still minimised does not count as focused, whichever event arrives.
            if (!focused_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) == 0) {
              focused_ = true;
              report(InputEvent::Type::FocusGained);
            }
            break;
          case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            report(InputEvent::Type::Quit);
            break;
          default:
            break;
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Both press and release of F11 are kept from the translator. Repeats are ignored, or
        // holding the key would flip the mode over and over.
        if (e.key.keysym.sym == SDLK_F11) {
          if (e.type == SDL_KEYDOWN && !e.key.repeat) SetFullscreen(!fullscreen_);
          break;
        }
        input_.Translate(e, out);
        break;
      default:
        input_.Translate(e, out);
        break;
    }
  }
}

void SdlWindow::SetTitle(const char* title) { SDL_SetWindowTitle(window_, title ? title : ""); }

void SdlWindow::SetSize(int width, int height) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  const WindowPlacement place = PlaceOnDisplay(display, width, height);
  SDL_SetWindowSize(window_, place.width, place.height);
  if (!place.centred) SDL_SetWindowPosition(window_, place.x, place.y);
}

// The fence is set after the swap so that it also covers the commands the swap itself issues.
void SdlWindow::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
  WaitForOldFrames();
}

int SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  // SDL gives a refresh rate of 0 when it is unknown, which falls through to 60.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60;
}

void SdlWindow::WaitForOldFrames() {
  if (!fenceSupport_) return;
  const GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!fence) return;
  // The ring has three slots and at most two are taken on entry, so this one is free. With head 2
  // and count 2, slots 2 and 0 are in use and the new fence goes to (2 + 2) % 3 = 1; the loop then
  // waits on slot 2 and moves the head to 0.
  fences_[static_cast<std::size_t>((fenceHead_ + fenceCount_) % static_cast<int>(fences_.size()))] = fence;
  ++fenceCount_;
  // A second is far beyond any frame; a driver that takes longer is hung,
  // and waiting on would only freeze the game with it.
  constexpr GLuint64 kTimeoutNs = 1000000000;
  while (fenceCount_ > kMaxFramesInFlight) {
    const GLsync oldest = static_cast<GLsync>(fences_[static_cast<std::size_t>(fenceHead_)]);
    // The flush bit sends the fence to the GPU if it is still buffered; otherwise the wait could
    // run to its timeout. The result is not examined: the fence is dropped either way, so the
    // count always comes back down to the limit.
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kTimeoutNs);
    glDeleteSync(oldest);
    fenceHead_ = (fenceHead_ + 1) % static_cast<int>(fences_.size());
    --fenceCount_;
  }
}

// Deletes without waiting, and needs the context to be current.
void SdlWindow::DeleteFences() {
  for (; fenceCount_ > 0; --fenceCount_) {
    glDeleteSync(static_cast<GLsync>(fences_[static_cast<std::size_t>(fenceHead_)]));
    fenceHead_ = (fenceHead_ + 1) % static_cast<int>(fences_.size());
  }
}

}  // namespace platform
