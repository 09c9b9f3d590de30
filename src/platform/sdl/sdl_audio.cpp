/*
 * Feeds the mixer's output to an SDL audio queue, or only moves the voices' cursors while no
 * device is open. Open may be called again after a failure, since it keeps what was already
 * started. Update tops the queue up to a fixed length, so with a device the sound card sets the
 * pace and dt is ignored.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/library_logs.h"
#include "platform/sdl/sound_devices.h"

namespace platform {

SdlAudio::SdlAudio() : mixer_(kRate, kChannels) {}

// The device must be closed before the subsystem it belongs to.
SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open(std::string& error) {
  if (device_) return true;
  RouteLibraryLogs();
  if (!SoundDevicesMayExist()) {
    error = "no sound device";
    return false;
  }
  // Remembered separately from the device, so that retrying after a failed device open does not
  // initialise the subsystem twice.
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("no sound: ") + SDL_GetError();
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the main thread
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to the device's format itself, so the
  // mixer's rate and layout hold whatever the hardware is.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  // SDL opens devices paused, so this call starts playback, or keeps it held if SetPaused came
  // first.
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  return true;
}

void SdlAudio::SetPaused(bool paused) {
  paused_ = paused;
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::Update(std::span<Voice> voices, double dt) {
  if (!device_) {
    // Written as !(dt > 0) so that NaN is rejected too.
    if (paused_ || !(dt > 0) || !std::isfinite(dt)) return;
    pendingFrames_ += dt * kRate;
    const int frames = static_cast<int>(pendingFrames_);
    // The fraction is carried over: 480.48 frames advance the voices by 480 and leave 0.48, so
    // short updates do not lose time.
    pendingFrames_ -= frames;
    mixer_.Advance(voices, frames);
    return;
  }
  if (paused_) return;
  const int frameBytes = static_cast<int>(sizeof(std::int16_t)) * kChannels;
  const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_)) / frameBytes;
  const int target = static_cast<int>(kLatencySeconds * kRate);
  // The target is 0.06 * 48000 = 2880 frames; with 2000 still queued, 880 are mixed.
  const int frames = std::min(target - queued, target);
  if (frames <= 0) return;
  const std::size_t n = static_cast<std::size_t>(frames) * kChannels;
  // The buffers only grow, so they may be longer than this block; the spans below limit the work
  // to n samples.
  if (mix_.size() < n) {
    mix_.resize(n);
    out_.resize(n);
  }
  mixer_.Mix(voices, std::span<float>(mix_.data(), n));
  Mixer::ToS16(std::span<const float>(mix_.data(), n), std::span<std::int16_t>(out_.data(), n));
  SDL_QueueAudio(device_, out_.data(), static_cast<Uint32>(n * sizeof(std::int16_t)));
}

}  // namespace platform
