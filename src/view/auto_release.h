#pragma once
// An effect that returns itself to the pool when it is done: when its
// particle system has stopped (the default, _releaseDelay negative), after
// _releaseDelay seconds when that is positive, or after one second when the
// object has no particle system. Each time the copy is taken from the pool
// the choice is made again; a copy released early cancels its pending
// release, so it is never released twice.
//
// Template data: _releaseDelay. A template leaves it negative or sets it
// positive; 0 with a particle system would never release the copy.

#include "engine/component.h"

namespace engine {
class ParticleSystem;
}

class AutoRelease : public engine::ComponentOf<AutoRelease> {
 public:
  static constexpr float NO_PARTICLE_DELAY = 1.0f;

  float _releaseDelay = -1;
  engine::ParticleSystem* _particleSystem = nullptr;
  void (AutoRelease::*_fixedUpdate)() = &AutoRelease::Nothing;

  // Detaches the object from its parent and returns it to the pool.
  void Release();

 protected:
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  void Nothing() {}
  void CheckStopped();
};
