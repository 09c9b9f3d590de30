/*
 * Advances the clocks once per frame and answers the static queries from the current engine's
 * TimeState. BeginFrame has to come first, because NextFixedStep measures against the game time it
 * has just moved; the caller then repeats NextFixedStep until it returns false.
 */
#include "engine/time.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

void TimeState::BeginFrame(double realDeltaSeconds) {
  if (realDeltaSeconds < 0) realDeltaSeconds = 0;
  // Real time takes the uncapped delta: a 2 s stall adds 2 here but only 1/3 to unscaledDeltaTime
  // at the default cap.
  realTime += realDeltaSeconds;
  unscaledDeltaTime = static_cast<float>(std::min(realDeltaSeconds, static_cast<double>(maximumDeltaTime)));
  deltaTime = unscaledDeltaTime * timeScale;
  gameTime += deltaTime;
  ++frameCount;
}

bool TimeState::NextFixedStep() {
  // The fixed clock is a step count times the step, so it does not drift by
  // repeated addition.
  const double next = static_cast<double>(fixedStepCount + 1) * fixedDeltaTime;
  // The tolerance absorbs rounding in the summed game time. With a 0.02 step and game time 0.05,
  // 0.02 and 0.04 are due and 0.06 is not.
  if (next > gameTime + 1e-9) return false;
  ++fixedStepCount;
  fixedTime = next;
  return true;
}

namespace {
TimeState& State() { return Engine::Current().time(); }
}  // namespace

float Time::time() {
  const TimeState& t = State();
  return static_cast<float>(t.inFixedStep ? t.fixedTime : t.gameTime);
}

double Time::timeAsDouble() {
  const TimeState& t = State();
  return t.inFixedStep ? t.fixedTime : t.gameTime;
}

float Time::deltaTime() {
  const TimeState& t = State();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}

float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::fixedTime() { return static_cast<float>(State().fixedTime); }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
float Time::timeScale() { return State().timeScale; }
void Time::SetTimeScale(float scale) { State().timeScale = scale > 0 ? scale : 0; }
int64_t Time::frameCount() { return State().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realTime); }

}  // namespace engine
