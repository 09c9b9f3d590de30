#pragma once
// The view of a mortar team: the weapon is carried while the team moves
// (_mortarMove) and set up otherwise (_mortarStop); every shot flashes and
// recoils, the firing sound plays at the first shot from a stand.
//
// Template: as a soldier (animator, "Shadow", "FirePoint"), plus the two
// weapon parts and optionally a Rebounder2 on the view object.

#include <array>

#include "view/unit_controller.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine
class Rebounder2;

class SoldierMortarController : public engine::ComponentOf<SoldierMortarController, UnitController> {
 public:
  static constexpr std::array<const char*, 3> _deaths{"death1", "death2", "death3"};

  engine::PartRef _mortarStop;
  engine::PartRef _mortarMove;
  engine::Animator* _anim = nullptr;
  engine::GameObject* _shadow = nullptr;
  engine::GameObject* _fireParticle = nullptr;
  engine::Transform* _firePoint = nullptr;
  Rebounder2* _rebounder2 = nullptr;

  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override;
  void OnDie(game::ATTACK_TYPE attackType) override;
  void OnSetState(game::STATE state) override;

  static const char* GetDeathAnim();

 protected:
  void Awake() override;

 private:
  void SetUp(bool standing);
};
