/*
 * Plays a tilt curve on a target part in fixed steps. Awake copies and jitters the key tables,
 * StartRebound turns them into clock times, and FixedUpdate interpolates until the last key has
 * passed. _pace is 0 when idle, otherwise the index of the key being approached.
 */
#include "view/rebounder.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/time.h"

void RecoilAnimator::Awake() {
  const std::span<const float> angles = Angles();
  const std::span<const float> diffs = Diffs();
  _angles.assign(angles.begin(), angles.end());
  _diffs.assign(diffs.begin(), diffs.end());
  // The end keys stay exact, so the curve still starts and ends at angle 0.
  for (size_t i = 1; i + 1 < _angles.size(); ++i) {
    _angles[i] += engine::Random::Range(-0.5f, 0.5f);
    _diffs[i] += engine::Random::Range(-0.009f, 0.01f);
  }
  _times.assign(_diffs.size(), 0.0f);
}

void RecoilAnimator::StartRebound() {
  engine::GameObject* invoker = _invoker.Resolve(*this);
  engine::GameObject* target = _target.Resolve(*this);
  if (invoker == nullptr || target == nullptr || _diffs.empty()) return;
  _pace = 1;
  const float clock = engine::Time::fixedTime();
  for (size_t i = 0; i < _diffs.size(); ++i) _times[i] = clock + _diffs[i];
  _axis = invoker->transform().right();
  _orgRot = target->transform().rotation();
  _oldAngle = 0;
}

void RecoilAnimator::FixedUpdate() {
  if (_pace == 0) return;
  engine::GameObject* target = _target.Resolve(*this);
  if (target == nullptr) {
    _pace = 0;
    return;
  }
  const float clock = engine::Time::fixedTime();
  const auto keys = static_cast<int32_t>(_times.size());
  if (clock > _times[static_cast<size_t>(_pace)]) {
    ++_pace;
    if (_pace >= keys) {
      _pace = 0;
      target->transform().SetRotation(_orgRot);
      return;
    }
  }
  const auto p = static_cast<size_t>(_pace);
  const float span = _diffs[p] - _diffs[p - 1];
  // Without jitter, 0.20 s after the shot p is 2: t = 1 - 0.05 / 0.10 = 0.5, so a = -2.5 degrees.
  const float t = std::clamp(1.0f - (_times[p] - clock) / span, 0.0f, 1.0f);
  const float a = _angles[p - 1] + (_angles[p] - _angles[p - 1]) * t;
  engine::Transform& tr = target->transform();
  // RotateAround adds to the current pose, so only the change since the last step is applied.
  tr.RotateAround(tr.position(), _axis, a - _oldAngle);
  _oldAngle = a;
}
