// Frame time of the demo scene in the real window backend, offscreen through
// Mesa's llvmpipe (the software rasteriser CI and machines without a GPU
// have), at 1280x720: the whole engine frame, and the drawing alone.
//
//   SDL_VIDEODRIVER=offscreen build/release/bench/sdl/sdl_frame_bench
//
// The camera looks at the whole field from above, so that every unit is drawn.
// Counters per frame: draw calls, mesh instances drawn (and skipped as out of
// view), particles drawn. BM_DemoMemory draws 3000 frames as fast as they go,
// waiting for none, and reports resident memory before and after (flat when
// the window keeps its frames in flight bounded).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo_scene.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "platform/sdl/engine_window.h"
#include "platform/sdl/font_finder.h"
#include "platform/gl/gl_render_backend.h"
#include "platform/gl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kParticles = 2000;
// Frames run before timing, so that smoke and fire have filled their budget.
constexpr int kWarmUpFrames = 300;

struct Rig {
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  std::unique_ptr<platform::SdlEngineWindow> engineWindow;
  std::unique_ptr<platform::GlRenderBackend> backend;
  std::unique_ptr<engine::Engine> engine;

  bool Open(int meshes, std::string& error) {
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
    config.settingsPath = ":memory:";
    engine = std::make_unique<engine::Engine>(config);
    engine->SetPlatform({engineWindow.get(), backend.get(), nullptr, nullptr});
    app::DemoOptions demo;
    demo.meshes = meshes;
    demo.particles = kParticles;
    demo.overview = true;
    app::RegisterDemoScene(demo);
    engine::SceneManager::LoadScene(app::kDemoScene);
    for (int i = 0; i < kWarmUpFrames; ++i) engine->Frame(1.0 / 60.0);
    renderer->Finish();
    return true;
  }
  ~Rig() {
    engine.reset();
    backend.reset();
    engineWindow.reset();
    renderer.reset();
    window.reset();
  }
};

void Report(benchmark::State& state, const platform::RenderStats& s) {
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["meshes"] = s.meshInstances;
  state.counters["culled"] = s.culledMeshes;
  state.counters["particles"] = s.particles;
}

// One whole engine frame: scene update, particles, render frame built, drawn
// and presented, waited for.
void BM_DemoFrame(benchmark::State& state) {
  Rig rig;
  std::string error;
  if (!rig.Open(static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    rig.engine->Frame(1.0 / 60.0);
    rig.renderer->Finish();
  }
  Report(state, rig.backend->LastStats());
}

// The drawing alone: the same render frame drawn again and waited for.
void BM_DemoDraw(benchmark::State& state) {
  Rig rig;
  std::string error;
  if (!rig.Open(static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const engine::RenderFrame& frame = rig.engine->renderFrame();
  for (auto _ : state) {
    rig.backend->Draw(frame, kWidth, kHeight);
    rig.renderer->Finish();
  }
  Report(state, rig.backend->LastStats());
}

// Resident memory in MiB, from /proc/self/statm.
double ResidentMiB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long long size = 0, resident = -1;
  if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : static_cast<double>(resident * sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Whole frames presented back to back, nothing read back or waited for by
// the loop, as the game's counted runs draw them.
void BM_DemoMemory(benchmark::State& state) {
  Rig rig;
  std::string error;
  if (!rig.Open(static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr int kFrames = 3000;
  const double before = ResidentMiB();
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) rig.engine->Frame(1.0 / 60.0);
  }
  const double after = ResidentMiB();
  state.counters["rss_before_mib"] = before;
  state.counters["rss_after_mib"] = after;
  state.counters["rss_growth_mib"] = after - before;
  state.counters["frames"] = kFrames;
}

BENCHMARK(BM_DemoMemory)->Arg(400)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_DemoFrame)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemoDraw)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
