#include "platform/gl/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/gl/utf8.h"

namespace platform {

struct FontAtlas::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
};

namespace {

// Glyphs larger than this would take a large share of the atlas each; text
// asked for at a bigger size is drawn at this size.
constexpr int kMaxPixelSize = 256;
constexpr std::size_t kNoBreak = static_cast<std::size_t>(-1);

bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) ||
         (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

std::uint32_t Read32(const std::vector<unsigned char>& d, std::size_t at) {
  return (static_cast<std::uint32_t>(d[at]) << 24) | (static_cast<std::uint32_t>(d[at + 1]) << 16) |
         (static_cast<std::uint32_t>(d[at + 2]) << 8) | d[at + 3];
}

bool TableDirectoryFits(const std::vector<unsigned char>& d, std::size_t offset) {
  if (offset + 12 > d.size()) return false;
  const std::size_t tables = (static_cast<std::size_t>(d[offset + 4]) << 8) | d[offset + 5];
  if (tables == 0 || offset + 12 + 16 * tables > d.size()) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = offset + 12 + 16 * i;
    const std::uint64_t start = Read32(d, record + 8);
    const std::uint64_t length = Read32(d, record + 12);
    if (start + length > d.size()) return false;
  }
  return true;
}

int PixelSize(float size) {
  if (!(size >= 1.0f)) return 1;  // also catches NaN
  return std::min(kMaxPixelSize, static_cast<int>(std::lround(size)));
}

}  // namespace

FontAtlas::FontAtlas() : pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {}
FontAtlas::~FontAtlas() = default;

bool FontAtlas::AddFontFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open font file " + path;
    return false;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!AddFontData(std::move(data), error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool FontAtlas::AddFontData(std::vector<unsigned char> data, std::string& error) {
  auto face = std::make_unique<Face>();
  face->data = std::move(data);
  // stb_truetype trusts the offsets in a font, so a file cut short would be
  // read past its end: the collection header and the table directory are
  // checked against the size first. (A deliberately crafted font can still
  // mislead it; the fonts come from the system's font folders.)
  const std::vector<unsigned char>& d = face->data;
  const bool collection = d.size() >= 4 && d[0] == 't' && d[1] == 't' && d[2] == 'c' && d[3] == 'f';
  if (d.size() < (collection ? 16u : 12u) || stbtt_GetNumberOfFonts(d.data()) <= 0) {
    error = "not a TrueType or OpenType font";
    return false;
  }
  const int offset = stbtt_GetFontOffsetForIndex(d.data(), 0);
  if (offset < 0 || !TableDirectoryFits(d, static_cast<std::size_t>(offset)) ||
      !stbtt_InitFont(&face->info, d.data(), offset)) {
    error = "font data is damaged or cut short";
    return false;
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  if (face->ascent - face->descent <= 0) {
    error = "font has no usable line metrics";
    return false;
  }
  faces_.push_back(std::move(face));
  advances_.clear();
  return true;
}

bool FontAtlas::HasGlyph(char32_t cp) const {
  for (const auto& face : faces_) {
    if (stbtt_FindGlyphIndex(&face->info, static_cast<int>(cp)) != 0) return true;
  }
  return false;
}

int FontAtlas::FaceFor(char32_t cp) const {
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (stbtt_FindGlyphIndex(&faces_[i]->info, static_cast<int>(cp)) != 0) return static_cast<int>(i);
  }
  return faces_.empty() ? -1 : 0;
}

float FontAtlas::Scale(int face, int pixelSize) const {
  return stbtt_ScaleForMappingEmToPixels(&faces_[face]->info, static_cast<float>(pixelSize));
}

float FontAtlas::LineHeight(float size) const {
  if (faces_.empty()) return 0;
  const Face& f = *faces_[0];
  const int px = PixelSize(size);
  return static_cast<float>(f.ascent - f.descent + f.lineGap) * Scale(0, px);
}

const FontAtlas::Glyph& FontAtlas::GetGlyph(char32_t cp, int pixelSize) {
  const std::uint64_t key = (static_cast<std::uint64_t>(cp) << 16) | static_cast<std::uint64_t>(pixelSize);
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  Glyph g;
  const int face = FaceFor(cp);
  if (face >= 0) {
    const stbtt_fontinfo& info = faces_[face]->info;
    g.face = static_cast<std::int16_t>(face);
    g.index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    const float s = Scale(face, pixelSize);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, g.index, &advance, &lsb);
    g.advance = static_cast<float>(advance) * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, g.index, s, s, &x0, &y0, &x1, &y1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    int ax = 0, ay = 0;
    if (w > 0 && h > 0 && w < kSize && h < kSize && Allocate(w, h, ax, ay)) {
      stbtt_MakeGlyphBitmap(&info, &pixels_[static_cast<std::size_t>(ay) * kSize + ax], w, h, kSize, s, s,
                            g.index);
      g.x = static_cast<std::uint16_t>(ax);
      g.y = static_cast<std::uint16_t>(ay);
      g.w = static_cast<std::uint16_t>(w);
      g.h = static_cast<std::uint16_t>(h);
      g.xoff = static_cast<std::int16_t>(x0);
      g.yoff = static_cast<std::int16_t>(y0);
      MarkDirty(ay, ay + h);
    } else if (w > 0 && h > 0) {
      // Drawn blank this frame; after Reset() it is rasterised again. Not
      // cached, so that it is not blank for good.
      blank_ = g;
      return blank_;
    }
  }
  return glyphs_.emplace(key, g).first->second;
}

bool FontAtlas::Allocate(int w, int h, int& x, int& y) {
  // One pixel of padding keeps bilinear sampling from bleeding neighbours in.
  if (shelfX_ + w + 1 > kSize) {
    shelfY_ += shelfHeight_ + 1;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > kSize) {
    full_ = true;
    return false;
  }
  x = shelfX_ + 1;
  y = shelfY_ + 1;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h + 1);
  return true;
}

void FontAtlas::MarkDirty(int y0, int y1) {
  if (dirtyFirst_ == dirtyLast_) {
    dirtyFirst_ = y0;
    dirtyLast_ = y1;
  } else {
    dirtyFirst_ = std::min(dirtyFirst_, y0);
    dirtyLast_ = std::max(dirtyLast_, y1);
  }
}

void FontAtlas::DirtyRows(int& first, int& last) const {
  first = dirtyFirst_;
  last = dirtyLast_;
}

void FontAtlas::ClearDirty() { dirtyFirst_ = dirtyLast_ = 0; }

void FontAtlas::Reset() {
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  full_ = false;
  dirtyFirst_ = 0;
  dirtyLast_ = kSize;
}

void FontAtlas::BreakLines(std::string_view text, int px, float maxWidth) {
  lines_.clear();
  std::size_t lineBegin = 0;
  std::size_t pos = 0;
  float pen = 0;
  const Glyph* prev = nullptr;
  std::size_t breakEnd = kNoBreak, breakNext = 0;
  float breakWidth = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = DecodeUtf8(text, pos);
    if (cp == '\n') {
      lines_.push_back({lineBegin, start, pen});
      lineBegin = pos;
      pen = 0;
      prev = nullptr;
      breakEnd = kNoBreak;
      continue;
    }
    if (cp == '\r') continue;
    const Glyph& g = GetGlyph(cp, px);
    float advance = g.advance;
    if (prev && prev->face == g.face && g.face >= 0) {
      advance += static_cast<float>(stbtt_GetGlyphKernAdvance(&faces_[g.face]->info, prev->index, g.index)) *
                 Scale(g.face, px);
    }
    const bool anywhere = BreaksAnywhere(cp);
    if (maxWidth > 0 && anywhere && start > lineBegin) {
      breakEnd = breakNext = start;
      breakWidth = pen;
    }
    if (maxWidth > 0 && cp != ' ' && start > lineBegin && pen + advance > maxWidth) {
      if (breakEnd != kNoBreak) {
        lines_.push_back({lineBegin, breakEnd, breakWidth});
        lineBegin = pos = breakNext;
      } else {
        lines_.push_back({lineBegin, start, pen});
        lineBegin = pos = start;
      }
      pen = 0;
      prev = nullptr;
      breakEnd = kNoBreak;
      continue;
    }
    if (cp == ' ' && maxWidth > 0) {
      breakEnd = start;
      breakNext = pos;
      breakWidth = pen;
    }
    pen += advance;
    prev = &g;
    if (maxWidth > 0 && anywhere) {
      breakEnd = breakNext = pos;
      breakWidth = pen;
    }
  }
  lines_.push_back({lineBegin, text.size(), pen});
}

float FontAtlas::LineWidth(std::string_view utf8, float size) {
  if (faces_.empty()) return 0;
  const int px = PixelSize(size);
  float pen = 0;
  const Advance* prev = nullptr;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = DecodeUtf8(utf8, pos);
    if (cp == '\r' || cp == '\n') continue;
    const std::uint64_t key = (static_cast<std::uint64_t>(cp) << 16) | static_cast<std::uint64_t>(px);
    auto found = advances_.find(key);
    if (found == advances_.end()) {
      Advance a;
      const int face = FaceFor(cp);
      if (face >= 0) {
        const stbtt_fontinfo& info = faces_[face]->info;
        a.face = static_cast<std::int16_t>(face);
        a.index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, a.index, &advance, &lsb);
        a.advance = static_cast<float>(advance) * Scale(face, px);
      }
      found = advances_.emplace(key, a).first;
    }
    const Advance& a = found->second;
    float advance = a.advance;
    if (prev && prev->face == a.face && a.face >= 0) {
      advance += static_cast<float>(stbtt_GetGlyphKernAdvance(&faces_[a.face]->info, prev->index, a.index)) *
                 Scale(a.face, px);
    }
    pen += advance;
    prev = &a;
  }
  return pen;
}

void FontAtlas::Measure(std::string_view utf8, float size, float& width, float& height) {
  width = height = 0;
  if (faces_.empty()) return;
  BreakLines(utf8, PixelSize(size), 0);
  for (const LineSpan& line : lines_) width = std::max(width, line.width);
  height = LineHeight(size) * static_cast<float>(lines_.size());
}

void FontAtlas::Layout(std::string_view utf8, const Rect& rect, const TextStyle& style,
                       std::vector<PlacedGlyph>& out) {
  if (faces_.empty() || utf8.empty()) return;
  const int px = PixelSize(style.size);
  BreakLines(utf8, px, style.wrap ? std::max(rect.w, 1.0f) : 0);
  const float lineHeight = LineHeight(style.size);
  const float ascent = static_cast<float>(faces_[0]->ascent) * Scale(0, px);
  const float total = lineHeight * static_cast<float>(lines_.size());
  float top = rect.y;
  if (style.v == VAlign::Middle) top += (rect.h - total) * 0.5f;
  if (style.v == VAlign::Bottom) top += rect.h - total;
  const float inv = 1.0f / static_cast<float>(kSize);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineSpan& line = lines_[i];
    float pen = rect.x;
    if (style.h == HAlign::Center) pen += (rect.w - line.width) * 0.5f;
    if (style.h == HAlign::Right) pen += rect.w - line.width;
    const float baseline = std::round(top + ascent + lineHeight * static_cast<float>(i));
    const Glyph* prev = nullptr;
    std::size_t pos = line.begin;
    while (pos < line.end) {
      const char32_t cp = DecodeUtf8(utf8, pos);
      if (cp == '\r' || cp == '\n') continue;
      const Glyph& g = GetGlyph(cp, px);
      if (prev && prev->face == g.face && g.face >= 0) {
        pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&faces_[g.face]->info, prev->index, g.index)) *
               Scale(g.face, px);
      }
      if (g.w > 0) {
        PlacedGlyph q;
        q.x0 = std::round(pen) + g.xoff;
        q.y0 = baseline + g.yoff;
        q.x1 = q.x0 + g.w;
        q.y1 = q.y0 + g.h;
        q.u0 = g.x * inv;
        q.v0 = g.y * inv;
        q.u1 = (g.x + g.w) * inv;
        q.v1 = (g.y + g.h) * inv;
        out.push_back(q);
      }
      pen += g.advance;
      prev = &g;
    }
  }
}

}  // namespace platform
