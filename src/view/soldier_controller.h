#pragma once
// The view of a soldier (riflemen, gunners, snipers, anti-tank and grenade
// soldiers): animation states by the unit's state, a muzzle effect and the
// firing sound, and death either as an animation or, for explosive hits, as
// a thrown ragdoll.
//
// An automatic weapon flashes and sounds once per burst: its first shot
// comes from state STOP with fireCount 0, the rest of the burst from ATTACK.
//
// Template: an animator with the states "guard_run", "combat_idle",
// "combat_shoot", "combat_throw", "death1" to "death3", a child "Shadow" and
// a child "FirePoint"; _objs lists the figure, _ragdoll names its ragdoll.

#include <array>

#include "view/unit_controller.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

class SoldierController : public engine::ComponentOf<SoldierController, UnitController> {
 public:
  static constexpr std::array<const char*, 3> _deaths{"death1", "death2", "death3"};

  engine::Animator* _anim = nullptr;
  engine::GameObject* _shadow = nullptr;
  engine::GameObject* _fireParticle = nullptr;
  engine::Transform* _firePoint = nullptr;

  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override;
  void OnDie(game::ATTACK_TYPE attackType) override;
  void OnSetState(game::STATE state) override;

  static const char* GetDeathAnim();

 protected:
  void Awake() override;
};
