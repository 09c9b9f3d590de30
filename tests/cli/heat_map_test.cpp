// The matrix heat map's picture: every kind name drawn with glyphs of its
// own, the names beside the rows and above the columns they belong to, and
// the cells coloured by their rates.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/enums.h"
#include "matrix.h"
#include "pixel_font.h"
#include "setup/stage_file.h"

namespace {

std::vector<std::string> DeployableNames() {
  std::vector<std::string> names;
  for (int32_t v = 1; v < static_cast<int32_t>(game::UID::Size); ++v) {
    if (stage::IsDeployable(v)) names.push_back(game::ToString(static_cast<game::UID>(v)));
  }
  return names;
}

std::string Bitmap(char c) {
  std::string bits;
  for (int row = 0; row < cli::PIXEL_FONT_HEIGHT; ++row) {
    for (int column = 0; column < cli::PIXEL_FONT_WIDTH; ++column) bits += cli::PixelFontInk(c, column, row) ? '#' : '.';
  }
  return bits;
}

int Ink(const std::string& text) {
  int n = 0;
  for (char c : text) {
    for (char bit : Bitmap(c)) n += bit == '#' ? 1 : 0;
  }
  return n;
}

bool IsInk(const cli::RgbImage& image, int x, int y) {
  const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3];
  return p[0] == 20 && p[1] == 20 && p[2] == 20;
}

// Ink pixels in the box [x0, x1) x [y0, y1).
int InkIn(const cli::RgbImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += IsInk(image, x, y) ? 1 : 0;
  }
  return n;
}

TEST(PixelFont, EveryKindNameHasDistinctGlyphsOfItsOwn) {
  const std::vector<std::string> names = DeployableNames();
  ASSERT_FALSE(names.empty());
  std::set<char> used;
  for (const std::string& name : names) {
    for (char c : name) {
      EXPECT_TRUE(cli::PixelFontHas(c)) << "'" << c << "' of " << name;
      used.insert(c);
    }
  }
  // Two characters drawn alike would make two names read alike.
  std::map<std::string, char> seen;
  for (char c : used) {
    const std::string bits = Bitmap(c);
    EXPECT_NE(bits.find('#'), std::string::npos) << "'" << c << "' draws nothing";
    const auto [it, fresh] = seen.emplace(bits, c);
    EXPECT_TRUE(fresh) << "'" << c << "' draws like '" << it->second << "'";
  }
  EXPECT_FALSE(cli::PixelFontHas('@'));
  EXPECT_NE(Bitmap('@'), Bitmap(' ')) << "a character without a glyph still shows";
}

TEST(HeatMap, NamesStandBesideTheirRowsAndAboveTheirColumnsAndCellsShowTheRates) {
  const std::vector<game::UID> kinds = {game::UID::U_Rifle, game::UID::G_StrumTiger, game::UID::U_AT};
  // Row kind against column kind: the rifle loses everything, the AT team
  // wins everything, the Sturmtiger beats the rifle only.
  const std::vector<double> rate = {0.5, 0, 0, 1, 0.5, 0, 1, 1, 0.5};
  const cli::RgbImage image = cli::HeatMapImage(kinds, rate);

  const int cell = cli::HEAT_MAP_CELL;
  const int gap = cli::HEAT_MAP_GAP;
  const int margin = cli::PixelTextWidth("G_StrumTiger") + 2 * gap;
  ASSERT_EQ(image.width, margin + 3 * cell + gap);
  ASSERT_EQ(image.height, image.width);

  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::string name = game::ToString(kinds[i]);
    const int top = margin + static_cast<int>(i) * cell;
    // The row's name, all of it, right-aligned against the gap before the
    // cells and inside the row's own band.
    EXPECT_EQ(InkIn(image, 0, top + 1, margin - gap, top + cell), Ink(name)) << name;
    EXPECT_GT(InkIn(image, margin - gap - 2, top + 1, margin - gap, top + cell), 0) << name << " is not right-aligned";
    EXPECT_EQ(InkIn(image, margin - gap, top + 1, margin, top + cell), 0) << name << " runs into the cells";
    // The column's name above the column.
    EXPECT_EQ(InkIn(image, top + 1, 0, top + cell, margin - gap), Ink(name)) << name;
  }

  for (size_t a = 0; a < 3; ++a) {
    for (size_t b = 0; b < 3; ++b) {
      const int x = margin + static_cast<int>(b) * cell + cell / 2;
      const int y = margin + static_cast<int>(a) * cell + cell / 2;
      const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3];
      const double r = rate[a * 3 + b];
      if (r > 0.9) {
        EXPECT_GT(p[1], p[0] + 100) << a << " " << b << ": a win is green";
      } else if (r < 0.1) {
        EXPECT_GT(p[0], p[1] + 100) << a << " " << b << ": a loss is red";
      } else {
        EXPECT_GT(p[0], 200) << a << " " << b << ": an even pair is yellow";
        EXPECT_GT(p[1], 200) << a << " " << b << ": an even pair is yellow";
      }
    }
  }
}

}  // namespace
