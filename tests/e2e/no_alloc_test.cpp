// Drawing a steady scene allocates nothing: every operator new of this
// program is counted, and drawing the demo's frame again after it has settled
// must not add to the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "demo_scene.h"
#include "e2e_env.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "platform/sdl/engine_window.h"
#include "platform/sdl/font_finder.h"
#include "platform/gl/gl_render_backend.h"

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

namespace platform::e2e {
namespace {

class NoAllocationTest : public WindowTest {};

TEST_F(NoAllocationTest, DrawingASettledFrameAllocatesNothing) {
  for (const std::string& f : FindSystemFonts()) {
    std::string error;
    renderer_->Fonts().AddFontFile(f, error);
  }
  engine::EngineConfig config;
  config.settingsPath = ":memory:";
  auto engine = std::make_unique<engine::Engine>(config);
  SdlEngineWindow engineWindow(*window_);
  GlRenderBackend backend(*renderer_, nullptr);
  engine->SetPlatform({&engineWindow, &backend, nullptr, nullptr});
  app::DemoOptions demo;
  demo.meshes = 60;
  demo.particles = 300;
  app::RegisterDemoScene(demo);
  engine::SceneManager::LoadScene(app::kDemoScene);
  for (int i = 0; i < 120; ++i) engine->Frame(1.0 / 60.0);
  const engine::RenderFrame& frame = engine->renderFrame();
  ASSERT_GT(frame.meshes.size(), 50u);
  ASSERT_GT(frame.particlePoints.size(), 100u);
  ASSERT_FALSE(frame.ui.empty());
  backend.Draw(frame, kWidth, kHeight);
  const long before = g_allocations.load();
  for (int i = 0; i < 20; ++i) backend.Draw(frame, kWidth, kHeight);
  EXPECT_EQ(g_allocations.load() - before, 0);
  // The counter does count.
  auto probe = std::make_unique<std::string>(100, 'x');
  EXPECT_GT(g_allocations.load() - before, 0);
  engine.reset();
}

}  // namespace
}  // namespace platform::e2e
