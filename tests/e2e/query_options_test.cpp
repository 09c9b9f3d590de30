// The browser page's address as the game's options (apps/battlesim-web).
#include "query_options.h"

#include <gtest/gtest.h>

namespace {

// An army is given by bare name and becomes folder, slash, name and .txt: usa_mixed in
// /data/armies is /data/armies/usa_mixed.txt. The word battle is a switch without a value.
TEST(QueryOptionsTest, ABattleByArmyNameAndLevel) {
  app::Options options;
  std::string error;
  ASSERT_TRUE(app::OptionsFromQuery("battle&army=usa_mixed&level=5&speed=8", "/data/armies", options, error)) << error;
  EXPECT_TRUE(options.battle);
  EXPECT_EQ(options.army, "/data/armies/usa_mixed.txt");
  EXPECT_EQ(options.level, 5);
  EXPECT_FLOAT_EQ(options.speed, 8.0f);

  app::Options two;
  ASSERT_TRUE(app::OptionsFromQuery("battle&army=usa_200&up_army=ger_200", "/a", two, error)) << error;
  // The second army's name is turned into a path by the same rule.
  EXPECT_EQ(two.upArmy, "/a/ger_200.txt");
}

TEST(QueryOptionsTest, TheQualityAndTheFrameStatisticsOnTheConsole) {
  app::Options options;
  std::string error;
  ASSERT_TRUE(app::OptionsFromQuery("battle&army=usa_200&up_army=ger_200&quality=low&frame_stats", "/a", options,
                                    error))
      << error;
  EXPECT_EQ(options.quality, "low");
  EXPECT_TRUE(options.frameStatsConsole);
  app::Options plain;
  ASSERT_TRUE(app::OptionsFromQuery("demo", "/a", plain, error)) << error;
  EXPECT_FALSE(plain.frameStatsConsole);
  EXPECT_TRUE(plain.quality.empty());
}

TEST(QueryOptionsTest, AChallengeAddressNamesItsArmiesByCode) {
  app::Options level;
  std::string error;
  ASSERT_TRUE(app::OptionsFromQuery("level=5&army=BS1-AQABAqKAZE0EPk0", "/a", level, error)) << error;
  EXPECT_TRUE(level.battle);
  EXPECT_EQ(level.armyCode, "BS1-AQABAqKAZE0EPk0");
  EXPECT_EQ(level.army, "");
  EXPECT_EQ(level.level, 5);

  app::Options custom;
  ASSERT_TRUE(app::OptionsFromQuery("up=BS1-AAAA&army=BS1-BBBB", "/a", custom, error)) << error;
  EXPECT_TRUE(custom.battle);
  EXPECT_EQ(custom.upArmyCode, "BS1-AAAA");
  EXPECT_EQ(custom.armyCode, "BS1-BBBB");

  // A code and a shipped army may meet; a name is still only a name.
  app::Options mixed;
  ASSERT_TRUE(app::OptionsFromQuery("battle&army=usa_mixed&up=BS1-AAAA", "/a", mixed, error)) << error;
  EXPECT_EQ(mixed.army, "/a/usa_mixed.txt");
  EXPECT_EQ(mixed.upArmyCode, "BS1-AAAA");
  app::Options bad;
  EXPECT_FALSE(app::OptionsFromQuery("level=5&army=BS1-../x", "/a", bad, error) && !bad.army.empty());
  EXPECT_TRUE(bad.army.empty()) << "a code never names a file";
}

TEST(QueryOptionsTest, AnEmptyQueryIsTheHomeScreen) {
  app::Options options;
  std::string error;
  ASSERT_TRUE(app::OptionsFromQuery("", "/a", options, error)) << error;
  EXPECT_FALSE(options.battle);
  EXPECT_TRUE(options.scene.empty());
}

TEST(QueryOptionsTest, BadAddressesAreOneLineErrors) {
  const struct {
    const char* query;
    const char* says;
  } cases[] = {
      {"battle&army=../../persist/settings.db&level=1", "not a name"},
      {"battle&army=a/b&level=1", "not a name"},
      {"battle&army=&level=1", "not a name"},
      {"battle&army=usa%2F..&level=1", "not a name"},
      {"cheat=1", "unknown page parameter 'cheat'"},
      {"level", "needs a value"},
      {"battle=1", "takes no value"},
      {"battle&army=usa_mixed&level=zero", ""},
      {"battle&army=usa_mixed&level=5&speed=100", ""},
      {"quality=ultra", "--quality needs low, medium or high, not 'ultra'"},
      {"frame_stats=1", "'frame_stats' takes no value"},
      {"level=5&army=BS1-AAAA&up=BS1-BBBB", "exactly one of"},
      {"up=BS1-AAAA", "--army"},
  };
  for (const auto& c : cases) {
    app::Options options;
    std::string error;
    EXPECT_FALSE(app::OptionsFromQuery(c.query, "/a", options, error)) << c.query;
    EXPECT_FALSE(error.empty()) << c.query;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.query << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.query;
  }
}

}  // namespace
