#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

// A rectangle in pixels, origin at the top left, y growing downward.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

struct TextStyle {
  float size = 16;  // em size in pixels
  HAlign h = HAlign::Left;
  VAlign v = VAlign::Top;
  bool wrap = false;  // break lines that do not fit the rectangle's width
};

// One glyph placed by a layout: a screen quad and its atlas coordinates.
struct PlacedGlyph {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

// Rasterises glyphs of the loaded faces with stb_truetype into one
// single-channel atlas bitmap on demand, and lays UTF-8 text out with it.
// It knows nothing of OpenGL: the renderer uploads the rows DirtyRows() names.
//
// A code point is drawn with the first face that has it (Latin first, then
// the CJK face), scaled so that every face has the same em size. Glyphs are
// cached per code point and integer pixel size. When the atlas is full the
// glyph that did not fit is drawn as a blank of the right width and
// IsFull() turns true; the owner calls Reset() before the next frame, which
// empties the atlas so that the glyphs in use are rasterised again.
class FontAtlas {
 public:
  static constexpr int kSize = 2048;

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Adds a face from a .ttf, .otf or the first face of a .ttc collection.
  // Returns false with a one-line reason when the file is missing or is not
  // a font stb_truetype can read.
  bool AddFontFile(const std::string& path, std::string& error);
  bool AddFontData(std::vector<unsigned char> data, std::string& error);
  int FaceCount() const { return static_cast<int>(faces_.size()); }
  // Whether some face has a glyph for cp.
  bool HasGlyph(char32_t cp) const;

  // Lays out text inside rect and appends one quad per visible glyph to out.
  // Lines break at '\n' and, with style.wrap, before a word (or any CJK
  // character) that would cross the right edge. Text that is taller or wider
  // than rect overflows it according to the alignment; nothing is clipped.
  void Layout(std::string_view utf8, const Rect& rect, const TextStyle& style,
              std::vector<PlacedGlyph>& out);
  // Width and height the text takes at the given size, without wrapping.
  void Measure(std::string_view utf8, float size, float& width, float& height);
  float LineHeight(float size) const;
  // Width of one line (no '\n' in it) at the given size, exactly as Layout
  // advances through it, without rasterising a glyph: measuring a text at
  // sizes it is never drawn at takes no room in the atlas.
  float LineWidth(std::string_view utf8, float size);

  const std::uint8_t* Pixels() const { return pixels_.data(); }
  // Rows [first, last) changed since ClearDirty(); first == last when none.
  void DirtyRows(int& first, int& last) const;
  void ClearDirty();
  bool IsFull() const { return full_; }
  void Reset();

 private:
  struct Face;
  struct Glyph {
    std::uint16_t x = 0, y = 0, w = 0, h = 0;
    std::int16_t xoff = 0, yoff = 0;
    float advance = 0;
    std::int16_t face = -1;
    int index = 0;
  };
  struct LineSpan {
    std::size_t begin, end;
    float width;
  };

  const Glyph& GetGlyph(char32_t cp, int pixelSize);
  int FaceFor(char32_t cp) const;
  float Scale(int face, int pixelSize) const;
  void BreakLines(std::string_view utf8, int pixelSize, float maxWidth);
  bool Allocate(int w, int h, int& x, int& y);
  void MarkDirty(int y0, int y1);

  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  // Advances (and the face and glyph index, for kerning) of LineWidth.
  struct Advance {
    float advance = 0;
    std::int16_t face = -1;
    int index = 0;
  };
  std::unordered_map<std::uint64_t, Advance> advances_;
  std::vector<LineSpan> lines_;
  Glyph blank_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int dirtyFirst_ = 0, dirtyLast_ = 0;
  bool full_ = false;
};

}  // namespace platform
