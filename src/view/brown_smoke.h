#pragma once
// A vehicle's exhaust smoke: a pooled copy of the "BrownSmoke" effect
// attached half a unit behind the vehicle's centre, pointing back and 20
// degrees up, emitting only while the vehicle moves.
//
// Release detaches it before it goes back to the pool: the pool takes any
// copy that is not active in the hierarchy as free, and a smoke left under a
// deactivated vehicle view would be handed out while still attached there.

#include "engine/component.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

class BrownSmoke : public engine::ComponentOf<BrownSmoke> {
 public:
  engine::ParticleSystem* _brownSmokeParticle = nullptr;

  // The smoke's object, attached to the vehicle's view object; null when the
  // template or the pool is missing.
  static engine::GameObject* Create(engine::GameObject& vehicle);

  void Play();
  void Stop();
  void Release();

 protected:
  void Awake() override;
};
