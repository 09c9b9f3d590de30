#pragma once
// The views of direct-fire projectiles: a tracer that follows the simulated
// flight (heights included) and an impact effect where the projectile ends,
// on the unit it hit or on the ground. GunProjectileController is the
// bullet; CannonProjectileController and RocketProjectileController also
// leave a crater and play the impact sound, and a rocket switches its
// tracer and smoke trail off at the impact.
//
// Template: a child "Tracer" with a trail renderer; rockets also a child
// "WhiteSmoke" with a particle system. The tracer is never hidden; each new
// flight clears it, so a reused view draws no streak from its last flight.

#include "view/unit_controller.h"

namespace engine {
class GameObject;
class ParticleSystem;
class TrailRenderer;
}  // namespace engine

class GunProjectileController : public engine::ComponentOf<GunProjectileController, UnitController> {
 public:
  engine::GameObject* _explodeParticle = nullptr;
  engine::GameObject* _debrisParticle = nullptr;
  engine::TrailRenderer* _trailRenderer = nullptr;

  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnMove(const d2::Vector& pos, int altitude) override;
  void OnExplode(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) override;

 protected:
  void Awake() override;
  void SetUp(const char* hitName, const char* debrisName);
  // The impact effect without a rotation, a crater under the view, the
  // impact sound: what cannon shells and rockets do on impact.
  void ExplodeWithCrater(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight);
};

class CannonProjectileController : public engine::ComponentOf<CannonProjectileController, GunProjectileController> {
 public:
  void OnExplode(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) override;

 protected:
  void Awake() override;
};

class RocketProjectileController : public engine::ComponentOf<RocketProjectileController, GunProjectileController> {
 public:
  engine::ParticleSystem* _whiteSmoke = nullptr;

  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnExplode(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) override;
  // The tracer only.
  void Show();
  void Hide();

 protected:
  void Awake() override;
};
