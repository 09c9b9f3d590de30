/*
 * Fades one shared loop by tracking which ids want it: Play and Stop edit the id list and the
 * _play flag, and Update moves the volume one step per call. The loop is started and paused at
 * construction, so later calls only have to resume it.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "sound/sound_manager.h"

// With vol 0.2, _volMax is 20 and the step 2, so a full fade takes ten updates.
SingletonSoundInfo::SingletonSoundInfo(std::shared_ptr<const engine::AudioClip> clip, float vol)
    : _obj(std::make_unique<SoundObject>(std::move(clip), 0.0f, true)),
      _volMax(static_cast<int32_t>(std::lrint(vol * static_cast<float>(MULTI)))) {
  // A volume below a tenth would give a step of 0 and a fade that never
  // moves; one hundredth per frame is the slowest fade there is.
  _volStep = _volMax / 10;
  if (_volStep == 0 && _volMax > 0) _volStep = 1;
  _obj->Play();
  _obj->Pause();
}

void SingletonSoundInfo::Play(int32_t id) {
  if (_obj->Playable()) _obj->UnPause();
  _play = true;
  // An id is listed once, so a single Stop undoes repeated Play calls from the same unit.
  if (std::find(_idList.begin(), _idList.end(), id) == _idList.end()) _idList.push_back(id);
}

void SingletonSoundInfo::Stop(int32_t id) {
  if (auto it = std::find(_idList.begin(), _idList.end(), id); it != _idList.end()) _idList.erase(it);
  if (_idList.empty()) _play = false;
}

void SingletonSoundInfo::Update() {
  if (_play) {
    if (_volCur < _volMax) {
      _volCur = std::min(_volCur + _volStep, _volMax);
      ApplyVolume();
    } else if (_volCur > _volMax) {
      _volCur = _volMax;
      ApplyVolume();
    }
    return;
  }
  if (_volCur > VOL_MIN) {
    _volCur = std::max(_volCur - _volStep, VOL_MIN);
    ApplyVolume();
    // Pausing waits for zero volume, so the fade is heard to its end.
    if (_volCur == VOL_MIN) _obj->Pause();
  } else if (_volCur < VOL_MIN) {
    _volCur = VOL_MIN;
    ApplyVolume();
  }
}

void SingletonSoundInfo::Finish() { _obj->Stop(); }

void SingletonSoundInfo::ApplyVolume() {
  if (engine::AudioSource* source = _obj->audio.Get()) {
    source->SetVolume(static_cast<float>(_volCur) / static_cast<float>(MULTI));
  }
}
