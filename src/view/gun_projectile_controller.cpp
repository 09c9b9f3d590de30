#include "view/gun_projectile_controller.h"

#include "engine/game_object.h"
#include "engine/particle_system.h"
#include "engine/renderers.h"
#include "game/base_unit.h"
#include "sound/sound_manager.h"
#include "view/bomb_crater_controller.h"
#include "view/my_pool.h"
#include "view/str.h"
#include "view/util.h"
#include "view/view_constant.h"
#include "view/view_parts.h"

void GunProjectileController::SetUp(const char* hitName, const char* debrisName) {
  _explodeParticle = view_parts::Effect(hitName);
  _debrisParticle = view_parts::Effect(debrisName);
  engine::GameObject* tracer = view_parts::Child(gameObject(), "Tracer");
  // A view without a tracer keeps null here, and each use of the trail checks for it.
  _trailRenderer = tracer != nullptr ? tracer->GetComponent<engine::TrailRenderer>() : nullptr;
}

void GunProjectileController::Awake() { SetUp(Str::GunHit, Str::GunDebris); }

void GunProjectileController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  BindUnit(unit);
  SetPosition(pos, altitude);
  SetRotation(rotation);
  // Cleared only after the view is placed, so the jump from the old position to the new start
  // leaves no trail.
  if (_trailRenderer != nullptr) _trailRenderer->Clear();
}

void GunProjectileController::OnMove(const d2::Vector& pos, int altitude) { SetPosition(pos, altitude); }

void GunProjectileController::OnExplode(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) {
  // A null target means the projectile hit no unit: debris then appears at height 1 instead of
  // hitHeight.
  if (target != nullptr) {
    if (_explodeParticle != nullptr) {
      MyPool::Instantiate(_explodeParticle, Util::ToVector3(hitPos, hitHeight), glm::quat(1, 0, 0, 0));
    }
  } else if (_debrisParticle != nullptr) {
    MyPool::Instantiate(_debrisParticle, Util::ToVector3(hitPos, 1), VIEW_CONSTANT::DEBRIS_ROTATION());
  }
}

void GunProjectileController::ExplodeWithCrater(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) {
  engine::GameObject* effect = target != nullptr ? _explodeParticle : _debrisParticle;
  if (effect != nullptr) {
    MyPool::Instantiate(effect, Util::ToVector3(hitPos, target != nullptr ? hitHeight : 1), glm::quat(1, 0, 0, 0));
  }
  BombCraterController::Create(transform().position());
  SoundManager::Play(_unit->Uid(), SoundManager::TYPE::DIE, transform().position());
}

void CannonProjectileController::Awake() { SetUp(Str::CannonHit, Str::CannonDebris); }

void CannonProjectileController::OnExplode(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) {
  ExplodeWithCrater(target, hitPos, hitHeight);
}

void RocketProjectileController::Awake() {
  SetUp(Str::CannonHit, Str::CannonDebris);
  engine::GameObject* smoke = view_parts::Child(gameObject(), "WhiteSmoke");
  _whiteSmoke = smoke != nullptr ? smoke->GetComponent<engine::ParticleSystem>() : nullptr;
}

void RocketProjectileController::Show() {
  if (_trailRenderer != nullptr) _trailRenderer->SetEnabled(true);
}

void RocketProjectileController::Hide() {
  if (_trailRenderer != nullptr) _trailRenderer->SetEnabled(false);
}

void RocketProjectileController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  // The previous impact switched the tracer off, so a reused rocket has to turn it on again before
  // the base class clears and places it.
  Show();
  if (_whiteSmoke != nullptr) _whiteSmoke->Play();
  GunProjectileController::OnInit(unit, pos, rotation, altitude);
}

void RocketProjectileController::OnExplode(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) {
  ExplodeWithCrater(target, hitPos, hitHeight);
  Hide();
  // The smoke is stopped rather than hidden, separately from the tracer, because Hide covers the
  // tracer alone.
  if (_whiteSmoke != nullptr) _whiteSmoke->Stop();
}
