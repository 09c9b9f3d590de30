#pragma once

#include <emscripten/emscripten.h>

#include "engine/platform.h"

namespace platform {

// The page's high-resolution clock (seconds since the page started loading).
// Nothing sleeps in a browser: the animation frame paces the game.
class WebClock : public engine::Clock {
 public:
  double Now() override { return emscripten_get_now() / 1000.0; }
  void SleepUntil(double) override {}
};

}  // namespace platform
