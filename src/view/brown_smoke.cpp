/*
 * Takes a pooled smoke effect, hangs it on a vehicle and hands it back; Play and Stop need the
 * particle system that Awake looks up, and do nothing without it.
 */
#include "view/brown_smoke.h"

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/particle_system.h"
#include "view/my_pool.h"
#include "view/view_parts.h"
#include "view/str.h"

engine::GameObject* BrownSmoke::Create(engine::GameObject& vehicle) {
  engine::GameObject* original = view_parts::Effect(Str::BrownSmoke);
  if (original == nullptr) return nullptr;
  engine::GameObject* smoke = MyPool::Instantiate(original);
  if (smoke == nullptr) return nullptr;
  engine::Transform& t = smoke->transform();
  t.SetParent(&vehicle.transform(), false);
  t.SetLocalPosition(glm::vec3(0.0f, 0.0f, -0.5f));
  // Turning forward (0, 0, 1) by 200 degrees about x gives roughly (0, 0.34, -0.94): backwards and
  // slightly up.
  t.SetLocalRotation(engine::AngleAxis(200.0f, glm::vec3(1, 0, 0)));
  return smoke;
}

void BrownSmoke::Awake() { _brownSmokeParticle = GetComponent<engine::ParticleSystem>(); }

void BrownSmoke::Play() {
  if (_brownSmokeParticle != nullptr) _brownSmokeParticle->Play();
}

void BrownSmoke::Stop() {
  if (_brownSmokeParticle != nullptr) _brownSmokeParticle->Stop();
}

void BrownSmoke::Release() {
  transform().SetParent(nullptr);
  MyPool::Destroy(&gameObject());
}
