#pragma once
// Turning the engine's variable frame time into the battle's fixed steps.
//
// FrameAccumulator is the driver's clock: every rendered frame adds its
// scaled time, and one 40 ms step runs per 0.04 s accumulated. The backlog is
// capped at 0.2 s, so a stall (a loading hitch, a paused application) never
// causes more than five catch-up steps; a slow device plays the battle slower
// instead of skipping steps. All arithmetic is single precision with the
// constants as floats, as the windowed driver will run it.
//
// FpsCounter counts the steps run in each whole second of engine time.

class FrameAccumulator {
 public:
  static constexpr float MAX_TIME = 0.2f;
  static constexpr float STEP_TIME = 0.04f;
  static constexpr int MAX_STEPS = 5;

  // Adds one rendered frame's scaled time in seconds and returns the number
  // of fixed steps to run now (0 to 5). The accumulator is reduced by one
  // step at a time, exactly as the per-step loop of the driver does it.
  int Advance(float frameTime);

  float accumulatedTime() const { return _accumulatedTime; }
  void Reset() { _accumulatedTime = 0.0f; }

 private:
  float _accumulatedTime = 0.0f;
};

class FpsCounter {
 public:
  // Counts one step run during the whole second wholeSecond of engine time.
  void AddFps(int wholeSecond);
  // Steps counted in the last complete second.
  int GetFps() const { return _prevFps; }

 private:
  int _fpsTime = 0;
  int _prevFps = 0;
  int _fps = 0;
};

