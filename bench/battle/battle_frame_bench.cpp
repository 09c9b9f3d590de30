// Frame time of a 400-unit battle in the battle scene, drawn by the real
// window backend offscreen through Mesa's llvmpipe at 1280x720: the scene,
// the driver's simulation steps, the views and the overlay, as a player
// watches it at normal speed (one rendered frame of 1/60 s of game time).
//
//   SDL_VIDEODRIVER=offscreen build/release/bench/battle/battle_frame_bench
//
// BM_BattleFrame/running:1 is the running battle; running:0 the same scene
// paused (time scale 0: no simulation step, everything else as before), so
// the difference is the simulation's share; quality: the graphics preset
// (0 low, 1 medium, 2 high), set before the battlefield is built. Counters per frame: draw calls,
// meshes drawn, heap allocations (a replaced operator new counts them) and
// simulation steps. BM_SimulationAlone runs the same frames of the same
// battle without the scene, for the simulation's own time and allocations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "content/game_settings.h"
#include "content/scenes/scenes.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "game/game_logic.h"
#include "match/game_manager.h"
#include "match/match_driver.h"
#include "match/match_info.h"
#include "platform/sdl/engine_window.h"
#include "platform/sdl/font_finder.h"
#include "platform/gl/gl_render_backend.h"
#include "platform/gl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "progress/initializer.h"

namespace {
std::atomic<long long> g_allocations{0};
}

// The replacements pair malloc with free; GCC cannot see that they match.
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

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kPerSide = 200;
// Frames run before timing: the countdown (3 s) and the march until the
// fronts meet.
constexpr int kWarmUpFrames = 600;
// The simulation frames the timed scene frames cover: 600 warm-up frames of
// 1/60 s are 250 steps, 75 of them the countdown; 300 timed frames 125 more.
constexpr int32_t kFirstTimedFrame = 175;
constexpr int32_t kLastTimedFrame = 300;

// Rows of a side: mostly infantry, machine guns and anti-tank teams, a few
// tanks and mortars behind them. Positions as the match settings store them.
std::vector<UnitInfo> Army(bool usa) {
  const UID front[] = {usa ? UID::U_Rifle : UID::G_Rifle, usa ? UID::U_MG : UID::G_MG,
                       usa ? UID::U_Rifle : UID::G_StG44, usa ? UID::U_AT : UID::G_AT};
  const UID back[] = {usa ? UID::U_Sherman : UID::G_PanzerIV, usa ? UID::U_Mortar : UID::G_Sig33};
  std::vector<UnitInfo> units;
  for (int i = 0; i < kPerSide; ++i) {
    const int row = i / 25;
    const int col = i % 25;
    const UID uid = row < 6 ? front[(row + col) % 4] : back[col % 2];
    units.emplace_back(uid, d2::Vector(-2400 + col * 200, -1500 - row * 280));
  }
  return units;
}

struct Rig {
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  std::unique_ptr<platform::SdlEngineWindow> engineWindow;
  std::unique_ptr<platform::GlRenderBackend> backend;
  std::unique_ptr<engine::Engine> engine;

  bool Open(std::string& error, platform::Quality quality = platform::Quality::Low) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    platform::WindowStatus status;
    window = platform::SdlWindow::Open(options, status, error);
    if (!window) return false;
    renderer = platform::GlRenderer::Create(error);
    if (!renderer) return false;
    for (const std::string& f : platform::FindSystemFonts()) renderer->Fonts().AddFontFile(f, error);
    engineWindow = std::make_unique<platform::SdlEngineWindow>(*window);
    backend = std::make_unique<platform::GlRenderBackend>(*renderer, window.get());
    engine::EngineConfig config;
    config.assetRoot = BS_ASSET_DIR;
    config.settingsPath = ":memory:";
    engine = std::make_unique<engine::Engine>(config);
    engine->SetPlatform({engineWindow.get(), backend.get(), nullptr, nullptr});
    // The preset before the battlefield is built, as the game sets it.
    if (backend->SetQuality(quality) != quality) {
      error = std::string("this context cannot draw the preset ") + platform::QualityName(quality);
      return false;
    }
    platform::GlRenderBackend* drawing = backend.get();
    content::GameSettings::host().currentQuality = [drawing] {
      return std::string(platform::QualityName(drawing->quality()));
    };
    content::RegisterScenes();
    if (!Initializer::TryInit()) {
      error = "the game's tables did not load";
      return false;
    }
    MatchInfo::Down().Init(PLAYER_MODE::AI, -1, "DOWN", 1000, game::NATION::USA, Army(true));
    MatchInfo::Up().Init(PLAYER_MODE::AI, -1, "UP", 1000, game::NATION::GER, Army(false));
    MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN);
    engine::Time::SetTimeScale(1);
    engine::SceneManager::LoadScene("Game");
    for (int i = 0; i < kWarmUpFrames; ++i) engine->Frame(1.0 / 60.0);
    renderer->Finish();
    return true;
  }
  ~Rig() {
    content::GameSettings::host() = {};
    engine.reset();
    backend.reset();
    engineWindow.reset();
    renderer.reset();
    window.reset();
  }
};

void BM_BattleFrame(benchmark::State& state) {
  Rig rig;
  std::string error;
  if (!rig.Open(error, static_cast<platform::Quality>(state.range(1)))) {
    state.SkipWithError(error.c_str());
    return;
  }
  GameManager* manager = GameManager::Instance();
  engine::Time::SetTimeScale(static_cast<float>(state.range(0)));
  rig.engine->Frame(1.0 / 60.0);
  const long long allocationsBefore = g_allocations.load();
  const int64_t stepsBefore = manager ? manager->stepCount() : 0;
  int64_t frames = 0;
  for (auto _ : state) {
    rig.engine->Frame(1.0 / 60.0);
    rig.renderer->Finish();
    ++frames;
  }
  const platform::RenderStats& s = rig.backend->LastStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["meshes"] = s.meshInstances;
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load() - allocationsBefore) / frames;
  state.counters["steps_per_frame"] =
      manager ? static_cast<double>(manager->stepCount() - stepsBefore) / static_cast<double>(frames) : 0;
  state.counters["fighting"] =
      game::GameLogic::GetUnitCount(game::SIDE::UP) + game::GameLogic::GetUnitCount(game::SIDE::DOWN);
  state.counters["sim_frame"] = static_cast<double>(game::GameLogic::Frame());
}

// The same battle's simulation alone over the frames the scene benchmark
// times (headless, no views): the simulation's own cost per step and its
// allocations (its pools are freed with every new match and grow again as
// the fight develops).
void BM_SimulationAlone(benchmark::State& state) {
  std::string error;
  {
    Rig rig;  // loads the tables as the scene does
    if (!rig.Open(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  const PlayerInfo down = MatchInfo::Down();
  const PlayerInfo up = MatchInfo::Up();
  double steps = 0;
  double seconds = 0;
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MatchDriver driver(MatchServices{});
    game::NullUnitViewFactory views;
    driver.Setup(GAME_MODE::CUSTOM, down, up, &views);
    while (game::GameLogic::Frame() < kFirstTimedFrame) driver.Step();
    const long long before = g_allocations.load();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    while (game::GameLogic::Frame() < kLastTimedFrame) {
      driver.Step();
      steps += 1;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    allocations += g_allocations.load() - before;
    state.ResumeTiming();
  }
  state.counters["ms_per_step"] = seconds * 1000.0 / steps;
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
}

BENCHMARK(BM_SimulationAlone)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BattleFrame)
    ->ArgNames({"running", "quality"})
    ->ArgsProduct({{1, 0}, {0, 1, 2}})
    ->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
