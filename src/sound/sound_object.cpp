#include <utility>

#include "engine/random.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "sound/sound_manager.h"

namespace {

// The shared parent of every sound object of the active scene; made again
// once a scene change has taken the previous one.
engine::WeakRef<engine::GameObject> soundObjects;

engine::GameObject* SoundObjectsRoot() {
  if (engine::GameObject* root = soundObjects.Get()) return root;
  engine::GameObject* root = engine::GameObject::Create("SoundObjects");
  soundObjects = root;
  return root;
}

}  // namespace

void TimedPlay::SetEndTime(float playTime) { _endTime = engine::Time::time() + playTime; }

void TimedPlay::Awake() {
  if (!_audioSource) _audioSource = GetComponent<engine::AudioSource>();
}

void TimedPlay::Update() {
  // The test for a positive time keeps the unset value -1 from stopping the source at once.
  if (_endTime > 0 && _endTime <= engine::Time::time()) {
    if (_audioSource) _audioSource->Stop();
    // Clearing the end time makes the stop happen once per SetEndTime.
    _endTime = -1;
  }
}

SoundObject::SoundObject(std::shared_ptr<const engine::AudioClip> clip, float vol, bool loop) {
  engine::GameObject* go = engine::GameObject::Create("SoundObject", &SoundObjectsRoot()->transform());
  engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->clip = std::move(clip);
  source->SetVolume(vol);
  source->SetLoop(loop);
  obj = go;
  audio = source;
}

void SoundObject::PlaySource() {
  if (engine::AudioSource* source = audio.Get()) source->Play();
}

void SoundObject::Play() {
  if (SoundManager::SFX_ENABLED) PlaySource();
}

void SoundObject::PlayAt(const glm::vec3* at) {
  if (engine::AudioSource* source = audio.Get()) {
    source->spatial = at != nullptr;
    if (at) source->transform().SetPosition(*at);
  }
  Play();
}

void SoundObject::Stop() {
  if (engine::AudioSource* source = audio.Get()) source->Stop();
}

void SoundObject::Pause() {
  if (engine::AudioSource* source = audio.Get()) source->Pause();
}

void SoundObject::UnPause() {
  if (engine::AudioSource* source = audio.Get()) source->UnPause();
}

bool SoundObject::Playable() const {
  const engine::AudioSource* source = audio.Get();
  // A vanished source also counts as playable, which is why PlayPooled removes dead objects before
  // it asks.
  return !source || !source->isPlaying();
}

void SoundObject::RandomPlay(float min, float max) {
  if (engine::AudioSource* source = audio.Get()) source->SetTime(engine::Random::Range(min, max));
  // A virtual call, so for music the music switch decides, not the effects switch.
  Play();
}

TimedSoundObject::TimedSoundObject(std::shared_ptr<const engine::AudioClip> clip, float vol, float playTime)
    : SoundObject(std::move(clip), vol, false), _playTime(playTime) {
  if (engine::GameObject* go = obj.Get()) {
    TimedPlay* timed = go->AddComponent<TimedPlay>();
    timed->_audioSource = audio.Get();
    _timedPlay = timed;
  }
}

void TimedSoundObject::Play() {
  // Each play sets a new end, so a reused object gets its full time: started at 10 s with 3.9 s to
  // play, it stops at the first update from 13.9 s on.
  if (TimedPlay* timed = _timedPlay.Get()) timed->SetEndTime(_playTime);
  SoundObject::Play();
}

BGMSoundObject::BGMSoundObject(std::shared_ptr<const engine::AudioClip> clip, float vol, bool loop)
    : SoundObject(std::move(clip), vol, loop) {}

void BGMSoundObject::Play() {
  if (SoundManager::BGM_ENABLED) PlaySource();
}
