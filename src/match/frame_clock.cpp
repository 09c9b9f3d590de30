/*
 * Spends accumulated frame time in whole steps and counts the steps per second.
 */
#include "match/frame_clock.h"

int FrameAccumulator::Advance(float frameTime) {
  const float t = _accumulatedTime + frameTime;
  if (t > MAX_TIME) {
    _accumulatedTime = MAX_TIME;
  } else {
    _accumulatedTime = t;
    if (t < STEP_TIME) return 0;
  }
  int steps = 0;
  do {
    ++steps;
    _accumulatedTime -= STEP_TIME;
  } while (_accumulatedTime >= STEP_TIME);
  return steps;
}

void FpsCounter::AddFps(int wholeSecond) {
  if (_fpsTime == wholeSecond) {
    ++_fps;
  } else {
    _fpsTime = wholeSecond;
    // Seconds without a step are skipped: going from 5 to 8, this holds the count of second 5.
    _prevFps = _fps;
    _fps = 1;
  }
}

