// The browser page's address as the game's options (apps/battlesim-web).
#include "query_options.h"

#include <gtest/gtest.h>

namespace {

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
