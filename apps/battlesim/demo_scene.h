#pragma once

#include <functional>
#include <string>

namespace app {

// The scene the window shows until the game's own screens exist: a
// battlefield that uses every kind of thing the renderer draws — the ground
// and its placement grid (lines), lit low-poly units with blob shadows,
// smoke and fire (blended and additive particles) with the fire's point
// light, a shell with a tracer trail, crater decals, a UI panel with Latin,
// Chinese and Korean text, and a unit card whose picture a portrait camera
// draws from the card's model.
struct DemoOptions {
  int meshes = 120;     // lit unit meshes (several parts per unit)
  int particles = 800;  // smoke and fire particles at most
  // A still camera high over the field that sees every unit (benchmarks),
  // instead of the slow orbit.
  bool overview = false;
  // Text shown in the corner every frame (frame time, draw calls), if set.
  std::function<std::string()> status;
};

inline constexpr const char* kDemoScene = "Demo";

// Registers the scene under kDemoScene with the current engine.
void RegisterDemoScene(const DemoOptions& options);

}  // namespace app
