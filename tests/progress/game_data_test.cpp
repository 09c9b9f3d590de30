#include "progress/game_data.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

using game::UID;

class GameDataTest : public ::testing::Test {
 protected:
  // The settings live in memory and the fixture is built anew for each test, so no test sees
  // values saved by another.
  GameDataTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {}
  engine::Engine engine_;
};

TEST_F(GameDataTest, FreshStore) {
  // Both levels default to 1, while gems and ratings default to 0.
  EXPECT_EQ(GameData::GetLastLevel(), 1);
  EXPECT_EQ(GameData::GetCurrentLevel(), 1);
  EXPECT_EQ(GameData::GetGem(), 0);
  EXPECT_EQ(GameData::GetGemStr(), "0");
  EXPECT_EQ(GameData::GetRating(7), 0);
  EXPECT_FALSE(GameData::CheckUnitPurchased(UID::U_Pershing));
}

TEST_F(GameDataTest, StoredUnderTheFixedKeys) {
  GameData::SetLastLevel(5);
  GameData::SetCurrentLevel(4);
  GameData::SetRating(12, 3);
  GameData::AddGem(250);
  GameData::AddUnitPurchased(UID::U_Pershing);
  // The keys are written out here because saved values are found by them: a changed key would lose
  // a player's progress. The fallback of -1 makes a missing value stand out.
  EXPECT_EQ(engine::Settings::GetInt("1028457", -1), 5);
  EXPECT_EQ(engine::Settings::GetInt("20852511", -1), 4);
  EXPECT_EQ(engine::Settings::GetInt("2242971712", -1), 3);
  EXPECT_EQ(engine::Settings::GetInt("6989320", -1), 250);
  // A purchased unit is stored as its number followed by a comma, the last entry included.
  EXPECT_EQ(engine::Settings::GetString("4900906", "?"), "21,");
}

TEST_F(GameDataTest, ReadsValuesWrittenByAnEarlierRun) {
  engine::Settings::SetInt("1028457", 17);
  engine::Settings::SetInt("20852511", 9);
  engine::Settings::SetInt("6989320", 1234567);
  engine::Settings::SetString("4900906", "21,30,");
  EXPECT_EQ(GameData::GetLastLevel(), 17);
  EXPECT_EQ(GameData::GetCurrentLevel(), 9);
  EXPECT_EQ(GameData::GetGemStr(), "1,234,567");
  EXPECT_TRUE(GameData::CheckUnitPurchased(UID::G_Tiger));
}

// A level above 40 is ignored, not lowered to 40: after the store is cleared, 41 reads back as the
// default 1. There is no lower limit, so 0 and -3 are stored as given.
TEST_F(GameDataTest, LevelBounds) {
  struct Row {
    int32_t level;
    int32_t stored;
  };
  const Row rows[] = {{41, 1}, {INT_MAX, 1}, {40, 40}, {0, 0}, {-3, -3}, {2, 2}};
  for (const Row& r : rows) {
    engine::Settings::DeleteAll();
    GameData::SetLastLevel(r.level);
    GameData::SetCurrentLevel(r.level);
    EXPECT_EQ(GameData::GetLastLevel(), r.stored) << r.level;
    EXPECT_EQ(GameData::GetCurrentLevel(), r.stored) << r.level;
  }
  GameData::SetCurrentLevel(7);
  GameData::SetCurrentLevel(41);
  // The rejected 41 leaves the earlier 7 in place.
  EXPECT_EQ(GameData::GetCurrentLevel(), 7);
}

// The sum is held between 0 and INT_MAX: 30 - 50 gives 0, and INT_MAX - 10 + 3000 gives INT_MAX.
// Plain 32-bit addition would overflow on that second row.
TEST_F(GameDataTest, GemBalanceNeverGoesNegative) {
  struct Row {
    int32_t start;
    int32_t delta;
    int32_t after;
  };
  const Row rows[] = {
      {30, -50, 0},     {30, -30, 0},
      {500, -500, 0},   {500, -499, 1},
      {0, 3000, 3000},  {INT_MAX - 10, 3000, INT_MAX},  // a reward on a huge balance does not wrap to nothing
      {10, INT_MIN, 0},
  };
  for (const Row& r : rows) {
    // Written straight to the store, so the starting balance does not depend on AddGem.
    engine::Settings::SetInt("6989320", r.start);
    GameData::AddGem(r.delta);
    EXPECT_EQ(GameData::GetGem(), r.after) << r.start << " + " << r.delta;
  }
}

TEST_F(GameDataTest, AddGemLogsTheDeltaAndTheBalance) {
  engine::Settings::SetInt("6989320", 30);
  engine::LogCapture log;
  GameData::AddGem(-50);
  ASSERT_EQ(log.lines().size(), 2u) << log.Dump();
  EXPECT_EQ(log.lines()[0].text, ">>>>> rhs:-50");
  // The delta is logged as passed in, the balance after limiting: 0, not -20.
  EXPECT_EQ(log.lines()[1].text, ">>>>> gem:0");
}

// Covers the edges of grouping: no comma before a full first group or after the sign. INT_MIN is
// included because its positive counterpart does not fit in 32 bits.
TEST_F(GameDataTest, GroupedFormat) {
  const std::pair<int32_t, const char*> rows[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {INT_MAX, "2,147,483,647"},
      {INT_MIN, "-2,147,483,648"},
  };
  for (auto [value, text] : rows) EXPECT_EQ(GameData::FormatGrouped(value), text) << value;
}

TEST_F(GameDataTest, PurchasedUnitsAreWholeEntries) {
  GameData::AddUnitPurchased(UID::U_Pershing);
  EXPECT_TRUE(GameData::CheckUnitPurchased(UID::U_Pershing));
  EXPECT_FALSE(GameData::CheckUnitPurchased(UID::U_Rifle));  // 1 is not part of 21
  EXPECT_FALSE(GameData::CheckUnitPurchased(UID::U_SMG));    // nor is 2
  EXPECT_EQ(engine::Settings::GetString("4900906"), "21,");

  GameData::AddUnitPurchased(UID::G_Tiger);
  GameData::AddUnitPurchased(UID::U_Pershing);
  // A repeated purchase is appended again, so the list may hold duplicates; the lookup finds the
  // unit all the same.
  EXPECT_EQ(engine::Settings::GetString("4900906"), "21,30,21,");
  EXPECT_TRUE(GameData::CheckUnitPurchased(UID::U_Pershing));
  EXPECT_TRUE(GameData::CheckUnitPurchased(UID::G_Tiger));
  EXPECT_FALSE(GameData::CheckUnitPurchased(UID::U_Sherman));
  EXPECT_FALSE(GameData::CheckUnitPurchased(UID::U_Bar));  // "3" is the end of no entry either
}

}  // namespace

namespace {

TEST(GameDataStars, EachStarOfEachLevelPaysOnce) {
  engine::Engine engine(engine::EngineConfig{BS_ASSET_DIR, ":memory:"});
  const struct {
    int32_t level;
    int32_t stars;
    int32_t paid;
    int32_t gems;
  } steps[] = {
      {3, 1, 10, 10},  {3, 1, 0, 10},  {3, 3, 20, 30},  {3, 2, 0, 30},  {3, 3, 0, 30},
      {4, 2, 20, 50},  {4, 0, 0, 50},  {4, 9, 10, 60},  {4, -1, 0, 60}, {5, 3, 30, 90},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(GameData::PayNewStars(s.level, s.stars, 10), s.paid) << s.level << "/" << s.stars;
    EXPECT_EQ(GameData::GetGem(), s.gems) << s.level << "/" << s.stars;
  }
  EXPECT_EQ(engine::Settings::GetInt("StarsPaid3", -1), 3);
  EXPECT_EQ(GameData::GetStarsPaid(4), 3) << "more than three stars count as three";
  EXPECT_EQ(GameData::GetStarsPaid(6), 0);
  // A damaged count never pays more than three stars in all.
  engine::Settings::SetInt(GameData::StarsPaidKey(6), -50);
  EXPECT_EQ(GameData::PayNewStars(6, 3, 10), 30);
}

}  // namespace
