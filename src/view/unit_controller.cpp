/*
 * Gives every unit view its shared behaviour: binding to a unit, placing, turning, showing and
 * returning to the pool. A copy can serve several units in turn, so OnInit has to undo what the
 * previous life left behind. Show and Hide act on the list that SetAllRenderers builds, so they do
 * nothing until it has run.
 */
#include "view/unit_controller.h"

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "game/base_unit.h"
#include "view/my_pool.h"
#include "view/util.h"

void UnitController::BindUnit(game::BaseUnit* unit) {
  _unit = unit;
  // The id is copied beside the pointer, with 0 standing for no unit.
  _id = unit != nullptr ? unit->Id() : 0;
}

void UnitController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  (void)altitude;
  BindUnit(unit);
  // The previous life may have ended in Hide, as an explosive death does for soldiers.
  Show();
  SetPosition(pos);
  SetRotation(rotation);
}

void UnitController::OnMove(const d2::Vector& pos, int altitude) {
  (void)altitude;
  SetPosition(pos);
}

void UnitController::OnStop(const d2::Vector& pos) { SetPosition(pos); }

void UnitController::OnRotate(int rotation, int turretRotation) {
  (void)turretRotation;
  SetRotation(rotation);
}

void UnitController::OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) {
  (void)turretRotation;
  (void)fireAngle;
  (void)fireCount;
  SetRotation(rotation);
}

void UnitController::OnDie(game::ATTACK_TYPE attackType) { (void)attackType; }

// The object goes to the pool instead of being destroyed here, so its fields, _unit included, keep
// their values until the next OnInit.
void UnitController::OnDestroyUnit() { Release(); }

void UnitController::OnExplode(game::BaseUnit* target, const d2::Vector& hitPos, int hitHeight) {
  (void)target;
  (void)hitPos;
  (void)hitHeight;
}

void UnitController::OnHit(int hp, int curHp, int damage, bool critical) {
  (void)hp;
  (void)curHp;
  (void)damage;
  (void)critical;
}

void UnitController::OnSetState(game::STATE state) { (void)state; }

void UnitController::SetPosition(const d2::Vector& pos) {
  // The simulation's plane is flat: its y becomes the engine's z, and the engine's y is height. A
  // converted position of (3, 5) is placed at (3, 0, 5).
  _newPos = glm::vec3(Util::ToFloat(pos._x), 0.0f, Util::ToFloat(pos._y));
  transform().SetPosition(_newPos);
}

void UnitController::SetPosition(const d2::Vector& pos, int altitude) {
  _newPos = glm::vec3(Util::ToFloat(pos._x), Util::ToFloat(altitude), Util::ToFloat(pos._y));
  transform().SetPosition(_newPos);
}

void UnitController::SetRotation(int rotation) { transform().SetRotation(Util::ToQuaternion(rotation)); }

void UnitController::SetAllRenderers() {
  // With no parts listed this returns before the clear, leaving _renderers untouched.
  if (_objs.empty()) return;
  _renderers.clear();
  for (const engine::PartRef& part : _objs) {
    // Parts are resolved from this component, so a copy collects its own renderers and not the
    // template's. A path that finds nothing is skipped.
    engine::GameObject* object = part.Resolve(*this);
    if (object != nullptr) object->GetComponentsInChildren<engine::Renderer>(_renderers);
  }
}

void UnitController::Show() {
  // Switches the drawing only; the game objects stay active.
  for (engine::Renderer* renderer : _renderers) renderer->SetEnabled(true);
}

void UnitController::Hide() {
  for (engine::Renderer* renderer : _renderers) renderer->SetEnabled(false);
}

// Adds a new source on every call, so the caller should keep the pointer. With playOnAwake off, it
// sounds only when told to.
engine::AudioSource* UnitController::CreateAudioSource() {
  auto* audio = gameObject().AddComponent<engine::AudioSource>();
  audio->playOnAwake = false;
  return audio;
}

void UnitController::Release() { MyPool::Destroy(&gameObject()); }
