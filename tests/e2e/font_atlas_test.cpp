#include "platform/gl/font_atlas.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/text_fit.h"
#include "platform/gl/atlas_text_metrics.h"
#include "platform/sdl/font_finder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Box {
  // The extents start inside out so that the first glyph replaces all four. With no glyphs they
  // stay that way, x0 greater than x1.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Box Bounds(const std::vector<PlacedGlyph>& glyphs) {
  Box b;
  for (const PlacedGlyph& g : glyphs) {
    b.x0 = std::min(b.x0, g.x0);
    b.y0 = std::min(b.y0, g.y0);
    b.x1 = std::max(b.x1, g.x1);
    b.y1 = std::max(b.y1, g.y1);
  }
  return b;
}

int LineCount(const std::vector<PlacedGlyph>& glyphs, float lineHeight) {
  std::set<int> lines;
  // Glyphs are grouped by the line-height band their bottom edge falls in: with a line height of
  // 20, bottoms at 15 and 38 give bands 0 and 1, so two lines. A line without glyphs is not
  // counted.
  for (const PlacedGlyph& g : glyphs) lines.insert(static_cast<int>(g.y1 / lineHeight));
  return static_cast<int>(lines.size());
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FontAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts_ = FindSystemFonts();
    // A fatal failure in SetUp makes the test body be skipped, so the tests may index fonts_[0]
    // without checking.
    ASSERT_GE(fonts_.size(), 2u) << "DejaVu Sans and a CJK font (fonts-wqy-microhei) must be installed";
    for (const std::string& f : fonts_) {
      std::string error;
      ASSERT_TRUE(atlas_.AddFontFile(f, error)) << error;
    }
  }
  std::vector<PlacedGlyph> Layout(std::string_view text, const Rect& rect, const TextStyle& style) {
    std::vector<PlacedGlyph> out;
    atlas_.Layout(text, rect, style, out);
    return out;
  }
  std::vector<std::string> fonts_;
  FontAtlas atlas_;
};


TEST_F(FontAtlasTest, FindsLatinFirstThenAFaceForChineseAndHangul) {
  EXPECT_EQ(fs::path(fonts_[0]).filename(), "DejaVuSans.ttf");
  for (char32_t cp : {U'A', U'\u00e9', U'\u6218', U'\u6597', U'\uc804', U'\ud22c'}) {
    EXPECT_TRUE(atlas_.HasGlyph(cp)) << static_cast<unsigned>(cp);
  }
}

TEST(FontFinder, SearchesOnlyTheGivenFoldersAndTheirSubfolders) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("bs_fonts_" + std::to_string(::getpid()));
  fs::create_directories(dir / "deep" / "er");
  EXPECT_TRUE(FindFontsIn({dir.string()}).empty());
  // The temporary stream closes at the end of this statement, so the file exists before the
  // search. Its content is no font, yet it must be found: the search does not depend on valid font
  // data.
  std::ofstream(dir / "deep" / "er" / "DejaVuSans.ttf") << "x";
  // A folder that does not exist is passed over and the next one is still searched.
  const std::vector<std::string> found = FindFontsIn({(dir / "missing").string(), dir.string()});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(fs::path(found[0]), dir / "deep" / "er" / "DejaVuSans.ttf");
  fs::remove_all(dir);
}

TEST_F(FontAtlasTest, AlignsTextInsideItsRectangle) {
  struct Row {
    HAlign h;
    VAlign v;
  };
  const Row rows[] = {{HAlign::Left, VAlign::Top},      {HAlign::Center, VAlign::Middle},
                      {HAlign::Right, VAlign::Bottom},  {HAlign::Center, VAlign::Top},
                      {HAlign::Left, VAlign::Bottom},   {HAlign::Right, VAlign::Middle}};
  // Position then size: the right edge is 100 + 300 = 400, the centre 250, the bottom 50 + 60 =
  // 110 and the middle 80. The checks below use these numbers, with slack for the gap between a
  // glyph's ink and its line box.
  const Rect rect{100, 50, 300, 60};
  for (const Row& row : rows) {
    TextStyle style;
    style.size = 20;
    style.h = row.h;
    style.v = row.v;
    const Box b = Bounds(Layout("Hello", rect, style));
    const std::string what = std::to_string(static_cast<int>(row.h)) + "/" + std::to_string(static_cast<int>(row.v));
    switch (row.h) {
      case HAlign::Left:
        EXPECT_NEAR(b.x0, 100, 3) << what;
        break;
      case HAlign::Center:
        EXPECT_NEAR((b.x0 + b.x1) / 2, 250, 3) << what;
        break;
      case HAlign::Right:
        EXPECT_NEAR(b.x1, 400, 3) << what;
        break;
    }
    EXPECT_GE(b.y0, 50) << what;
    EXPECT_LE(b.y1, 110) << what;
    switch (row.v) {
      case VAlign::Top:
        EXPECT_LT(b.y0, 60) << what;
        break;
      case VAlign::Middle:
        EXPECT_NEAR((b.y0 + b.y1) / 2, 80, 4) << what;
        break;
      case VAlign::Bottom:
        EXPECT_GT(b.y1, 96) << what;
        break;
    }
  }
}

TEST_F(FontAtlasTest, SizeScalesTheText) {
  float w16 = 0, h16 = 0, w32 = 0, h32 = 0;
  atlas_.Measure("Sherman \xec\xa0\x84\xed\x88\xac \xe6\x88\x98\xe6\x96\x97", 16, w16, h16);
  atlas_.Measure("Sherman \xec\xa0\x84\xed\x88\xac \xe6\x88\x98\xe6\x96\x97", 32, w32, h32);
  EXPECT_GT(w16, 50);
  EXPECT_NEAR(w32 / w16, 2.0f, 0.1f);
  EXPECT_NEAR(h32 / h16, 2.0f, 0.1f);
  // The measured text is a single line, so its height stands for the line height and scales with
  // the size: 16 high at size 16 would mean 20 at size 20.
  EXPECT_NEAR(atlas_.LineHeight(20), h16 * 20 / 16, 1.5f);
}

TEST_F(FontAtlasTest, WrapsAtSpacesAndBetweenCjkCharacters) {
  TextStyle style;
  style.size = 16;
  const float lh = atlas_.LineHeight(16);
  struct Row {
    const char* text;
    float width;
  };
  // Each row needs another kind of break: at spaces, between Chinese characters with no space at
  // all, at spaces between Hangul words, and inside a word too long for any line.
  const Row rows[] = {{"one two three four five", 70},
                      {"\xe6\x88\x98\xe6\x96\x97\xe6\x88\x98\xe6\x96\x97\xe6\x88\x98\xe6\x96\x97\xe6\x88\x98", 50},
                      {"\xec\xa0\x84\xed\x88\xac \xec\xa0\x84\xed\x88\xac \xec\xa0\x84\xed\x88\xac", 40},
                      {"Unbreakablewordthatislong", 40}};
  for (const Row& row : rows) {
    const Rect rect{10, 10, row.width, 200};
    style.wrap = false;
    // Without wrapping the text runs past the rectangle on one line, which proves that the later
    // lines come from wrapping alone.
    EXPECT_EQ(LineCount(Layout(row.text, rect, style), lh), 1) << row.text;
    style.wrap = true;
    const std::vector<PlacedGlyph> wrapped = Layout(row.text, rect, style);
    EXPECT_GE(LineCount(wrapped, lh), 2) << row.text;
    // Every line fits, except that a single glyph wider than the box would
    // stand alone; none is here.
    EXPECT_LE(Bounds(wrapped).x1, 10 + row.width + 2) << row.text;
  }
}

// The engine fits labels with LineWidth; the renderer draws with Layout. The
// two must agree to the pixel, and measuring must not fill the atlas.
TEST_F(FontAtlasTest, LineWidthIsTheLaidOutWidthAndRasterisesNothing) {
  const char* texts[] = {"Sd.Kfz. 234 Puma", "AVAVA Tj", "M12 Gun Motor Carriage",
                         "\xec\x85\x94\xeb\xa8\xbc \xed\x8c\x8c\xec\x9d\xb4\xec\x96\xb4", "\xe8\x83\x9c\xe5\x88\xa9 1"};
  for (int size : {9, 15, 24, 44}) {
    for (const char* text : texts) {
      atlas_.ClearDirty();
      const float width = atlas_.LineWidth(text, static_cast<float>(size));
      int first = 0, last = 0;
      atlas_.DirtyRows(first, last);
      EXPECT_EQ(first, last) << text << " at " << size;
      float measured = 0, height = 0;
      atlas_.Measure(text, static_cast<float>(size), measured, height);
      EXPECT_FLOAT_EQ(width, measured) << text << " at " << size;
    }
  }
}

// A label fitted with the atlas's metrics and drawn by it, as the game does:
// its glyphs stay inside the box (a glyph's ink may pass its advance by a
// pixel).
TEST_F(FontAtlasTest, AFittedLabelIsDrawnInsideItsBox) {
  AtlasTextMetrics metrics(atlas_);
  struct Row {
    const char* text;
    float width, height;
    int maxLines;
  };
  const Row rows[] = {{"Panzerschreck Team", 66, 17.5f, 2},
                      {"M12 Gun Motor Carriage", 84.8f, 22.4f, 2},
                      {"Sd.Kfz. 234 Puma", 92, 30, 2},
                      {"The bottom army wins after 32 s", 380, 64, 1},
                      {"\xeb\xb0\x94\xec\xa3\xbc\xec\xb9\xb4 \xed\x8c\x80 \xec\xa0\x84\xed\x88\xac", 60, 30, 2}};
  for (const Row& row : rows) {
    engine::TextFitRequest request;
    request.fontSize = 24;
    request.minFontSize = 8;
    request.maxLines = row.maxLines;
    request.boxWidth = row.width;
    request.boxHeight = row.height;
    const engine::TextFitResult fit = engine::FitText(metrics, row.text, request);
    ASSERT_TRUE(fit.fits) << row.text;
    TextStyle style;
    style.size = static_cast<float>(fit.pixelSize);
    style.h = HAlign::Center;
    style.v = VAlign::Middle;
    const Rect rect{100, 100, row.width, row.height};
    const std::vector<PlacedGlyph> glyphs = Layout(fit.text, rect, style);
    ASSERT_FALSE(glyphs.empty()) << row.text;
    const Box b = Bounds(glyphs);
    EXPECT_GE(b.x0, rect.x - 1) << row.text;
    EXPECT_LE(b.x1, rect.x + rect.w + 1) << row.text;
    EXPECT_EQ(LineCount(glyphs, atlas_.LineHeight(style.size)), fit.lines) << row.text;
  }
}

TEST_F(FontAtlasTest, NewlinesStartLinesAndMalformedTextStillDraws) {
  TextStyle style;
  style.size = 16;
  const float lh = atlas_.LineHeight(16);
  EXPECT_EQ(LineCount(Layout("a\nb\r\nc", {0, 0, 100, 100}, style), lh), 3);
  // Bad bytes draw as the replacement character instead of stopping the text.
  const std::vector<PlacedGlyph> bad = Layout("A\xff\xe6\x88" "B", {0, 0, 100, 100}, style);
  // Four glyphs: A, one replacement for the stray byte, one for the cut-off two-byte sequence as a
  // whole, and B. The literal is split before B because B is a hex digit and would lengthen the
  // escape.
  EXPECT_EQ(bad.size(), 4u);
  EXPECT_TRUE(Layout("", {0, 0, 100, 100}, style).empty());
  // Nothing fits a zero-width box, but wrapping must still place the glyph rather than drop it or
  // break lines forever.
  EXPECT_EQ(LineCount(Layout("x", {0, 0, 0, 0}, TextStyle{16, HAlign::Left, VAlign::Top, true}), lh), 1);
}

TEST_F(FontAtlasTest, CachedGlyphsAreNotRasterisedAgain) {
  TextStyle style;
  style.size = 24;
  // Rows already marked dirty would otherwise make the first check pass without any new glyph.
  atlas_.ClearDirty();
  Layout("Dirty \xe6\x88\x98", {0, 0, 300, 50}, style);
  int first = 0, last = 0;
  atlas_.DirtyRows(first, last);
  EXPECT_LT(first, last);
  atlas_.ClearDirty();
  Layout("Dirty \xe6\x88\x98", {0, 0, 300, 50}, style);
  atlas_.DirtyRows(first, last);
  // The range is half open, so equal ends mean that no row changed.
  EXPECT_EQ(first, last);
}

TEST_F(FontAtlasTest, AFullAtlasDrawsBlanksUntilReset) {
  TextStyle style;
  style.size = 256;
  std::string many;
  for (char32_t cp = 0x4E00; cp < 0x4E00 + 80; ++cp) {
    // Encodes the code point as three UTF-8 bytes, the right form for this range: 0x4E00 gives E4
    // B8 80, the same bytes as the literal at the end of this test.
    many += static_cast<char>(0xE0 | (cp >> 12));
    many += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (cp & 0x3F));
  }
  const std::size_t drawn = Layout(many, {0, 0, 1e6f, 300}, style).size();
  EXPECT_TRUE(atlas_.IsFull());
  // A glyph that finds no room is left out of the result, so the count shows how many fitted.
  EXPECT_LT(drawn, 80u);
  EXPECT_GT(drawn, 20u);
  atlas_.Reset();
  EXPECT_FALSE(atlas_.IsFull());
  int first = 0, last = 0;
  atlas_.DirtyRows(first, last);
  // After a reset the whole atlas is dirty, because any row may still hold old glyphs in a copy
  // made from it.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, FontAtlas::kSize);
  // The faces survive the reset: text draws again without adding the fonts a second time.
  EXPECT_EQ(Layout("\xe4\xb8\x80", {0, 0, 300, 300}, style).size(), 1u);
}

TEST(FontAtlasLoad, RefusesFilesThatAreNotFontsWithAReason) {
  FontAtlas atlas;
  std::string error;
  EXPECT_FALSE(atlas.AddFontFile("/nonexistent/font.ttf", error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_FALSE(atlas.AddFontData({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, error));
  EXPECT_FALSE(error.empty());
  const std::vector<std::string> fonts = FindSystemFonts();
  ASSERT_FALSE(fonts.empty());
  const std::vector<unsigned char> real = ReadFile(fonts[0]);
  // Cut anywhere in its table directory or tables, a font is refused, not read past its end.
  for (std::size_t cut : {std::size_t{4}, std::size_t{13}, std::size_t{40}, std::size_t{300}, real.size() / 2}) {
    // A TrueType header takes 12 bytes and each table entry 16, so a cut at 13 ends in the first
    // entry and one at 40 in the second.
    std::vector<unsigned char> part(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(atlas.AddFontData(part, error)) << cut;
  }
  // A refused font must leave no half-added face behind, and the same atlas must still accept a
  // good one.
  EXPECT_EQ(atlas.FaceCount(), 0);
  EXPECT_TRUE(atlas.AddFontData(real, error)) << error;
  EXPECT_EQ(atlas.FaceCount(), 1);
}

}  // namespace
}  // namespace platform
