#include "platform/sdl/library_logs.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log.h"

namespace platform {
namespace {

void SdlToLog(void*, int, SDL_LogPriority priority, const char* message) {
  std::string line = "SDL: ";
  line += message ? message : "";
  if (priority >= SDL_LOG_PRIORITY_ERROR) {
    engine::Debug::LogError(line);
  } else if (priority == SDL_LOG_PRIORITY_WARN) {
    engine::Debug::LogWarning(line);
  } else {
    engine::Debug::WriteToFileOnly(line);
  }
}

// The handler type of ALSA's snd_lib_error_set_handler, in the form ALSA's
// own default handler prints.
void AlsaToLogFile(const char* file, int line, const char* function, int err, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  char full[768];
  std::snprintf(full, sizeof full, "ALSA lib %s:%d:(%s) %s%s%s", file ? file : "?", line, function ? function : "?",
                text, err ? ": " : "", err ? std::strerror(err < 0 ? -err : err) : "");
  engine::Debug::WriteToFileOnly(full);
}

// The handler type of Wayland's wl_log_set_handler_client.
void WaylandToLogFile(const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == '\n') text[--n] = '\0';
  engine::Debug::WriteToFileOnly(std::string("wayland: ") + text);
}

// Installs handler through setter in library, which SDL loads by this same
// name, so that both use one instance of it. The library stays loaded for
// the process's life: its handler must not go away under SDL.
template <class Result, class Handler>
void SetHandler(const char* library, const char* setter, Handler handler) {
  void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;  // not installed: SDL cannot use it either
  using Setter = Result (*)(Handler);
  if (void* symbol = dlsym(lib, setter)) reinterpret_cast<Setter>(symbol)(handler);
}

}  // namespace

void RouteLibraryLogs() {
  static bool done = false;
  if (done) return;
  done = true;
  SDL_LogSetOutputFunction(SdlToLog, nullptr);
  SetHandler<int>("libasound.so.2", "snd_lib_error_set_handler", &AlsaToLogFile);
  // Wayland is only loaded when SDL may try it.
  const char* video = std::getenv("SDL_VIDEODRIVER");
  if (!video || !*video || std::strstr(video, "wayland")) {
    SetHandler<void>("libwayland-client.so.0", "wl_log_set_handler_client", &WaylandToLogFile);
  }
}

}  // namespace platform
