// Where a window goes on its display: a window larger than the display's
// usable area is scaled down, keeping its shape, and placed inside it.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

TEST(FitWindow, LargerWindowsScaleDownInsideTheArea) {
  struct Row {
    int width, height;          // asked for
    int ax, ay, aw, ah;         // usable area of the display
    WindowPlacement expected;
  };
  const Row rows[] = {
      // Fits: left to be centred, as asked.
      {1280, 720, 0, 0, 1920, 1040, {0, 0, 1280, 720, true}},
      {1920, 1000, 0, 0, 1920, 1040, {0, 0, 1920, 1000, true}},
      // An upright window on a 1000-pixel-high screen: 960 pixels of room under the title bar.
      {720, 1280, 0, 0, 1920, 1000, {690, 40, 540, 960, false}},
      // Too wide: the width sets the scale; centred in the room left.
      {3840, 1080, 0, 0, 1920, 1040, {0, 40 + (1000 - 540) / 2, 1920, 540, false}},
      // Both too large, on a second display to the right with a panel on top.
      {2560, 1440, 1920, 32, 1280, 768, {1920, 32 + 40 + 4, 1280, 720, false}},
  };
  for (const Row& r : rows) {
    const WindowPlacement p = FitWindow(r.width, r.height, r.ax, r.ay, r.aw, r.ah);
    EXPECT_EQ(p.centred, r.expected.centred) << r.width << "x" << r.height;
    EXPECT_EQ(p.width, r.expected.width) << r.width << "x" << r.height;
    EXPECT_EQ(p.height, r.expected.height) << r.width << "x" << r.height;
    if (!r.expected.centred) {
      EXPECT_EQ(p.x, r.expected.x) << r.width << "x" << r.height;
      EXPECT_EQ(p.y, r.expected.y) << r.width << "x" << r.height;
    }
  }
}

TEST(FitWindow, NeverAboveOrLeftOfTheAreaAndNeverLargerThanIt) {
  for (int w : {64, 500, 1000, 2000, 5000, 8192}) {
    for (int h : {64, 700, 1300, 3000, 8192}) {
      const WindowPlacement p = FitWindow(w, h, 100, 50, 1366, 728);
      EXPECT_LE(p.width, 1366) << w << "x" << h;
      EXPECT_LE(p.height, 728 - kTitleBarRoom) << w << "x" << h;
      EXPECT_GE(p.width, 1);
      EXPECT_GE(p.height, 1);
      if (!p.centred) {
        EXPECT_GE(p.x, 100) << w << "x" << h;
        EXPECT_GE(p.y, 50 + kTitleBarRoom) << w << "x" << h;
        EXPECT_LE(p.x + p.width, 100 + 1366) << w << "x" << h;
        EXPECT_LE(p.y + p.height, 50 + 728) << w << "x" << h;
        // The shape is kept (to a pixel of rounding).
        EXPECT_NEAR(static_cast<double>(p.width) / p.height, static_cast<double>(w) / h,
                    2.0 / std::min(p.width, p.height) * (static_cast<double>(w) / h) + 1e-9)
            << w << "x" << h;
      } else {
        EXPECT_EQ(p.width, w);
        EXPECT_EQ(p.height, h);
      }
    }
  }
}

}  // namespace
}  // namespace platform
