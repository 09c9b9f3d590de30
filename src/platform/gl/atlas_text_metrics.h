#pragma once
// The engine's text metrics (engine/text_fit.h) measured with a font atlas:
// the widths the renderer will draw, so that a label fitted to its box in
// the engine stays inside it on screen. Tests of layouts use it with the
// same system fonts the game finds.

#include <memory>

#include "engine/text_fit.h"
#include "platform/gl/font_atlas.h"

namespace platform {

class AtlasTextMetrics : public engine::TextMetrics {
 public:
  explicit AtlasTextMetrics(FontAtlas& atlas) : atlas_(atlas) {}
  float LineWidth(std::string_view utf8, int pixelSize) override;
  float LineHeight(int pixelSize) override;

 private:
  FontAtlas& atlas_;
};

// An atlas of the system fonts (FindSystemFonts) and its metrics, for a
// program that measures text without drawing it. faces() is 0 when no font
// was found.
class SystemFontMetrics : public engine::TextMetrics {
 public:
  SystemFontMetrics();
  ~SystemFontMetrics() override;
  int faces() const { return atlas_->FaceCount(); }
  float LineWidth(std::string_view utf8, int pixelSize) override;
  float LineHeight(int pixelSize) override;

 private:
  std::unique_ptr<FontAtlas> atlas_;
};

}  // namespace platform
