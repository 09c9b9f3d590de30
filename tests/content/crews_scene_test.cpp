#include "content/scenes/crews_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/templates/unit_templates.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "scene_harness.h"
#include "view/ragdoll_controller.h"
#include "view/vehicle_controller.h"

namespace {

// The vehicle views showing a living unit: a view keeps its exhaust smoke
// from its unit's start to its death.
int LivingVehicles() {
  int living = 0;
  for (VehicleViewBase* view : engine::GameObject::FindObjectsOfType<VehicleViewBase>()) {
    living += view->gameObject().activeInHierarchy() && view->_brownSmoke != nullptr ? 1 : 0;
  }
  return living;
}

TEST(CrewsSceneTest, TheOpenVehiclesDieOneAfterAnotherThrowingTheirCrewsAndComeBack) {
  SceneHarness harness;
  content::RegisterTemplates();
  engine::SceneManager::AddScene(content::kCrewsScene, content::BuildCrewsScene);
  harness.Load(content::kCrewsScene);
  harness.RunFor(0.5);
  EXPECT_EQ(LivingVehicles(), 10);
  // The seven open vehicles die from 1.2 s on, half a second apart; their
  // crews (2, 3, 2, 1, 3, 2, 1) are in the air or lying while the last ones
  // fall.
  size_t most = 0;
  for (int i = 0; i < 150; ++i) {
    harness.Frame();
    most = std::max(most, RagDollController::Alive().size());
  }
  EXPECT_EQ(LivingVehicles(), 3) << "only the living tanks";
  EXPECT_GE(most, 8u);
  EXPECT_LE(most, 14u);
  harness.RunFor(4.0);  // the next round
  EXPECT_EQ(LivingVehicles(), 10);
  EXPECT_EQ(harness.log().Count(engine::LogLevel::Error), 0u) << harness.log().Dump();
  EXPECT_EQ(harness.log().Count(engine::LogLevel::Warning), 0u) << harness.log().Dump();
}

}  // namespace
