#include "platform/gl/atlas_text_metrics.h"

#include <string>

#include "platform/sdl/font_finder.h"

namespace platform {

float AtlasTextMetrics::LineWidth(std::string_view utf8, int pixelSize) {
  return atlas_.LineWidth(utf8, static_cast<float>(pixelSize));
}

float AtlasTextMetrics::LineHeight(int pixelSize) { return atlas_.LineHeight(static_cast<float>(pixelSize)); }

SystemFontMetrics::SystemFontMetrics() : atlas_(std::make_unique<FontAtlas>()) {
  for (const std::string& path : FindSystemFonts()) {
    std::string error;
    atlas_->AddFontFile(path, error);
  }
}

SystemFontMetrics::~SystemFontMetrics() = default;

float SystemFontMetrics::LineWidth(std::string_view utf8, int pixelSize) {
  return atlas_->LineWidth(utf8, static_cast<float>(pixelSize));
}

float SystemFontMetrics::LineHeight(int pixelSize) { return atlas_->LineHeight(static_cast<float>(pixelSize)); }

}  // namespace platform
