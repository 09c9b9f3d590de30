#pragma once
// The game's frame statistics: one JSON line per frame into the file that
// --frame-stats names, and the same on screen while F3 is on.
//
// The file is opened before any window (a file that cannot be written is
// refused then) and is written under a temporary name, renamed into place
// when the game closes, so that a run that is cut short never leaves half a
// line where an earlier run's statistics were.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gl/frame_stats.h"

namespace fileio {
class SafeFile;
}

namespace platform {
class GlRenderBackend;
}

namespace app {

class FrameStatsLog {
 public:
  FrameStatsLog();
  ~FrameStatsLog();
  FrameStatsLog(const FrameStatsLog&) = delete;
  FrameStatsLog& operator=(const FrameStatsLog&) = delete;

  // Starts the file; false with a one-line reason when it cannot be written.
  bool Open(const std::string& path, std::string& error);
  // Call around each engine frame: Begin before, End after it was drawn.
  void BeginFrame();
  void EndFrame(platform::GlRenderBackend& backend, bool toggleOverlay);
  // Renames the file into place; false with a reason when that fails.
  bool Close(std::string& error);

  bool overlay() const { return overlay_; }
  const platform::FrameStats& last() const { return last_; }

 private:
  std::unique_ptr<fileio::SafeFile> file_;
  double cpuStart_ = 0;
  std::int64_t frame_ = 0;
  bool overlay_ = false;
  platform::FrameStats last_;
  char line_[256] = {};
};

}  // namespace app
