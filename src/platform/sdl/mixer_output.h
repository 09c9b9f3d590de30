#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/assets.h"
#include "engine/platform.h"
#include "platform/sdl/mixer.h"

namespace platform {

// The engine's audio output over a Mixer: every playing source is a voice,
// whose play cursor advances as the device mixes it (or, with no device, by
// the time the engine passes to Advance). A voice that reaches its end
// without looping, or is stopped, is gone: Exists turns false. A derived
// class is the device: Update mixes or advances the voices by seconds.
class MixerOutput : public engine::AudioOutput {
 public:
  int VoiceCount() const { return static_cast<int>(voices_.size()); }

  VoiceId Play(std::shared_ptr<const engine::AudioClip> clip, int64_t startFrame, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetLoop(VoiceId voice, bool loop) override;
  void Seek(VoiceId voice, int64_t frame) override;
  void SetPlacement(VoiceId voice, const engine::AudioPlacement& placement) override;
  bool Exists(VoiceId voice) const override;
  int64_t Position(VoiceId voice) const override;
  void Advance(double seconds) override;

 protected:
  virtual void Update(std::span<Voice> voices, double seconds) = 0;

 private:
  int Find(VoiceId voice) const;

  std::vector<VoiceId> ids_;
  std::vector<std::shared_ptr<const engine::AudioClip>> clips_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
};

}  // namespace platform
