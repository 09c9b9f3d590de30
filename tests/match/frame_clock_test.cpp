/*
 * Turns the varying time between rendered frames into fixed simulation steps of 0.04 s, at most
 * five per call, and counts frames per second. Time short of a step waits in the accumulator for
 * the next call.
 */
#include "match/frame_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameAccumulatorTest, SixtyHertzFramesGiveTwentyFiveStepsPerSecond) {
  FrameAccumulator acc;
  int steps = 0;
  int framesWithSteps = 0;
  int maxPerFrame = 0;
  // 60 rendered frames of 1/60 s in single precision, repeated for ten seconds.
  for (int frame = 0; frame < 600; ++frame) {
    // 600 frames make 10 s, or 250 steps; rounding may leave the last one just short, hence 249.
    // Each frame is shorter than a step, so none may yield two.
    const int n = acc.Advance(0.016666668f);
    steps += n;
    framesWithSteps += n > 0 ? 1 : 0;
    maxPerFrame = n > maxPerFrame ? n : maxPerFrame;
  }
  EXPECT_GE(steps, 249);
  EXPECT_LE(steps, 250);
  EXPECT_EQ(maxPerFrame, 1);
  EXPECT_EQ(framesWithSteps, steps);
}

TEST(FrameAccumulatorTest, OneSecondFrameRunsFiveStepsAndLeavesZero) {
  FrameAccumulator acc;
  // One second holds 25 steps, but the limit is 5.
  EXPECT_EQ(acc.Advance(1.0f), 5);
  EXPECT_EQ(acc.accumulatedTime(), 0.0f);
  // The excess is dropped, not carried over.
  EXPECT_EQ(acc.Advance(0.0f), 0);
}

TEST(FrameAccumulatorTest, StepCountsByFrameTime) {
  const struct {
    float frameTime;
    int steps;
  } cases[] = {{0.0f, 0}, {0.039f, 0}, {0.04f, 1}, {0.079f, 1},  {0.08f, 2},
               {0.121f, 3}, {0.17f, 4}, {0.2001f, 5}, {5.0f, 5}, {1e9f, 5}};
  for (const auto& c : cases) {
    FrameAccumulator acc;
    EXPECT_EQ(acc.Advance(c.frameTime), c.steps) << c.frameTime;
    // Holds after a capped call too: 5 s leaves no debt.
    EXPECT_LT(acc.accumulatedTime(), FrameAccumulator::STEP_TIME);
    EXPECT_GE(acc.accumulatedTime(), 0.0f);
  }
}

TEST(FrameAccumulatorTest, PausedTimeRunsNothingButKeepsTheBacklog) {
  FrameAccumulator acc;
  EXPECT_EQ(acc.Advance(0.03f), 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(acc.Advance(0.0f), 0);
  // Exact comparison works because adding zero changes nothing.
  EXPECT_EQ(acc.accumulatedTime(), 0.03f);
  EXPECT_EQ(acc.Advance(0.01f), 1);
}

TEST(FpsCounterTest, ReportsTheLastCompleteSecond) {
  FpsCounter fps;
  for (int i = 0; i < 25; ++i) fps.AddFps(1);
  EXPECT_EQ(fps.GetFps(), 0);
  fps.AddFps(2);
  EXPECT_EQ(fps.GetFps(), 25);
  for (int i = 0; i < 9; ++i) fps.AddFps(2);
  // Second 2 has 1 + 9 calls. Second 3 is skipped, and the 10 is still reported.
  fps.AddFps(4);
  EXPECT_EQ(fps.GetFps(), 10);
}

}  // namespace
