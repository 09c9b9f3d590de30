#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/gl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace platform::e2e {

// Makes SDL render offscreen through Mesa and play into the dummy device,
// unless the environment already chose (scripts/test.sh sets both).
void UseHeadlessDrivers();

// A small offscreen window with a renderer, for one test.
class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;
  void SetUp() override;
  void TearDown() override;
  void Open(bool es, int width = kWidth, int height = kHeight);
  // Pixel (x, y) of the last frame, top-left origin.
  glm::ivec4 Pixel(const Image& image, int x, int y) const;

  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
};

// A unit cube centred at the origin, one colour, flat face normals, front
// faces counter-clockwise on screen.
MeshId MakeCube(GlRenderer& renderer, const glm::vec4& color);
// A flat square of size 2 on the XZ plane at y = 0.
MeshId MakeGround(GlRenderer& renderer, const glm::vec4& color);

}  // namespace platform::e2e
