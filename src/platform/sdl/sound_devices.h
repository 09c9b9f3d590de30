#pragma once

namespace platform {

// Whether this machine may have somewhere to play sound: false only when
// nothing at all is there (no ALSA playback device and no ALSA configuration
// of the user's or the system's that could route elsewhere, no OSS device,
// and no PulseAudio, PipeWire or sndio server of this user or the
// system), as in containers and on build machines. SDL is then not asked at
// all, so its back ends do not fill the terminal with their failed probes.
// True whenever SDL_AUDIODRIVER names a driver: the person chose. Always
// true off desktop Linux, where SDL knows best.
bool SoundDevicesMayExist();

}  // namespace platform
