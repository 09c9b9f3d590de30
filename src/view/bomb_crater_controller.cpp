/*
 * Places a crater from the pool, leaves it for its lifetime, then fades it out and returns it. A
 * member pointer holds the current stage, which FixedUpdate runs: LifeTime hands over to FadeOut,
 * and FadeOut to Nothing. Init restarts this cycle for each use.
 */
#include "view/bomb_crater_controller.h"

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "view/my_pool.h"
#include "view/view_parts.h"
#include "view/str.h"

engine::GameObject* BombCraterController::Create(const glm::vec3& position) {
  engine::GameObject* original = view_parts::Effect(Str::BombCrater);
  if (original == nullptr) return nullptr;
  // The height is forced to 0, whatever the height of the burst.
  engine::GameObject* copy =
      MyPool::Instantiate(original, glm::vec3(position.x, 0.0f, position.z), glm::quat(1, 0, 0, 0));
  if (copy == nullptr) return nullptr;
  if (auto* crater = copy->GetComponent<BombCraterController>()) crater->Init(1);
  return copy;
}

void BombCraterController::Awake() {
  engine::Transform* child = transform().Find("SpriteRenderer");
  if (child == nullptr) return;
  _spriteRenderer = child->gameObject().GetComponent<engine::SpriteRenderer>();
  if (_spriteRenderer != nullptr) {
    // Both colours are stored because the fade overwrites the renderer's own; Init needs the
    // opaque one to restore a reused crater.
    _orgColor = _spriteRenderer->color().WithAlpha(1);
    _transparentColor = _spriteRenderer->color().WithAlpha(0);
  }
  const glm::vec3 euler = child->localEulerAngles();
  child->SetLocalEulerAngles(glm::vec3(euler.x, engine::Random::Range(0.0f, 360.0f), euler.z));
}

void BombCraterController::Init(float scale) {
  _lifeTime = LIFE_TIME;
  _startTime = engine::Time::time();
  _update = &BombCraterController::LifeTime;
  // A scale of 1 gives a size between 0.8 and 1.5.
  const float s = engine::Random::Range(0.8f * scale, 1.5f * scale);
  _originalScale = glm::vec3(s);
  transform().SetLocalScale(_originalScale);
  if (_spriteRenderer != nullptr) _spriteRenderer->SetColor(_orgColor);
}

void BombCraterController::FixedUpdate() { (this->*_update)(); }

void BombCraterController::LifeTime() {
  const float now = engine::Time::time();
  if (now - _startTime >= _lifeTime) {
    _update = &BombCraterController::FadeOut;
    // Restarting the clock lets FadeOut measure its own time from zero.
    _startTime = now;
  }
}

void BombCraterController::FadeOut() {
  const float elapsed = engine::Time::time() - _startTime;
  if (elapsed > FADE_OUT_TIME) {
    // Set before the release, so a further step cannot return the same copy twice.
    _update = &BombCraterController::Nothing;
    MyPool::Destroy(&gameObject());
    return;
  }
  if (_spriteRenderer != nullptr) {
    // The check above keeps the fraction at 1 or below; halfway through the fade it is 0.5.
    _spriteRenderer->SetColor(engine::Color::Lerp(_orgColor, _transparentColor, elapsed / FADE_OUT_TIME));
  }
}
