#include "platform/gl/frame_stats.h"

#include <cstdio>
#include <ctime>

namespace platform {
namespace {

std::size_t Clamp(int written, std::size_t size) {
  if (written < 0 || size == 0) return 0;
  return static_cast<std::size_t>(written) < size ? static_cast<std::size_t>(written) : size - 1;
}

}  // namespace

double ThreadCpuSeconds() {
  timespec t{};
#ifdef CLOCK_THREAD_CPUTIME_ID
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
#endif
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::size_t FormatFrameStatsJson(const FrameStats& s, char* out, std::size_t size) {
  const int n = std::snprintf(out, size,
                              "{\"frame\":%lld,\"cpu_ms\":%.3f,\"draws\":%d,\"triangles\":%lld,\"mesh_copies\":%d,"
                              "\"particles\":%d,\"quality\":\"%s\"}",
                              static_cast<long long>(s.frame), s.cpuMs, s.render.drawCalls,
                              static_cast<long long>(s.render.triangles), s.render.meshInstances, s.render.particles,
                              s.quality);
  return Clamp(n, size);
}

std::size_t FormatFrameStatsLine(const FrameStats& s, char* out, std::size_t size) {
  const int n = std::snprintf(out, size,
                              "frame %lld  %.2f ms CPU  %d draws  %lld triangles  %d mesh copies  %d particles  %s",
                              static_cast<long long>(s.frame), s.cpuMs, s.render.drawCalls,
                              static_cast<long long>(s.render.triangles), s.render.meshInstances, s.render.particles,
                              s.quality);
  return Clamp(n, size);
}

}  // namespace platform
