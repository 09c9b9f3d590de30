/*
 * Lays one crater per activation: OnEnable arms LeaveCrater through the _update pointer, the next
 * FixedUpdate runs it, and it then disarms itself.
 */
#include "view/explosion_controller.h"

#include "engine/game_object.h"
#include "view/bomb_crater_controller.h"
#include "view/my_pool.h"

void ExplosionController::OnEnable() { _update = &ExplosionController::LeaveCrater; }

void ExplosionController::FixedUpdate() { (this->*_update)(); }

void ExplosionController::LeaveCrater() {
  if (engine::GameObject* crater = _bombCrater.Get()) {
    const glm::vec3 at = transform().position();
    // Height is forced to 0, so an explosion in the air still marks the ground.
    engine::GameObject* copy = MyPool::Instantiate(crater, glm::vec3(at.x, 0.0f, at.z), glm::quat(1, 0, 0, 0));
    if (copy != nullptr) {
      if (auto* controller = copy->GetComponent<BombCraterController>()) controller->Init(1);
    }
  }
  _update = &ExplosionController::Nothing;
}
