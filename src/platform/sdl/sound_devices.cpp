#include "platform/sdl/sound_devices.h"

#include <cstdlib>
#include <string>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#endif

namespace platform {

#if defined(__linux__) && !defined(__ANDROID__)
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A directory of this user's (a runtime directory of another user's, as
// when a root shell keeps a desktop user's XDG_RUNTIME_DIR, holds no server
// this process may use).
bool OwnDirectory(const char* path) {
  struct stat st {};
  return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// An ALSA playback device node (/dev/snd/pcmC0D0p and the like).
bool AlsaPlaybackDevice() {
  DIR* dir = ::opendir("/dev/snd");
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::size_t n = std::strlen(entry->d_name);
    if (n > 4 && std::strncmp(entry->d_name, "pcmC", 4) == 0 && entry->d_name[n - 1] == 'p') {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Without a runtime directory PulseAudio keeps its socket in
// <machine id>-runtime/native under its configuration directory.
bool PulseFallbackSocket(const std::string& config) {
  DIR* dir = ::opendir(config.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "-runtime") == 0 && Exists(config + "/" + name + "/native")) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

bool SoundDevicesMayExist() {
  if (Set("SDL_AUDIODRIVER")) return true;
  // Servers named outright.
  for (const char* name : {"PULSE_SERVER", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "JACK_DEFAULT_SERVER",
                           "AUDIODEVICE", "ALSA_CONFIG_PATH"}) {
    if (Set(name)) return true;
  }
  if (AlsaPlaybackDevice() || Exists("/dev/dsp")) return true;
  // ALSA configuration may send the default device anywhere (a network
  // sink, a Bluetooth headset, a file).
  const char* home = std::getenv("HOME");
  const std::string homeDir = home && home[0] == '/' ? home : "";
  if (Exists("/etc/asound.conf") || (!homeDir.empty() && Exists(homeDir + "/.asoundrc"))) return true;
  // Sound servers: this user's in its runtime directory, PulseAudio's
  // fallback without one, and the system-wide ones.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (OwnDirectory(runtime)) {
    const std::string dir = runtime;
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
      if (Exists(dir + socket)) return true;
    }
  } else if (!Set("XDG_RUNTIME_DIR") && !homeDir.empty() && PulseFallbackSocket(homeDir + "/.config/pulse")) {
    return true;
  }
  for (const char* path : {"/run/pulse/native", "/var/run/pulse/native", "/tmp/sndio"}) {
    if (Exists(path)) return true;
  }
  return false;
}

#else

bool SoundDevicesMayExist() { return true; }

#endif

}  // namespace platform
