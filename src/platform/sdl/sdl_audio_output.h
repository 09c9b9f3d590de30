#pragma once

#include <span>
#include <string>

#include "platform/sdl/mixer_output.h"
#include "platform/sdl/sdl_audio.h"

namespace platform {

// The engine's audio output on the SDL device (see MixerOutput).
class SdlAudioOutput : public MixerOutput {
 public:
  // Opens the sound device; false with the reason when there is none (the
  // output then stays silent but keeps time).
  bool Open(std::string& error) { return audio_.Open(error); }
  bool HasDevice() const { return audio_.HasDevice(); }
  // While paused (the game window in the background) the device takes no
  // sound and no voice advances.
  void SetDevicePaused(bool paused) { audio_.SetPaused(paused); }

 protected:
  void Update(std::span<Voice> voices, double seconds) override { audio_.Update(voices, seconds); }

 private:
  SdlAudio audio_;
};

}  // namespace platform
