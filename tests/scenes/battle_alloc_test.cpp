// A running battle's frames allocate nothing once it has warmed up: every
// operator new of this program is counted, and frames of a battle that is
// going on (units marching, a unit selected and followed, health bars shown,
// the camera moving with it) must not add to the count.
//
// The armies stand far enough apart that the frames measured come before the
// first shots: the first shell, crater or body of a kind is a new pooled copy
// and allocates once, which is not a per-frame cost.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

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
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size, std::size_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  if (align <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void* AllocateOrThrow(std::size_t size, std::size_t align) {
  if (void* p = Allocate(size, align)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every form is replaced, so that whatever a library allocates with is freed
// by the matching function (the sanitizers check that).
void* operator new(std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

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
    const long before = g_allocations.load();
    h.Frames(frames);
    return g_allocations.load() - before;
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
  const long before = g_allocations.load();
  auto probe = std::make_unique<std::string>(100, 'x');
  EXPECT_GT(g_allocations.load() - before, 0);
}

}  // namespace
