// The gems a level match pays, and what the campaign pays over its stars
// where there are no videos, checked against the shipped balance table and
// against the totals docs/stars.md states.
#include "match/gem_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/stat.h"
#include "match/star_rating.h"
#include "view/view_constant.h"

namespace {

using game::SIDE;

TEST(GemTable, PaysPerLevelAndResult) {
  const struct {
    SIDE winner;
    int32_t level;
    int32_t win;
    int32_t withVideo;
  } rows[] = {
      {SIDE::DOWN, 1, 20, 120}, {SIDE::DOWN, 5, 28, 128}, {SIDE::DOWN, 40, 98, 198},
      {SIDE::UP, 5, 10, 100},   {SIDE::NONE, 40, 10, 100},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(GemTable::GetLevelWin(r.winner, r.level), r.win) << r.level;
    EXPECT_EQ(GemTable::GetLevelWinAds(r.winner, r.level), r.withVideo) << r.level;
  }
}

struct CampaignTotals {
  int64_t epicKinds = 0;
  int64_t firstWins = 0;
  int64_t stars = 0;
};

CampaignTotals Totals() {
  CampaignTotals t;
  for (int uid = 0; uid < game::UID_COUNT; ++uid) {
    const game::Props* props = game::Stat::Get(static_cast<game::UID>(uid));
    if (props != nullptr && props->_tier == game::TIER::E) t.epicKinds += props->_gem;
  }
  for (int32_t level = 1; level <= VIEW_CONSTANT::LAST_LEVEL; ++level) {
    t.firstWins += GemTable::GetLevelWin(SIDE::DOWN, level);
  }
  t.stars = int64_t{VIEW_CONSTANT::LAST_LEVEL} * MAX_STARS * GemTable::STAR_GEM;
  return t;
}

class CampaignGems : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(BS_ASSET_DIR "/Data/balance.bytes", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(game::Stat::LoadData(bytes));
  }
};

TEST_F(CampaignGems, AllStarsBuyEveryEpicKind) {
  const CampaignTotals t = Totals();
  ASSERT_GT(t.epicKinds, 0);
  EXPECT_GE(t.stars, t.epicKinds) << "the stars alone buy every epic kind";
  EXPECT_LT(t.firstWins, t.epicKinds) << "the wins alone do not, which is why the stars pay";
}

// 12000 as "12,000".
std::string Grouped(int64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The row of the docs' table whose first cell is label: its second cell.
std::string DocsCell(const std::string& doc, const std::string& label) {
  std::istringstream lines(doc);
  std::string line;
  const std::string head = "| " + label + " | ";
  while (std::getline(lines, line)) {
    if (line.rfind(head, 0) != 0) continue;
    const std::string rest = line.substr(head.size());
    return rest.substr(0, rest.find(" |"));
  }
  return "(no row '" + label + "')";
}

TEST_F(CampaignGems, TheDocsStateTheTotals) {
  std::ifstream in(BS_SOURCE_DIR "/docs/stars.md");
  std::stringstream doc;
  doc << in.rdbuf();
  const CampaignTotals t = Totals();
  EXPECT_EQ(DocsCell(doc.str(), "every epic kind together"), Grouped(t.epicKinds));
  EXPECT_EQ(DocsCell(doc.str(), "the first win of each of the 40 levels"),
            Grouped(t.firstWins));
  EXPECT_EQ(DocsCell(doc.str(), "all 120 stars"), Grouped(t.stars));
  EXPECT_EQ(VIEW_CONSTANT::LAST_LEVEL * MAX_STARS, 120);
}

}  // namespace
