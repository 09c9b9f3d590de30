// The battle's presentation at 400 units: the game's own templates, views
// from the pooled factory, effects, craters and smoke, driven by the real
// simulation at one 40 ms step per engine frame on the headless backend, the
// draw list built every frame.
//
//   build/release/bench/view/view_bench
//
// BM_BattleFrame times one engine frame with its simulation step once the
// battle is under way (counters: units alive, draw-list mesh instances and
// particles). BM_AllocationsPerFrame counts heap allocations (a replaced
// operator new) per frame of a battle fought a second time in the same
// scene: the first fight grows every pool (views, effects, craters, sound
// objects) to what the battle uses at once, all copies go back to the pool,
// and the same deployment is fought again, counted from the end of its
// intro. What it still counts is what the presentation makes per event by
// design (ragdolls are plain copies) and what other layers allocate; the
// "sim allocs/frame" counter is the same second fight without views or
// engine frames, the simulation's own share.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "content/templates/unit_templates.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render_frame.h"
#include "engine/resources.h"
#include "game/game_logic.h"
#include "game/stat.h"
#include "match/match_driver.h"
#include "match/match_info.h"
#include "platform/headless/headless.h"
#include "view/camera_shake.h"
#include "view/my_pool.h"
#include "view/res.h"
#include "view/unit_view_factory.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using game::UID;

constexpr double kStep = 0.04;

// 200 units a side in ranks: infantry in front, guns and vehicles behind.
std::vector<UnitInfo> Army(bool usa) {
  const std::vector<UID> kinds =
      usa ? std::vector<UID>{UID::U_Rifle, UID::U_Rifle, UID::U_SMG, UID::U_Bar,     UID::U_MG,
                             UID::U_Sniper, UID::U_AT,   UID::U_Mortar, UID::U_Jeep, UID::U_HalfTrack,
                             UID::U_Sherman, UID::U_GreyHound, UID::U_Priest, UID::U_Calliope, UID::U_Pershing,
                             UID::U_Wolverine, UID::U_FireFly, UID::U_GMC, UID::U_Rifle, UID::U_SMG}
          : std::vector<UID>{UID::G_Rifle, UID::G_Rifle, UID::G_SMG,   UID::G_StG44,  UID::G_MG,
                             UID::G_Sniper, UID::G_AT,   UID::G_Pak40, UID::G_Sdkfz222, UID::G_Hanomag,
                             UID::G_PanzerIV, UID::G_Puma, UID::G_Wespe, UID::G_StrumTiger, UID::G_Tiger,
                             UID::G_Panther, UID::G_StugIII, UID::G_Sig33, UID::G_Rifle, UID::G_SMG};
  std::vector<UnitInfo> units;
  for (int i = 0; i < 200; ++i) {
    const int x = -2400 + (i % 20) * 250;
    const int y = -300 - (i / 20) * 350;
    units.emplace_back(kinds[static_cast<size_t>(i) % kinds.size()], d2::Vector(x, y));
  }
  return units;
}

// An engine with the game's templates, a battle scene's pool, camera and
// shake, and a running match.
struct Battle {
  engine::LogCapture quiet;
  platform::HeadlessPlatform headless{1280, 720, kStep};
  std::unique_ptr<engine::Engine> engine;
  PooledViewFactory factory;
  MyPool* pool = nullptr;
  PlayerInfo down, up;
  std::unique_ptr<MatchDriver> driver;
  bool ok = false;
  // Without views: the simulation alone, no engine frames.
  bool views = true;
  game::NullUnitViewFactory nullFactory;

  explicit Battle(bool withViews = true) : views(withViews) {
    engine::EngineConfig config;
    config.assetRoot = BS_ASSET_DIR;
    config.settingsPath = ":memory:";
    engine = std::make_unique<engine::Engine>(config);
    headless.Attach(*engine);
    const auto balance = engine::Resources::LoadBytes("Data/balance");
    if (!balance || !game::Stat::LoadData(std::span<const uint8_t>(balance->bytes))) return;
    content::RegisterTemplates();
    Res::_loaded = false;
    Res::Load();
    pool = engine::GameObject::Create("MyPool")->AddComponent<MyPool>();
    engine::GameObject* rig = engine::GameObject::Create("CameraRig");
    rig->transform().SetPosition({0, 45, -30});
    rig->transform().SetEulerAngles({58, 0, 0});
    engine::GameObject* cam = engine::GameObject::Create("Main Camera", &rig->transform());
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->AddComponent<CameraShake>();
    down.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA, Army(true));
    up.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER, Army(false));
    MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN, 1);
    Restart();
  }

  // Every pooled copy back to the pool, and a new match of the same armies.
  void Restart() {
    for (auto& [key, copies] : pool->_pool) {
      for (auto& copy : copies) {
        if (engine::GameObject* object = copy.Get()) {
          object->transform().SetParent(nullptr);
          pool->Release(object);
        }
      }
    }
    driver = std::make_unique<MatchDriver>(MatchServices{});
    ok = views ? driver->Setup(GAME_MODE::CUSTOM, down, up, &factory)
               : driver->Setup(GAME_MODE::CUSTOM, down, up, &nullFactory);
  }
  ~Battle() {
    driver.reset();
    game::GameLogic::Init(nullptr, 0);
  }

  void Frame() {
    driver->RunTask();
    driver->Step();
    if (views) engine->Frame(kStep);
  }
  int Alive() const {
    return game::GameLogic::GetUnitCount(game::SIDE::UP) + game::GameLogic::GetUnitCount(game::SIDE::DOWN);
  }
};

void BM_BattleFrame(benchmark::State& state) {
  Battle battle;
  if (!battle.ok) {
    state.SkipWithError("no battle (balance table or templates missing)");
    return;
  }
  // The 75 intro steps, then the armies meet.
  for (int i = 0; i < 75 + 150; ++i) battle.Frame();
  long long frames = 0;
  for (auto _ : state) {
    battle.Frame();
    ++frames;
  }
  const engine::RenderFrame& drawn = battle.engine->renderFrame();
  state.counters["units"] = battle.Alive();
  state.counters["meshes"] = static_cast<double>(drawn.meshes.size());
  state.counters["particles"] = static_cast<double>(drawn.particlePoints.size());
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_BattleFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

constexpr int kCountedFrames = 400;

// Allocations per frame of the second fight of the same deployment.
double SecondFightAllocations(Battle& battle) {
  for (int i = 0; i < 75 + kCountedFrames; ++i) battle.Frame();
  battle.Restart();
  for (int i = 0; i < 75; ++i) battle.Frame();
  const long long before = g_allocations.load();
  for (int i = 0; i < kCountedFrames; ++i) battle.Frame();
  return static_cast<double>(g_allocations.load() - before) / kCountedFrames;
}

void BM_AllocationsPerFrame(benchmark::State& state) {
  for (auto _ : state) {
    double simOnly = 0;
    {
      Battle bare(false);
      if (bare.ok) simOnly = SecondFightAllocations(bare);
    }
    Battle battle;
    if (!battle.ok) {
      state.SkipWithError("no battle (balance table or templates missing)");
      return;
    }
    state.counters["allocs/frame"] = SecondFightAllocations(battle);
    state.counters["sim allocs/frame"] = simOnly;
    state.counters["units"] = battle.Alive();
  }
}
BENCHMARK(BM_AllocationsPerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
