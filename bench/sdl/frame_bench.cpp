// Frame time of the demo scene in the real window backend, offscreen through
// Mesa's llvmpipe (the software rasteriser CI and machines without a GPU
// have), at 1280x720: the whole engine frame, and the drawing alone.
//
//   SDL_VIDEODRIVER=offscreen build/release/bench/sdl/sdl_frame_bench
//
// The camera looks at the whole field from above, so that every unit is drawn.
// Counters per frame: draw calls, mesh instances drawn (and skipped as out of
// view), particles drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "demo_scene.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "platform/sdl/engine_window.h"
#include "platform/sdl/font_finder.h"
#include "platform/sdl/gl_render_backend.h"
#include "platform/sdl/gl_renderer.h"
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

BENCHMARK(BM_DemoFrame)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemoDraw)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
