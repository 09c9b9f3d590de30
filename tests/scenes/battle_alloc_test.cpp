// A running battle's frames allocate nothing once it has warmed up: every
// operator new of this program is counted, and frames of a battle that is
// going on (units marching, a unit selected and followed, health bars shown,
// the camera moving with it) must not add to the count.
//
// The armies stand far enough apart that the frames measured come before the
// first shots: the first shell, crater or body of a kind is a new pooled copy
// and allocates once, which is not a per-frame cost.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "counting_new.h"
#include "camera/my_camera.h"
#include "content/scenes/game_scene.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input_types.h"
#include "engine/time.h"
#include "match/game_manager.h"
#include "match/game_ui.h"
#include "match/unit_panel.h"
#include "match/unit_watch.h"
#include "progress/initializer.h"
#include "scene_harness.h"
#include "custom_match.h"

namespace {

using game::SIDE;
using game::UID;

struct Battle {
  SceneHarness h;
  GameManager* manager = nullptr;
  Battle() {
    EXPECT_TRUE(Initializer::TryInit());
    content::NextGameLaunch() = {};
  }
  ~Battle() {
    content::NextGameLaunch() = {};
    engine::Time::SetTimeScale(1);
  }
  UnitPanel& Panel() { return *h.Find("Canvas/Overlay")->GetComponent<UnitPanel>(); }
  // Loads the battle, runs past the countdown and selects a marching unit.
  void Start() {
    h.Load("Game");
    manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    h.RunFor(3.5);
    ASSERT_GT(manager->stepCount(), 0);
    for (const WatchedUnit& u : manager->watch().Units()) {
      if (u.alive && u.side == SIDE::DOWN) {
        ASSERT_TRUE(Panel().Select(u.id));
        break;
      }
    }
    ASSERT_TRUE(Panel().selected().has_value());
  }
  // Allocations over `frames` frames.
  long Count(int frames) {
    const long before = bs_test::CountedAllocations();
    h.Frames(frames);
    return bs_test::CountedAllocations() - before;
  }
};

// What the overlay shows while the frames are counted.
struct Case {
  const char* name;
  bool follow;
  bool healthBars;
};

TEST(BattleAllocationTest, MarchingFramesAllocateNothing) {
  const Case cases[] = {{"selected", false, false}, {"followed", true, false}, {"followed, bars", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battle b;
    SetCustomMatch(Units(UID::U_Rifle, 5, -3000), Units(UID::G_Rifle, 5, -3000));
    b.Start();
    if (c.follow) b.Panel().ToggleFollow();
    if (c.healthBars != b.Panel().healthBars()) b.Panel().ToggleHealthBars();
    ASSERT_EQ(b.Panel().following(), c.follow);
    // Warm-up: pools, views and the panel's texts take what they need.
    b.h.RunFor(1.0);
    const int64_t steps = b.manager->stepCount();
    const int32_t id = *b.Panel().selected();
    const int32_t y = b.manager->watch().Find(id)->y;
    EXPECT_EQ(b.Count(30), 0);
    // The battle did run while counted: the simulation stepped and the unit
    // moved, and it is still before the first shot.
    EXPECT_GT(b.manager->stepCount(), steps);
    EXPECT_NE(b.manager->watch().Find(id)->y, y);
    EXPECT_EQ(b.Panel().selected(), id);
    // The selected unit always carries its bar; with the option on, all do.
    EXPECT_EQ(b.Panel().barsShown() > 1, c.healthBars) << b.Panel().barsShown();
  }
  // The counter does count.
  const long before = bs_test::CountedAllocations();
  auto probe = std::make_unique<std::string>(100, 'x');
  EXPECT_GT(bs_test::CountedAllocations() - before, 0);
}

}  // namespace
