#pragma once
// The engine's clocks.
//
// Game time advances by the scaled frame time: real frame time (capped at
// maximumDeltaTime, so a stall does not become a burst of catch-up steps)
// times timeScale. The fixed clock advances in steps of fixedDeltaTime (0.02 s,
// 50 per second) until it has caught up with game time; those steps run
// before the frame's Update. While a fixed step runs, time() reads the fixed
// clock and deltaTime() the fixed step, so code that runs in both places sees
// one consistent clock. A time scale of 0 stops game time, fixed steps and
// delayed calls; real time and frame count go on.

#include <cstdint>

namespace engine {

class TimeState {
 public:
  double gameTime = 0;
  double fixedTime = 0;
  double realTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int64_t frameCount = 0;
  int64_t fixedStepCount = 0;
  bool inFixedStep = false;

  void BeginFrame(double realDeltaSeconds);
  // Whether another fixed step is due; if so advances the fixed clock.
  bool NextFixedStep();
};

class Time {
 public:
  static float time();          // scaled game time (the fixed clock inside a fixed step)
  static double timeAsDouble();
  static float deltaTime();     // scaled frame time (the fixed step inside one)
  static float unscaledDeltaTime();
  static float fixedTime();
  static float fixedDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);  // negative values are taken as 0
  static int64_t frameCount();
  static float realtimeSinceStartup();
};

}  // namespace engine
