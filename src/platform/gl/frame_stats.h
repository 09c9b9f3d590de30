#pragma once
// What one frame cost, in the form the game writes it (--frame-stats), shows
// it (F3) and the web page logs it: the frame's number, the CPU time the main
// thread spent on it, and the renderer's counts.
//
// Formatting writes into a buffer the caller keeps, so that a frame that
// reports allocates nothing.

#include <cstddef>
#include <cstdint>

#include "platform/gl/gl_renderer.h"

namespace platform {

struct FrameStats {
  std::int64_t frame = 0;
  double cpuMs = 0;  // the main thread's CPU time for the frame
  RenderStats render;
  const char* quality = "";
};

// CPU seconds the calling thread has used (wall seconds where the platform
// has no per-thread clock, as in a browser, where the page is one thread).
double ThreadCpuSeconds();

// One JSON object, no newline:
//   {"frame":12,"cpu_ms":3.25,"draws":41,"triangles":250000,"mesh_copies":4800,
//    "particles":3100,"quality":"low"}
// Returns the length written (cut to size - 1 if the buffer is short).
std::size_t FormatFrameStatsJson(const FrameStats& stats, char* out, std::size_t size);
// The same as one short line for the screen.
std::size_t FormatFrameStatsLine(const FrameStats& stats, char* out, std::size_t size);

}  // namespace platform
