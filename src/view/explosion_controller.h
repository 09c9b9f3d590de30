#pragma once
// An explosion effect that leaves a crater: at the first fixed step after
// the copy is taken from the pool (by then the pool has placed it), a pooled
// crater is laid on the ground under it.
//
// Template data: _bombCrater, the crater template, or none.

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
}

class ExplosionController : public engine::ComponentOf<ExplosionController> {
 public:
  engine::WeakRef<engine::GameObject> _bombCrater;
  void (ExplosionController::*_update)() = &ExplosionController::Nothing;

 protected:
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  void Nothing() {}
  void LeaveCrater();
};
