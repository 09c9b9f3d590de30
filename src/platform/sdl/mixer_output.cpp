#include "platform/sdl/mixer_output.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

int MixerOutput::Find(VoiceId voice) const {
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == voice) return static_cast<int>(i);
  }
  return -1;
}

engine::AudioOutput::VoiceId MixerOutput::Play(std::shared_ptr<const engine::AudioClip> clip, int64_t startFrame,
                                                  float volume, bool loop) {
  // The mixer counts frames in int, so longer clips are refused along with empty ones. The
  // returned 0 is an id that no voice gets.
  if (!clip || clip->channels <= 0 || clip->frequency <= 0 || clip->frames() <= 0 || clip->frames() > INT_MAX) {
    return 0;
  }
  Voice v;
  v.clip = {clip->samples.data(), static_cast<int>(clip->frames()), clip->channels, clip->frequency};
  v.position = static_cast<double>(std::clamp<int64_t>(startFrame, 0, clip->frames()));
  v.volume = volume;
  v.loop = loop;
  v.playing = true;
  const VoiceId id = next_;
  // Wraps to 1, skipping the 0 that means failure.
  next_ = next_ == UINT32_MAX ? 1 : next_ + 1;
  ids_.push_back(id);
  clips_.push_back(std::move(clip));
  voices_.push_back(v);
  return id;
}

void MixerOutput::Stop(VoiceId voice) {
  const int i = Find(voice);
  if (i < 0) return;
  ids_.erase(ids_.begin() + i);
  clips_.erase(clips_.begin() + i);
  voices_.erase(voices_.begin() + i);
}

void MixerOutput::SetPaused(VoiceId voice, bool paused) {
  const int i = Find(voice);
  if (i >= 0) voices_[i].paused = paused;
}

void MixerOutput::SetVolume(VoiceId voice, float volume) {
  const int i = Find(voice);
  if (i >= 0) voices_[i].volume = volume;
}

void MixerOutput::SetLoop(VoiceId voice, bool loop) {
  const int i = Find(voice);
  if (i >= 0) voices_[i].loop = loop;
}

void MixerOutput::Seek(VoiceId voice, int64_t frame) {
  const int i = Find(voice);
  if (i >= 0) voices_[i].position = static_cast<double>(std::clamp<int64_t>(frame, 0, voices_[i].clip.frames));
}

void MixerOutput::SetPlacement(VoiceId voice, const engine::AudioPlacement& placement) {
  const int i = Find(voice);
  if (i < 0) return;
  voices_[i].pan = placement.pan;
  voices_[i].attenuation = placement.attenuation;
  voices_[i].cutoff = placement.cutoff;
}

// The playing test covers a voice that has ended but has not been erased yet.
bool MixerOutput::Exists(VoiceId voice) const {
  const int i = Find(voice);
  return i >= 0 && voices_[i].playing;
}

int64_t MixerOutput::Position(VoiceId voice) const {
  const int i = Find(voice);
  return i >= 0 ? static_cast<int64_t>(std::floor(voices_[i].position)) : 0;
}

void MixerOutput::Advance(double seconds) {
  Update(voices_, seconds);
  // Runs backwards so that an erase shifts only voices already visited.
  for (std::size_t i = voices_.size(); i-- > 0;) {
    if (voices_[i].playing) continue;
    ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(i));
    clips_.erase(clips_.begin() + static_cast<std::ptrdiff_t>(i));
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace platform
