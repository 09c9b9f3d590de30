#pragma once
// The player's music and effects volumes, laid over the game's own: an
// audio output that passes every voice to the real one with its volume
// scaled by its group's. Music is the menu music and the battle's ambience
// loop; everything else is an effect. A volume change reaches the voices
// already playing.

#include <map>
#include <memory>
#include <string_view>

#include "engine/platform.h"

namespace app {

class VolumeMixer : public engine::AudioOutput {
 public:
  explicit VolumeMixer(engine::AudioOutput& output) : output_(output) {}

  // Volumes from 0 to 100.
  void SetVolumes(int music, int effects);
  float musicGain() const { return music_; }
  float effectsGain() const { return effects_; }
  static bool IsMusic(std::string_view clipName);
  // Voices it keeps a volume for (finished ones are swept now and then).
  std::size_t trackedVoices() const { return voices_.size(); }
  static constexpr int kPruneEvery = 256;

  VoiceId Play(std::shared_ptr<const engine::AudioClip> clip, int64_t startFrame, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override { output_.SetPaused(voice, paused); }
  void SetVolume(VoiceId voice, float volume) override;
  void SetLoop(VoiceId voice, bool loop) override { output_.SetLoop(voice, loop); }
  void Seek(VoiceId voice, int64_t frame) override { output_.Seek(voice, frame); }
  void SetPlacement(VoiceId voice, const engine::AudioPlacement& placement) override {
    output_.SetPlacement(voice, placement);
  }
  bool Exists(VoiceId voice) const override { return output_.Exists(voice); }
  int64_t Position(VoiceId voice) const override { return output_.Position(voice); }
  void Advance(double seconds) override { output_.Advance(seconds); }

 private:
  struct Voice {
    bool music = false;
    float volume = 1;  // as the game set it
  };
  float GainOf(const Voice& v) const { return v.music ? music_ : effects_; }
  // Forgets voices the output has finished with.
  void Prune();

  engine::AudioOutput& output_;
  std::map<VoiceId, Voice> voices_;
  float music_ = 1;
  float effects_ = 1;
  int playsSincePrune_ = 0;
};

}  // namespace app
