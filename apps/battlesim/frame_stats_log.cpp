#include "frame_stats_log.h"

#include "fileio/safe_file.h"
#include "platform/gl/gl_render_backend.h"

namespace app {

FrameStatsLog::FrameStatsLog() = default;
FrameStatsLog::~FrameStatsLog() = default;

bool FrameStatsLog::Open(const std::string& path, std::string& error) {
  try {
    file_ = std::make_unique<fileio::SafeFile>(path);
  } catch (const fileio::FileError& e) {
    error = std::string("--frame-stats: ") + e.what();
    return false;
  }
  return true;
}

void FrameStatsLog::BeginFrame() { cpuStart_ = platform::ThreadCpuSeconds(); }

void FrameStatsLog::EndFrame(platform::GlRenderBackend& backend, bool toggleOverlay) {
  last_.frame = ++frame_;
  last_.cpuMs = (platform::ThreadCpuSeconds() - cpuStart_) * 1000.0;
  last_.render = backend.LastStats();
  last_.quality = platform::QualityName(backend.quality());
  if (file_) {
    const std::size_t n = platform::FormatFrameStatsJson(last_, line_, sizeof(line_) - 1);
    line_[n] = '\n';
    file_->Write(std::string_view(line_, n + 1));
  }
  if (toggleOverlay) overlay_ = !overlay_;
  if (overlay_) {
    const std::size_t n = platform::FormatFrameStatsLine(last_, line_, sizeof(line_));
    backend.SetOverlay(std::string_view(line_, n));
  } else if (toggleOverlay) {
    backend.SetOverlay({});
  }
}

bool FrameStatsLog::Close(std::string& error) {
  if (!file_) return true;
  try {
    file_->Commit();
  } catch (const fileio::FileError& e) {
    error = std::string("--frame-stats: ") + e.what();
    file_.reset();
    return false;
  }
  file_.reset();
  return true;
}

}  // namespace app
