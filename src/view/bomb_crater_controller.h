#pragma once
// A crater decal: lies for five minutes of engine time, fades out over
// three seconds, then goes back to the pool. Each crater draws its size
// (0.8 to 1.5 times the given scale) when laid and its turn once, when the
// copy is made.
//
// Template: a child "SpriteRenderer" with the crater sprite.

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/component.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

class BombCraterController : public engine::ComponentOf<BombCraterController> {
 public:
  static constexpr float LIFE_TIME = 300.0f;
  static constexpr float FADE_OUT_TIME = 3.0f;

  float _lifeTime = LIFE_TIME;
  float _startTime = 0;
  glm::vec3 _originalScale{1};
  engine::SpriteRenderer* _spriteRenderer = nullptr;
  engine::Color _orgColor;
  engine::Color _transparentColor;
  void (BombCraterController::*_update)() = &BombCraterController::Nothing;

  // A pooled crater on the ground under position.
  static engine::GameObject* Create(const glm::vec3& position);
  void Init(float scale);

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  void Nothing() {}
  void LifeTime();
  void FadeOut();
};
