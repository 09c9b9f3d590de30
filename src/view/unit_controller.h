#pragma once
// The base of every unit view: a component on a copy of the unit's template
// that answers the simulation's ten view calls (game::IUnitView).
//
// What the base does: OnInit binds the unit, shows the model parts and
// places it (height 0); OnMove and OnStop place it; OnRotate and OnAttack
// turn it; OnDestroyUnit returns the view object to the scene's pool. The
// other calls do nothing here. Subclasses add animation, effects, sound and
// death.
//
// Template data: _objs names the model parts (child paths from the view
// object) whose renderers are shown and hidden together, _ragdoll the ragdoll
// template thrown when the unit is blown up. Copies of a template resolve
// the parts on their own tree when they are created.
//
// Copies made outside the battle (lobby and catalogue models) carry the
// component disabled; their creation-time set-up runs, no view call does.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/vector.h"
#include "engine/component.h"
#include "game/unit_view.h"

namespace engine {
class AudioSource;
class Renderer;
}  // namespace engine

class UnitController : public engine::ComponentOf<UnitController>, public game::IUnitView {
 public:
  std::vector<engine::PartRef> _objs;
  std::string _ragdoll;
  int32_t _id = 0;
  game::BaseUnit* _unit = nullptr;
  glm::vec3 _newPos{0};
  // Built once by SetAllRenderers; empty when _objs is.
  std::vector<engine::Renderer*> _renderers;

  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnMove(const d2::Vector& pos, int altitude) override;
  void OnStop(const d2::Vector& pos) override;
  void OnRotate(int rotation, int turretRotation) override;
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override;
  void OnDie(game::ATTACK_TYPE attackType) override;
  void OnDestroyUnit() override;
  void OnExplode(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) override;
  void OnHit(int hp, int curHp, int damage, bool critical) override;
  void OnSetState(game::STATE state) override;

  // World position (x, 0, y) in engine units, or with the altitude as height.
  void SetPosition(const d2::Vector& pos);
  void SetPosition(const d2::Vector& pos, int altitude);
  void SetRotation(int rotation);
  // Collects the renderers of the _objs parts and their active descendants.
  void SetAllRenderers();
  void Show();
  void Hide();
  engine::AudioSource* CreateAudioSource();
  // Back to the scene's pool.
  void Release();

 protected:
  // Subclasses place and show what the first operation of a new unit needs.
  void BindUnit(game::BaseUnit* unit);
};
