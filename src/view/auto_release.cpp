/*
 * Chooses on each enable between a timed release and a check of the particle system at every fixed
 * step; both end in Release.
 */
#include "view/auto_release.h"

#include "engine/game_object.h"
#include "engine/particle_system.h"
#include "view/my_pool.h"

void AutoRelease::OnEnable() {
  _particleSystem = GetComponent<engine::ParticleSystem>();
  if (_releaseDelay > 0) {
    Invoke([this] { Release(); }, _releaseDelay);
  } else if (_particleSystem == nullptr) {
    Invoke([this] { Release(); }, NO_PARTICLE_DELAY);
  }
  // With a positive delay the particle system is not watched, so the timer alone decides.
  _fixedUpdate = _releaseDelay < 0 && _particleSystem != nullptr ? &AutoRelease::CheckStopped : &AutoRelease::Nothing;
}

void AutoRelease::FixedUpdate() { (this->*_fixedUpdate)(); }

void AutoRelease::CheckStopped() {
  if (_particleSystem->isStopped()) Release();
}

void AutoRelease::Release() {
  transform().SetParent(nullptr);
  MyPool::Destroy(&gameObject());
}
