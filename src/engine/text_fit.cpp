#include "engine/text_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/platform.h"

namespace engine {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
constexpr std::size_t kNoBreak = static_cast<std::size_t>(-1);
// Widths and heights are compared with this much slack, for the float sums
// of glyph advances.
constexpr float kSlack = 0.01f;

// The code point at text[pos] (pos moves past it); a malformed byte counts
// as one character of its own, as the font atlas reads it.
char32_t Decode(std::string_view text, std::size_t& pos) {
  const auto b = static_cast<unsigned char>(text[pos]);
  int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + static_cast<std::size_t>(length) > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = length == 1 ? b : b & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  pos += static_cast<std::size_t>(length);
  return cp;
}

bool IsHangul(char32_t cp) { return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0xAC00 && cp <= 0xD7AF); }

// CJK and Hangul text breaks between any two characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

bool Wide(char32_t cp) { return BreaksAnywhere(cp) || (cp >= 0x3000 && cp <= 0x303F); }

// One paragraph (no '\n') broken greedily as the font atlas breaks it: a
// line ends before the character that would cross maxWidth, at the last
// space (dropped) or CJK character before it, else right there.
void BreakParagraph(TextMetrics& metrics, std::string_view par, int px, float maxWidth, bool keepHangulWords,
                    std::vector<std::string>& out, bool& splitWord) {
  std::size_t lineBegin = 0, pos = 0;
  std::size_t breakEnd = kNoBreak, breakNext = 0;
  while (pos < par.size()) {
    const std::size_t start = pos;
    const char32_t cp = Decode(par, pos);
    const bool anywhere = BreaksAnywhere(cp) && !(keepHangulWords && IsHangul(cp));
    if (maxWidth > 0 && anywhere && start > lineBegin) {
      breakEnd = breakNext = start;
    }
    if (maxWidth > 0 && cp != ' ' && start > lineBegin &&
        metrics.LineWidth(par.substr(lineBegin, pos - lineBegin), px) > maxWidth) {
      if (breakEnd != kNoBreak) {
        out.emplace_back(par.substr(lineBegin, breakEnd - lineBegin));
        lineBegin = pos = breakNext;
      } else {
        out.emplace_back(par.substr(lineBegin, start - lineBegin));
        lineBegin = pos = start;
        splitWord = true;
      }
      breakEnd = kNoBreak;
      continue;
    }
    if (cp == ' ' && maxWidth > 0) {
      breakEnd = start;
      breakNext = pos;
    }
    if (maxWidth > 0 && anywhere) breakEnd = breakNext = pos;
  }
  out.emplace_back(par.substr(lineBegin));
}

std::string WithoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// Drops the last code point of line (and the spaces before it).
void DropLast(std::string& line) {
  std::size_t end = line.size();
  while (end > 0 && (static_cast<unsigned char>(line[end - 1]) & 0xC0) == 0x80) --end;
  line.resize(end > 0 ? end - 1 : 0);
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

// line cut so that it and the ellipsis fit width.
std::string Ellipsize(TextMetrics& metrics, std::string line, int px, float width) {
  while (!line.empty() && metrics.LineWidth(line + std::string(kEllipsis), px) > width + kSlack) DropLast(line);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + std::string(kEllipsis);
}

}  // namespace

float EstimatedTextMetrics::LineWidth(std::string_view utf8, int pixelSize) {
  float ems = 0;
  for (std::size_t pos = 0; pos < utf8.size();) ems += Wide(Decode(utf8, pos)) ? 1.0f : 0.58f;
  return ems * static_cast<float>(pixelSize);
}

float EstimatedTextMetrics::LineHeight(int pixelSize) { return 1.17f * static_cast<float>(pixelSize); }

TextMetrics& CurrentTextMetrics() {
  static EstimatedTextMetrics estimate;
  if (Engine::HasCurrent()) {
    if (RenderBackend* renderer = Engine::Current().platform().renderer) {
      if (TextMetrics* metrics = renderer->textMetrics()) return *metrics;
    }
  }
  return estimate;
}

float BoldExtraWidth(int pixelSize) { return std::max(1.0f, std::round(static_cast<float>(pixelSize) / 24.0f)); }

int TextPixelSize(float size) {
  if (!(size >= 1.0f)) return 1;
  return static_cast<int>(std::lround(std::min(size, 256.0f)));
}

std::vector<std::string> BreakTextLines(TextMetrics& metrics, std::string_view utf8, int pixelSize, float maxWidth,
                                        bool keepHangulWords, bool* splitWord) {
  std::vector<std::string> lines;
  bool split = false;
  const std::string text = WithoutCarriageReturns(utf8);
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find('\n', begin);
    const std::string_view par = std::string_view(text).substr(begin, end == std::string::npos ? end : end - begin);
    BreakParagraph(metrics, par, pixelSize, maxWidth, keepHangulWords, lines, split);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  if (splitWord != nullptr) *splitWord = split;
  return lines;
}

namespace {

struct Measured {
  std::vector<std::string> lines;
  bool splitWord = false;  // a line ends inside a word
  float width = 0;
  float height = 0;
  bool fits = false;
};

float BoldExtra(const TextFitRequest& request, int px) { return request.bold ? BoldExtraWidth(px) : 0.0f; }

Measured MeasureAt(TextMetrics& metrics, std::string_view utf8, const TextFitRequest& request, int px,
                   bool keepHangulWords = false) {
  Measured m;
  const float breakWidth = request.wrap ? std::max(1.0f, request.boxWidth - BoldExtra(request, px)) : 0.0f;
  bool split = false;
  m.lines = BreakTextLines(metrics, utf8, px, breakWidth, keepHangulWords, &split);
  m.splitWord = split;
  for (const std::string& line : m.lines) m.width = std::max(m.width, metrics.LineWidth(line, px));
  m.width += BoldExtra(request, px);
  const int count = static_cast<int>(m.lines.size());
  m.height = metrics.LineHeight(px) * static_cast<float>(count);
  m.fits = (request.maxLines <= 0 || count <= request.maxLines) && m.height <= request.boxHeight + kSlack &&
           m.width <= request.boxWidth + kSlack;
  return m;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

TextFitResult ResultOf(Measured m, int px, int wanted) {
  TextFitResult result;
  result.text = Join(m.lines);
  result.pixelSize = px;
  result.lines = static_cast<int>(m.lines.size());
  result.width = m.width;
  result.height = m.height;
  result.shrunk = px < wanted;
  result.fits = m.fits;
  return result;
}

}  // namespace

TextFitResult MeasureText(TextMetrics& metrics, std::string_view utf8, const TextFitRequest& request) {
  const int px = TextPixelSize(request.fontSize);
  if (utf8.empty()) {
    TextFitResult empty;
    empty.pixelSize = px;
    return empty;
  }
  TextFitRequest plain = request;
  plain.maxLines = 0;
  return ResultOf(MeasureAt(metrics, utf8, plain, px), px, px);
}

TextFitResult FitText(TextMetrics& metrics, std::string_view utf8, const TextFitRequest& request) {
  const int wanted = TextPixelSize(request.fontSize);
  const int floor = std::min(wanted, TextPixelSize(request.minFontSize));
  if (utf8.empty()) {
    TextFitResult empty;
    empty.pixelSize = wanted;
    return empty;
  }
  // Korean words are kept whole where some size allows it, before a word
  // is split between two syllables as the font atlas would.
  bool hangul = false;
  for (std::size_t pos = 0; pos < utf8.size() && !hangul;) hangul = IsHangul(Decode(utf8, pos));
  for (bool keepWords : {true, false}) {
    if (keepWords && !(hangul && request.wrap)) continue;
    for (int px = wanted; px >= floor; --px) {
      Measured m = MeasureAt(metrics, utf8, request, px, keepWords);
      if (m.fits && !(keepWords && m.splitWord)) return ResultOf(std::move(m), px, wanted);
    }
  }
  // At the floor: the lines the box holds, the last one ending in "…".
  const int px = floor;
  Measured m = MeasureAt(metrics, utf8, request, px);
  const float lineHeight = metrics.LineHeight(px);
  int room = lineHeight > 0 ? static_cast<int>(std::floor((request.boxHeight + kSlack) / lineHeight)) : 1;
  room = std::max(room, 1);
  if (request.maxLines > 0) room = std::min(room, request.maxLines);
  std::vector<std::string>& lines = m.lines;
  const bool cutLines = static_cast<int>(lines.size()) > room;
  if (cutLines) lines.resize(static_cast<std::size_t>(room));
  const float width = request.boxWidth - BoldExtra(request, px);
  bool cut = cutLines;
  m.width = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    if ((last && cutLines) || metrics.LineWidth(lines[i], px) > width + kSlack) {
      lines[i] = Ellipsize(metrics, lines[i], px, width);
      cut = true;
    }
    m.width = std::max(m.width, metrics.LineWidth(lines[i], px));
  }
  m.width += BoldExtra(request, px);
  m.height = lineHeight * static_cast<float>(lines.size());
  m.fits = m.width <= request.boxWidth + kSlack && m.height <= request.boxHeight + kSlack;
  TextFitResult result = ResultOf(std::move(m), px, wanted);
  result.truncated = cut;
  return result;
}

}  // namespace engine
