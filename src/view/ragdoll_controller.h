#pragma once
// A soldier's body thrown by an explosion: a plain copy of a ragdoll
// template ("G_RagdollA", ...) that gets one explosion impulse on its pelvis
// and removes itself three seconds later. Ragdolls are the one kind of
// battle object not taken from the pool, so their number is capped: when
// MAX_ALIVE are in flight or lying, a new one first removes the oldest (the
// one nearest its own end), and a battle where hundreds die at once never
// holds more bodies than that. When all of them were thrown in the same
// frame the new one is not made at all (Spawn gives null).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

class RagDollController : public engine::ComponentOf<RagDollController> {
 public:
  static constexpr float LIFE_TIME = 3.0f;
  static constexpr const char* PELVIS_PATH = "ToonSoldier/Bip001/Bip001 Pelvis";
  static constexpr size_t MAX_ALIVE = 48;

  RagDollController() = default;
  RagDollController(const RagDollController& other)
      : ComponentOf(other), _rb(other._rb), _initTime(other._initTime), _frame(other._frame) {}
  ~RagDollController() override;

  engine::Rigidbody* _rb = nullptr;
  float _initTime = 0;
  int64_t _frame = -1;  // the engine frame of Init

  // A new copy of the ragdoll template at the world pose of at, thrown from
  // the unit id's explosion centre. Null when the template is missing or
  // the cap is full of bodies thrown in this frame.
  static engine::GameObject* Spawn(engine::GameObject& at, int32_t unitId, const std::string& ragdollName);

  void Init(int32_t unitId);

  // The ragdolls thrown and not yet removed, oldest first.
  static const std::vector<RagDollController*>& Alive();

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Forget();
};
