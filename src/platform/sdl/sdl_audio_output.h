#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/platform.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/sdl_audio.h"

namespace platform {

// The engine's audio output on the SDL device: every playing source is a
// voice of the mixer, whose play cursor advances as it is mixed (or, with no
// device, by the time the engine passes to Advance). A voice that reaches its
// end without looping, or is stopped, is gone: Exists turns false.
class SdlAudioOutput : public engine::AudioOutput {
 public:
  SdlAudioOutput();
  // Opens the sound device; false with the reason when there is none (the
  // output then stays silent but keeps time).
  bool Open(std::string& error) { return audio_.Open(error); }
  bool HasDevice() const { return audio_.HasDevice(); }
  // While paused (the game window in the background) the device takes no
  // sound and no voice advances.
  void SetDevicePaused(bool paused) { audio_.SetPaused(paused); }
  int VoiceCount() const { return static_cast<int>(voices_.size()); }

  VoiceId Play(std::shared_ptr<const engine::AudioClip> clip, int64_t startFrame, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetLoop(VoiceId voice, bool loop) override;
  void Seek(VoiceId voice, int64_t frame) override;
  bool Exists(VoiceId voice) const override;
  int64_t Position(VoiceId voice) const override;
  void Advance(double seconds) override;

 private:
  int Find(VoiceId voice) const;

  SdlAudio audio_;
  std::vector<VoiceId> ids_;
  std::vector<std::shared_ptr<const engine::AudioClip>> clips_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
};

}  // namespace platform
