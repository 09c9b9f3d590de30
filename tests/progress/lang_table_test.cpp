// The shipped localization table: every key the screens look up, in both
// languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/enums.h"
#include "progress/lang.h"
#include "view/uid_extensions.h"

namespace {

// Read in binary mode so that line ends and UTF-8 bytes arrive unchanged. A file that cannot be
// opened gives an empty string, which the callers notice.
std::string ShippedTable() {
  std::ifstream in(std::string(BS_ASSET_DIR) + "/Data/lang.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Joins the fixed labels with two keys for each unit kind, a name and a detail text, built from
// the kind's enum name. A new kind that passes the filters below needs both texts in the table.
std::vector<std::string> RequiredKeys() {
  std::vector<std::string> keys = {
      "TYPE",
      "ATTACK TYPE",
      "HP",
      "DAMAGE to HUMAN",
      "DAMAGE to LIGHT ARMOR",
      "DAMAGE to HEAVY ARMOR",
      "SPEED",
      "MAX RANGE",
      "COOLDOWN",
      "RADIUS",
      "COST",
      "ACCURACY",
      "SEC",
      "HUMAN",
      "LIGHT",
      "VEHICLE",
      "BUILDING",
      "AIR",
      "ETC",
      "NONE",
      "GUN",
      "CANNON",
      "EXPLOSIVE",
      "FLAME",
      "GRENADE",
      "SNIPER",
  };
  // Every kind a player deploys or throws: all but None, the spawned
  // projectiles and shells, and Obstacle.
  for (int value = 1; value < game::UID_COUNT; ++value) {
    const auto uid = static_cast<game::UID>(value);
    if (!UIDExtensions::CheckTemplate(uid)) continue;
    // Relies on the projectiles and shells lying next to each other in the enum; a kind inserted
    // between these two ends would be skipped too.
    if (value >= static_cast<int>(game::UID::GunProjectile) &&
        value <= static_cast<int>(game::UID::MortarShell)) {
      continue;
    }
    keys.push_back("UNIT_" + game::ToString(uid));
    keys.push_back("DETAIL_" + game::ToString(uid));
  }
  return keys;
}

// Looks for the first byte of a three-byte sequence. Later bytes of a UTF-8 character lie in
// 80..BF and so cannot be mistaken for one. Writing the bound as i + 2 keeps it from wrapping
// below zero on short texts.
bool HasHangul(const std::string& text) {
  // U+AC00..U+D7A3 are encoded as EA B0 80 .. ED 9E A3.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    // Plain char may be signed, in which case 0xEA would compare as a negative number.
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0xEA && b <= 0xED) return true;
  }
  return false;
}

TEST(ShippedLangTable, EveryKeyInBothLanguages) {
  const std::string table = ShippedTable();
  ASSERT_FALSE(table.empty());
  const std::vector<std::string> keys = RequiredKeys();
  // 26 labels and 36 kinds with two keys each make 98. The count catches a filter that silently
  // drops kinds, which would make the loop below check less.
  EXPECT_EQ(keys.size(), 26u + 2u * 36u);
  for (const char* language : {"English", "Korean"}) {
    // Each call replaces the one static table, so the lookups that follow see this language only.
    ASSERT_TRUE(Lang::Init(language, table)) << language;
    for (const std::string& key : keys) {
      EXPECT_TRUE(Lang::Has(key)) << language << " lacks " << key;
      EXPECT_FALSE(Lang::Get(key).empty()) << language << " has no text for " << key;
      // Unit names may stay in Latin letters in the Korean column; all the other texts must
      // contain Hangul.
      if (std::string(language) == "Korean" && key.rfind("UNIT_", 0) != 0) {
        EXPECT_TRUE(HasHangul(Lang::Get(key))) << key << ": " << Lang::Get(key);
      }
    }
  }
}

// Whether text holds a CJK ideograph (U+3400..U+9FFF, UTF-8 E3 90 80 ..
// E9 BF BF): Chinese that an English or Korean player cannot read.
bool HasHan(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const auto c = static_cast<unsigned char>(text[i + 1]);
    if ((b == 0xE3 && c >= 0x90) || (b >= 0xE4 && b <= 0xE9)) return true;
  }
  return false;
}

TEST(ShippedLangTable, TheSystemsOwnMessagesReadInThePlayersLanguage) {
  const struct {
    const char* key;
    const char* english;
  } rows[] = {
      {"胜利", "Victory"},          {"失败", "Defeat"},     {"左边胜利", "Left army wins"},
      {"右边胜利", "Right army wins"}, {"DRAW", "Draw"},       {"钻石不足!!!", "Not enough gems"},
      {"购买成功 !!!", "Purchased"},   {"Start !", "Start!"},
  };
  const std::string table = ShippedTable();
  for (const auto& row : rows) {
    ASSERT_TRUE(Lang::Init("English", table));
    EXPECT_EQ(Lang::Get(row.key), row.english) << row.key;
    ASSERT_TRUE(Lang::Init("Korean", table));
    EXPECT_TRUE(HasHangul(Lang::Get(row.key))) << row.key << ": " << Lang::Get(row.key);
  }
}

TEST(ShippedLangTable, EveryEntryHasBothTextsAndNoneShowsChinese) {
  const std::string table = ShippedTable();
  LineReader reader(table);
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(line));
  int number = 1;
  while (reader.ReadLine(line)) {
    ++number;
    const auto cells = Lang::SplitCells(line);
    ASSERT_EQ(cells.size(), 3u) << "line " << number;
    const std::string english(cells[1]), korean(cells[2]);
    EXPECT_FALSE(english.empty()) << "line " << number << " has no English text";
    EXPECT_FALSE(korean.empty()) << "line " << number << " has no Korean text";
    EXPECT_FALSE(HasHan(english)) << "line " << number << ": " << english;
    EXPECT_FALSE(HasHan(korean)) << "line " << number << ": " << korean;
  }
}

TEST(ShippedLangTable, EveryLineHasAllColumnsAndUniqueKeys) {
  const std::string table = ShippedTable();
  LineReader reader(table);
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "Key\tEnglish\tKorean");
  std::vector<std::string> seen;
  // Starts at 1 because the header has already been read, so the reported numbers match those in
  // an editor.
  int number = 1;
  while (reader.ReadLine(line)) {
    ++number;
    const auto cells = Lang::SplitCells(line);
    // A blank line would fail here as well, since it does not split into three cells.
    EXPECT_EQ(cells.size(), 3u) << "line " << number;
    const std::string key(cells[0]);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0) << "line " << number << " repeats " << key;
    seen.push_back(key);
  }
}

}  // namespace
