#pragma once
// The view of a towed gun with its crew: every shot flashes and recoils;
// only the first crew member animates the firing. A gun dies in an
// explosion whatever hit it, the gun hidden and its crew falling in their
// death animations (guns throw no ragdolls).
//
// Template: _objs lists the gun's own parts (the crew stays visible when it
// dies), _soldiers the crew figures, each with an animator, _shadows their
// shadows in the same order; a child "FirePoint"; optionally a Rebounder2.

#include <array>
#include <vector>

#include "view/unit_controller.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine
class Rebounder2;

class FieldGunController : public engine::ComponentOf<FieldGunController, UnitController> {
 public:
  static constexpr std::array<const char*, 3> _deaths{"death1", "death2", "death3"};

  std::vector<engine::PartRef> _soldiers;
  std::vector<engine::PartRef> _shadows;
  engine::GameObject* _fireParticle = nullptr;
  engine::GameObject* _dieParticle = nullptr;
  engine::Transform* _firePoint = nullptr;
  Rebounder2* _rebounder2 = nullptr;
  std::vector<engine::Animator*> _anims;

  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override;
  void OnDie(game::ATTACK_TYPE attackType) override;
  void OnSetState(game::STATE state) override;

  static const char* GetDeathAnim();

 protected:
  void Awake() override;

 private:
  void SetShadows(bool shown);
};
