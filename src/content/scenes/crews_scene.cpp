#include "content/scenes/crews_scene.h"

#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "content/scenes/battlefield.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "game/base_unit.h"
#include "game/props.h"
#include "view/camera_shake.h"
#include "view/my_pool.h"
#include "view/res.h"
#include "view/unit_controller.h"

namespace content {
namespace {

using engine::GameObject;
using game::UID;

struct Spot {
  UID uid;
  glm::vec3 position;
  float yaw;  // degrees about the up axis; 0 faces away from the camera
  bool dies;  // false: stays alive, an obstacle for the bodies
};

const std::array<Spot, 10> kSpots = {{
    {UID::U_Jeep, {-7.5f, 0, 0}, 0, true},
    {UID::U_HalfTrack, {-4.5f, 0, 0}, 0, true},
    {UID::U_Sherman, {-6.0f, 0, 3.2f}, 90, false},
    {UID::U_Priest, {-1.5f, 0, 0}, 0, true},
    {UID::U_GreyHound, {1.5f, 0, 0}, 0, true},
    {UID::G_Hanomag, {4.5f, 0, 0}, 0, true},
    {UID::G_Wespe, {7.5f, 0, 0}, 0, true},
    {UID::G_Tiger, {6.0f, 0, 3.2f}, 90, false},
    {UID::G_Sdkfz222, {0.0f, 0, -3.2f}, 180, true},
    {UID::G_PanzerIV, {0.0f, 0, 3.2f}, 90, false},
}};

// Brings every spot's vehicle back each period and kills the dying ones
// from `die` seconds later on, `stagger` seconds apart; the views go back
// to the pool at the next round.
class CrewsShowcase : public engine::ComponentOf<CrewsShowcase> {
 public:
  float period = 9.0f;
  float die = 1.0f;
  float stagger = 0.5f;

 protected:
  void Start() override {
    Res::Load();
    for (size_t i = 0; i < kSpots.size(); ++i) {
      auto props = std::make_shared<game::Props>();
      props->_uid = kSpots[i].uid;
      props->_attackType = game::ATTACK_TYPE::C;
      auto unit = std::make_shared<game::BaseUnit>();
      unit->_props = props.get();
      unit->_state = game::STATE::STOP;
      props_.push_back(std::move(props));
      units_.push_back(std::move(unit));
    }
    views_.assign(kSpots.size(), nullptr);
    start_ = 0.2f;
  }

  void Update() override {
    const float now = engine::Time::time();
    if (now >= start_) {
      Round();
      start_ += period;
      dieAt_ = now + die;
    }
    // One after another, left to right, so that each death can be seen.
    for (size_t i = 0; i < kSpots.size(); ++i) {
      const float at = dieAt_ + stagger * static_cast<float>(i);
      if (kSpots[i].dies && views_[i] != nullptr && units_[i]->_state != game::STATE::DEAD && now >= at) {
        units_[i]->_state = game::STATE::DEAD;
        views_[i]->OnDie(game::ATTACK_TYPE::C);
      }
    }
  }

 private:
  void Round() {
    for (size_t i = 0; i < kSpots.size(); ++i) {
      if (views_[i] != nullptr) views_[i]->OnDestroyUnit();
      views_[i] = nullptr;
      const GameObject* original = engine::Resources::LoadTemplate("Prefabs/" + game::ToString(kSpots[i].uid));
      if (original == nullptr) continue;
      GameObject* copy = MyPool::Instantiate(original);
      auto* view = copy != nullptr ? copy->GetComponent<UnitController>() : nullptr;
      if (view == nullptr) continue;
      // A new id each round, so that each death throws from another side.
      units_[i]->_id = ++nextId_;
      units_[i]->_state = game::STATE::STOP;
      const glm::vec3& p = kSpots[i].position;
      // As the battle gives them: hundredths of a unit on the field's
      // plane, the rotation in hundredths of a degree (yaw 0 is 9000).
      const int rotation = (45000 - static_cast<int>(kSpots[i].yaw * 100)) % 36000;
      view->OnInit(units_[i].get(), d2::Vector(static_cast<int>(p.x * 100), static_cast<int>(p.z * 100)), rotation, 0);
      views_[i] = view;
    }
  }

  std::vector<std::shared_ptr<game::Props>> props_;
  std::vector<std::shared_ptr<game::BaseUnit>> units_;
  std::vector<UnitController*> views_;
  int32_t nextId_ = 0;
  float start_ = 0;
  float dieAt_ = 0;
};

}  // namespace

void BuildCrewsScene(engine::Scene&) {
  GameObject::Create("MyPool")->AddComponent<MyPool>();
  BuildBattlefield();
  GameObject* rig = GameObject::Create("CameraRig");
  GameObject* cameraObject = GameObject::Create("Camera", &rig->transform());
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->fieldOfView = 40;
  cameraObject->AddComponent<CameraShake>();
  rig->transform().SetPosition({0, 10, -16});
  rig->transform().LookAt({0, 0.3f, 0.8f});
  GameObject::Create("Showcase")->AddComponent<CrewsShowcase>();
}

}  // namespace content
