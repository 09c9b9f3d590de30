#pragma once
// A scene for the view tests: an engine on no platform, the scene's MyPool
// and CameraShake, small hand-built templates for every unit kind (one
// generic model per view class) and stand-in effect, ragdoll and crater
// templates, loaded through Res as the game loads its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "game/base_unit.h"
#include "game/props.h"
#include "view/camera_shake.h"
#include "view/my_pool.h"

namespace view_testing {

// Registers the stand-in templates under their resource paths.
void RegisterTestTemplates();

class ViewTest : public ::testing::Test {
 protected:
  ViewTest();
  ~ViewTest() override;

  // Runs engine frames of dt seconds until seconds have passed.
  void Run(double seconds, double dt = 0.02);
  // A view of that kind's template, through the pooled factory.
  template <typename T>
  T* View(game::UID uid);
  // A unit record to hand to OnInit, owned by the fixture.
  game::BaseUnit* Unit(game::UID uid, game::ATTACK_TYPE attack, int multiFire = 1, int id = 0);
  // Active pooled copies of a template path.
  int ActiveCopies(const std::string& resName) const;

  // Missing clips and the like are logged by other layers; kept off the
  // test output.
  engine::LogCapture log_;
  engine::Engine engine_;
  MyPool* pool_ = nullptr;
  CameraShake* shake_ = nullptr;
  std::vector<std::unique_ptr<game::Props>> props_;
  std::vector<std::unique_ptr<game::BaseUnit>> units_;
  int nextId_ = 1;
};

game::IUnitView* CreateView(game::UID uid);

template <typename T>
T* ViewTest::View(game::UID uid) {
  return dynamic_cast<T*>(CreateView(uid));
}

}  // namespace view_testing
