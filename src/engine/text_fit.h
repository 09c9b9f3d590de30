#pragma once
// Measuring text and fitting a label to its box.
//
// TextMetrics answers how wide a line of text is at a pixel size and how
// tall a line is, exactly as the backend's font draws it; the renderer that
// draws text provides it (RenderBackend::textMetrics), and without one an
// estimate stands in (EstimatedTextMetrics) so that layouts still behave
// alike in a run with no fonts.
//
// FitText lays a text out in a box of screen pixels: lines break at '\n'
// and, when wrapping, before a word (or any CJK or Hangul character) that
// would cross the right edge, the rule the font atlas uses. A label that
// does not fit is drawn smaller, a pixel size at a time, down to a floor;
// what still does not fit at the floor is cut, its last line ending in an
// ellipsis. The result's lines are joined with '\n' for a renderer that
// breaks at nothing else, so what is drawn is what was measured.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // Width in pixels of one line (no line breaks in it) at a pixel size.
  virtual float LineWidth(std::string_view utf8, int pixelSize) = 0;
  // Height of one line in pixels (a text of n lines is n times as tall).
  virtual float LineHeight(int pixelSize) = 0;
};

// An estimate for a run without fonts: Latin glyphs half an em and a little
// more, wide (CJK, Hangul) ones a full em, lines 1.17 em.
class EstimatedTextMetrics : public TextMetrics {
 public:
  float LineWidth(std::string_view utf8, int pixelSize) override;
  float LineHeight(int pixelSize) override;
};

// The metrics text is measured with now: the current engine's renderer's,
// else a shared estimate. Never null.
TextMetrics& CurrentTextMetrics();

// Pixels the renderer's fake bold (the text drawn again a little to the
// right) adds to a line's width at a pixel size.
float BoldExtraWidth(int pixelSize);
// The pixel size text of a size in pixels is drawn at (rounded, at least 1).
int TextPixelSize(float size);

struct TextFitRequest {
  float fontSize = 14;     // wanted size, pixels
  float minFontSize = 14;  // the floor, pixels; at most fontSize
  // Lines a label may take: 0 as many as the box holds. Without wrap only
  // the text's own '\n' break it.
  int maxLines = 0;
  bool wrap = true;
  bool bold = false;
  float boxWidth = 0;   // pixels
  float boxHeight = 0;  // pixels
};

struct TextFitResult {
  std::string text;  // the lines to draw, joined by '\n'
  int pixelSize = 1;
  int lines = 0;
  float width = 0;   // widest line, pixels (bold included)
  float height = 0;  // lines times the line height
  bool shrunk = false;     // drawn below the wanted size
  bool truncated = false;  // cut, with an ellipsis
  // Whether the result lies inside the box (only a box too small for one
  // line of the floor size, or one glyph, leaves it outside).
  bool fits = true;
};

// The largest pixel size from fontSize down to minFontSize at which the
// whole text fits the box in at most maxLines lines, Korean words kept whole
// when some size allows it; at the floor, the text cut to the lines the box
// holds.
TextFitResult FitText(TextMetrics& metrics, std::string_view utf8, const TextFitRequest& request);

// The text at fontSize as it is, unfitted (maxLines ignored): its lines,
// size, and whether it stays inside the box.
TextFitResult MeasureText(TextMetrics& metrics, std::string_view utf8, const TextFitRequest& request);

// The text broken into lines at one pixel size (maxWidth <= 0: only at
// '\n'); the lines without their breaking spaces. keepHangulWords breaks
// Korean only at spaces (as "keep-all" does), otherwise between any two
// syllables as the font atlas does. A word wider than maxWidth is split
// where it crosses it either way, which splitWord (when given) tells.
std::vector<std::string> BreakTextLines(TextMetrics& metrics, std::string_view utf8, int pixelSize, float maxWidth,
                                        bool keepHangulWords = false, bool* splitWord = nullptr);

}  // namespace engine
