#pragma once
// Shakes the camera sideways after heavy hits: swings of a sine along the
// object's local x, each swing half as wide as the one before. The shaking
// object's local x and y are held at 0 between shakes; its local z (the
// camera's zoom) is left alone. A preset restarts any shake in progress.
//
// One per scene, on the camera's shaking object; reached through Instance.

#include <glm/glm.hpp>

#include "engine/component.h"
#include "view/scene_singleton.h"

class CameraShake : public engine::ComponentOf<CameraShake, SceneSingleton<CameraShake>> {
 public:
  static constexpr int _numberOfShakes = 10;
  static constexpr float _startingShakeDistance = 0.8f;
  static constexpr int _numberOfShakesSmall = 6;
  static constexpr float _startingShakeDistanceSmall = 0.6f;
  static constexpr int _numberOfShakesTiny = 2;
  static constexpr float _startingShakeDistanceTiny = 0.1f;
  static constexpr float _shakeSpeed = 50.0f;
  static constexpr float _decreasePercentage = 0.5f;
  static constexpr float FULL_SWING = 6.2831855f;

  engine::Transform* _transform = nullptr;
  glm::vec3 _temp{0};
  float _hitTime = 0;
  int _shake = 0;
  float _shakeDistance = 0;

  void Shake();
  void ShakeSmall();
  void ShakeTiny();

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  void Begin(int shakes, float distance);
};
