/*
 * Builds a scene that replays the effects listed in kSpots. BuildEffectsScene sets up the pool,
 * the battlefield and the camera, then adds a showcase object whose component does the rest. Its
 * Start loads the templates and creates the moving smoke source; its Update moves that source each
 * frame and, when a round is due, draws a copy of each listed effect from MyPool.
 */
#include "content/effects/effects_scene.h"

#include <array>
#include <cmath>

#include <glm/glm.hpp>

#include "content/scenes/battlefield.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/time.h"
#include "view/brown_smoke.h"
#include "view/my_pool.h"
#include "view/res.h"
#include "view/str.h"
#include "view/view_constant.h"

namespace content::effects {
namespace {

using engine::GameObject;

struct Spot {
  const char* name;
  glm::vec3 position;
  glm::vec3 euler;  // the effect's facing, as the views place it
};

// Row depths along z. The camera stands at z = -15, so the front row is 12 away and the back row
// 19.
constexpr float kFront = -3.0f, kBack = 4.0f;
const glm::vec3 kSideways(0, 90, 0);  // a barrel pointing right

// The size must follow the list: one entry too many fails to compile, but one too few compiles and
// leaves a spot with a null name.
const std::array<Spot, 13> kSpots = {{
    {Str::GunShot, {-10.5f, 1.0f, kFront}, kSideways},
    {Str::GunShotMulti, {-7.5f, 1.0f, kFront}, kSideways},
    {Str::CannonShot, {-4.5f, 1.0f, kFront}, kSideways},
    {Str::CannonHeavyShot, {-1.0f, 1.2f, kFront}, kSideways},
    {Str::RocketShot, {3.0f, 1.0f, kFront}, kSideways},
    {Str::GunHit, {6.5f, 0.8f, kFront}, {0, 0, 0}},
    {Str::GunDebris, {9.5f, 0.01f, kFront}, {-90, 0, 0}},
    {Str::GrenadeDebris, {-11.0f, 0.0f, kBack}, {0, 0, 0}},
    {Str::CannonDebris, {-7.0f, 0.0f, kBack}, {0, 0, 0}},
    {Str::CannonHit, {-3.0f, 0.8f, kBack}, {0, 0, 0}},
    {Str::HowitzerDebris, {1.5f, 0.0f, kBack}, {0, 0, 0}},
    {Str::VehicleExplosion, {6.5f, 0.0f, kBack}, {0, 0, 0}},
    {Str::VehicleFire, {11.5f, 0.0f, kBack}, {0, 0, 0}},
}};

// Fires every spot's effect first after 0.3 s and then every period
// seconds, and drives a smoking dummy round in a circle.
class EffectsShowcase : public engine::ComponentOf<EffectsShowcase> {
 public:
  float period = 8.0f;

 protected:
  void Start() override {
    Res::Load();
    mover_ = GameObject::Create("Mover");
    if (GameObject* smoke = BrownSmoke::Create(*mover_)) {
      if (auto* brown = smoke->GetComponent<BrownSmoke>()) brown->Play();
    }
    next_ = 0.3f;
  }

  void Update() override {
    const float now = engine::Time::time();
    const float a = now * 0.8f;
    // An ellipse 3 by 1.5, one lap in about 7.9 s (2 pi / 0.8). The yaw runs against the angle so
    // that the object faces along its path: at a = 0 it moves towards +z with yaw 0.
    mover_->transform().SetPosition({std::cos(a) * 3.0f, 0.4f, 0.5f + std::sin(a) * 1.5f});
    mover_->transform().SetEulerAngles({0, -glm::degrees(a), 0});
    if (now < next_) return;
    // Counting from the time due, not from now, keeps late frames from adding up: rounds fall due
    // at 0.3, 8.3 and 16.3 s.
    next_ += period;
    for (const Spot& s : kSpots) {
      GameObject* original = Res::GetTemplate(s.name);
      if (original != nullptr) MyPool::Instantiate(original, s.position, engine::Euler(s.euler));
    }
  }

 private:
  GameObject* mover_ = nullptr;
  float next_ = 0;
};

}  // namespace

void BuildEffectsScene(engine::Scene&) {
  GameObject::Create("MyPool")->AddComponent<MyPool>();
  BuildBattlefield();
  GameObject* cameraObject = GameObject::Create("Camera");
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->fieldOfView = 40;
  cameraObject->transform().SetPosition({0, 9, -15});
  // Aimed after the position is set, since the direction depends on it: 8.5 down over 16 forward,
  // about 28 degrees.
  cameraObject->transform().LookAt({0, 0.5f, 1.0f});
  GameObject::Create("Showcase")->AddComponent<EffectsShowcase>();
}

}  // namespace content::effects
