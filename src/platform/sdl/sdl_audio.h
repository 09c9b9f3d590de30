#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/sdl/mixer.h"

namespace platform {

// The sound card. Mixing happens on the calling (main) thread: each Update
// mixes what the device needs to keep about kLatencySeconds of sound queued
// and queues it with SDL, so no state is shared with SDL's audio thread.
//
// Without a sound device (none present, none permitted, or SDL_AUDIODRIVER
// naming one that fails) Open reports why and the object stays silent:
// Update then advances the voices by the elapsed time as if they had been
// heard, so sounds still end on time and nothing else notices.
class SdlAudio {
 public:
  static constexpr double kLatencySeconds = 0.06;
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;

  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the default device. False with a one-line reason when there is
  // none; the object is still usable.
  bool Open(std::string& error);
  bool HasDevice() const { return device_ != 0; }
  const Mixer& GetMixer() const { return mixer_; }
  void SetMasterVolume(float volume) { mixer_.SetMasterVolume(volume); }

  // dt: seconds since the previous call, used only without a device.
  void Update(std::span<Voice> voices, double dt);
  // Stops the device consuming sound (the game is in the background).
  void SetPaused(bool paused);

 private:
  Mixer mixer_;
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  bool paused_ = false;
  double pendingFrames_ = 0;
  std::vector<float> mix_;
  std::vector<std::int16_t> out_;
};

}  // namespace platform
