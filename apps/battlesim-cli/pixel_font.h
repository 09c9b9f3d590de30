#pragma once
// A small built-in bitmap font for the pictures the tools write (the heat
// map's kind names). Built in rather than taken from the system, so that the
// same table gives the same picture on every machine, byte for byte.

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

inline constexpr int PIXEL_FONT_WIDTH = 5;
inline constexpr int PIXEL_FONT_HEIGHT = 7;
inline constexpr int PIXEL_FONT_ADVANCE = PIXEL_FONT_WIDTH + 1;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, 3 bytes a pixel

  RgbImage(int w, int h, uint8_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3, fill) {}
  // Pixels outside the picture are left alone.
  void Set(int px, int py, const uint8_t* rgb);
};

// Whether c has a glyph of its own (others draw as a hollow box).
bool PixelFontHas(char c);
// Whether pixel (column, row) of c's glyph is ink; false outside the glyph.
bool PixelFontInk(char c, int column, int row);
// Width in pixels of text drawn in one line.
int PixelTextWidth(const std::string& text);
// Draws text with its top left corner at (x, y), or, upwards, reading from
// bottom to top with its lower left corner at (x, y).
void DrawPixelText(RgbImage& image, int x, int y, const std::string& text, const uint8_t* rgb, bool upwards = false);

}  // namespace cli
