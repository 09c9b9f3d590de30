/*
 * Drives a decaying sideways shake from the fixed step: a preset loads the swing count, width and
 * start time through Begin, and FixedUpdate plays the swings down to zero.
 */
#include "view/camera_shake.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"

void CameraShake::Awake() {
  _transform = &transform();
}

void CameraShake::Shake() { Begin(_numberOfShakes, _startingShakeDistance); }
void CameraShake::ShakeSmall() { Begin(_numberOfShakesSmall, _startingShakeDistanceSmall); }
void CameraShake::ShakeTiny() { Begin(_numberOfShakesTiny, _startingShakeDistanceTiny); }

void CameraShake::Begin(int shakes, float distance) {
  _shake = shakes;
  _shakeDistance = distance;
  _hitTime = engine::Time::fixedTime();
}

void CameraShake::FixedUpdate() {
  _temp = _transform->localPosition();
  if (_shake <= 0) {
    _transform->SetLocalPosition(glm::vec3(0.0f, 0.0f, _temp.z));
    return;
  }
  const float t = (engine::Time::fixedTime() - _hitTime) * _shakeSpeed;
  _transform->SetLocalPosition(glm::vec3(std::sin(t) * _shakeDistance, 0.0f, _temp.z));
  // At speed 50 a swing passes 2 pi after about 0.126 seconds; widths then run 0.8, 0.4, 0.2 and
  // so on.
  if (t > FULL_SWING) {
    _hitTime = engine::Time::fixedTime();
    _shakeDistance *= _decreasePercentage;
    --_shake;
  }
}
