#include "volume_mixer.h"

#include <algorithm>

#include "engine/assets.h"
#include "sound/sound_manager.h"

namespace app {
namespace {

float Gain(int volume) { return static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f; }

}  // namespace

bool VolumeMixer::IsMusic(std::string_view clipName) { return clipName == BGM::CLIP || clipName == "WarAmbience"; }

// Finished voices are swept every kPruneEvery plays: the battle starts
// thousands of short shots, and the map must not grow with them.
void VolumeMixer::SetVolumes(int music, int effects) {
  music_ = Gain(music);
  effects_ = Gain(effects);
  Prune();
  for (const auto& [id, voice] : voices_) output_.SetVolume(id, voice.volume * GainOf(voice));
}

engine::AudioOutput::VoiceId VolumeMixer::Play(std::shared_ptr<const engine::AudioClip> clip, int64_t startFrame,
                                               float volume, bool loop) {
  Voice voice;
  voice.music = clip && IsMusic(clip->name);
  voice.volume = volume;
  const VoiceId id = output_.Play(std::move(clip), startFrame, volume * GainOf(voice), loop);
  if (id != 0) voices_[id] = voice;
  if (++playsSincePrune_ >= kPruneEvery) Prune();
  return id;
}

void VolumeMixer::Stop(VoiceId voice) {
  output_.Stop(voice);
  voices_.erase(voice);
}

void VolumeMixer::SetVolume(VoiceId voice, float volume) {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) {
    output_.SetVolume(voice, volume);
    return;
  }
  it->second.volume = volume;
  output_.SetVolume(voice, volume * GainOf(it->second));
}

void VolumeMixer::Prune() {
  playsSincePrune_ = 0;
  for (auto it = voices_.begin(); it != voices_.end();) {
    it = output_.Exists(it->first) ? std::next(it) : voices_.erase(it);
  }
}

}  // namespace app
