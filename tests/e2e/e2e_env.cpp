#include "e2e_env.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace platform::e2e {

void UseHeadlessDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

namespace {

// Holds SDL's video subsystem and its OpenGL library for the whole run.
// Without it every closed window would unload Mesa, and the leak checker
// could then no longer name the library behind the few allocations Mesa
// keeps until exit, so they could not be told apart from ours.
class KeepGlLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    UseHeadlessDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
  }
};

const auto* const kKeepGlLoaded = ::testing::AddGlobalTestEnvironment(new KeepGlLoaded);

}  // namespace

void WindowTest::SetUp() { Open(false); }

void WindowTest::Open(bool es, int width, int height) {
  renderer_.reset();
  window_.reset();
  UseHeadlessDrivers();
  WindowOptions options;
  options.width = width;
  options.height = height;
  options.vsync = false;
  options.es = es;
  WindowStatus status;
  std::string error;
  window_ = SdlWindow::Open(options, status, error);
  ASSERT_TRUE(window_) << error;
  renderer_ = GlRenderer::Create(error);
  ASSERT_TRUE(renderer_) << error;
}

void WindowTest::TearDown() {
  renderer_.reset();
  window_.reset();
}

glm::ivec4 WindowTest::Pixel(const Image& image, int x, int y) const {
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

MeshId MakeCube(GlRenderer& renderer, const glm::vec4& color) {
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> idx;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    const glm::vec3 a = glm::abs(n.x) > 0 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 b = glm::cross(n, a);
    const auto base = static_cast<std::uint32_t>(v.size());
    for (const glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
      v.push_back({(n + a * c.x + b * c.y) * 0.5f, n, color});
    }
    // Counter-clockwise seen from outside, as the engine's meshes wind.
    for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) idx.push_back(base + i);
  }
  std::string error;
  const MeshId id = renderer.CreateMesh(v, idx, error);
  EXPECT_NE(id, kNone) << error;
  return id;
}

MeshId MakeGround(GlRenderer& renderer, const glm::vec4& color) {
  const std::vector<MeshVertex> v = {{{-1, 0, -1}, {0, 1, 0}, color},
                                     {{1, 0, -1}, {0, 1, 0}, color},
                                     {{1, 0, 1}, {0, 1, 0}, color},
                                     {{-1, 0, 1}, {0, 1, 0}, color}};
  const std::vector<std::uint32_t> idx = {0, 1, 2, 0, 2, 3};
  std::string error;
  const MeshId id = renderer.CreateMesh(v, idx, error);
  EXPECT_NE(id, kNone) << error;
  return id;
}

}  // namespace platform::e2e
