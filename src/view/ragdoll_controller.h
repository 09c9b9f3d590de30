#pragma once
// A soldier's body thrown by an explosion: a plain copy of a ragdoll
// template ("G_RagdollA", ...) that gets one explosion impulse on its pelvis
// and removes itself three seconds later. Ragdolls are the one kind of
// battle object not taken from the pool.

#include <cstdint>
#include <string>

#include "engine/component.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

class RagDollController : public engine::ComponentOf<RagDollController> {
 public:
  static constexpr float LIFE_TIME = 3.0f;
  static constexpr const char* PELVIS_PATH = "ToonSoldier/Bip001/Bip001 Pelvis";

  engine::Rigidbody* _rb = nullptr;
  float _initTime = 0;

  // A new copy of the ragdoll template at the world pose of at, thrown from
  // the unit id's explosion centre. Null when the template is missing.
  static engine::GameObject* Spawn(engine::GameObject& at, int32_t unitId, const std::string& ragdollName);

  void Init(int32_t unitId);

 protected:
  void Awake() override;
  void FixedUpdate() override;
};
