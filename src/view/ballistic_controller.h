#pragma once
// The view of an indirect-fire shell (grenade, mortar or howitzer shell):
// a model that flies the simulated arc nose first, with a smoke trail for
// mortar and howitzer shells, the incoming whistle on its own sound source
// for mortar shells, and the burst at the impact (a small camera shake for
// howitzer shells).
//
// Template data: _type. Mortar and howitzer templates need a child
// "WhiteSmoke" with a particle system; _objs lists the shell's model.

#include <cstdint>

#include "view/unit_controller.h"

namespace engine {
class AudioSource;
class GameObject;
class ParticleSystem;
}  // namespace engine

class BallisticController : public engine::ComponentOf<BallisticController, UnitController> {
 public:
  enum class TYPE : int32_t { GRENADE = 0, MORTAR = 1, HOWITZER = 2 };

  // Pitch at launch in degrees (nose up) and the height of the burst in
  // hundredths.
  static constexpr float ANGLE = -60.0f;
  static constexpr int32_t EXPLODE_ALT = 10;

  TYPE _type = TYPE::GRENADE;
  engine::GameObject* _explodeParticle = nullptr;
  engine::AudioSource* _audio = nullptr;
  engine::ParticleSystem* _whiteSmoke = nullptr;

  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnMove(const d2::Vector& pos, int altitude) override;
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override;
  void OnDie(game::ATTACK_TYPE attackType) override;

 protected:
  void Awake() override;
};
