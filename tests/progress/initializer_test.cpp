/*
 * Checks start-up, which loads the unit balance and the texts for the device language from the
 * engine's asset directory and sets the frame rate once. The tests write small tables into a
 * temporary directory, run the initializer and read the results from the static tables. To load
 * from another directory, or from tables changed for a failure case, a test constructs a further
 * engine first and then runs the initializer again.
 */
#include "progress/initializer.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/byte_io.h"
#include "game/props.h"
#include "game/stat.h"
#include "progress/lang.h"
#include "temp_dir.h"
#include "view/res.h"

namespace {

using game::UID;

// Packs a table with a single unit. The hit points serve as a mark that shows which table was
// loaded; fields not set here keep their defaults.
std::vector<uint8_t> BalanceWithRifleHp(int32_t hp) {
  game::stat::Stats stats;
  game::Props rifle;
  rifle._uid = UID::U_Rifle;
  rifle._attackType = game::ATTACK_TYPE::G;
  rifle._hp = hp;
  stats.stats.push_back(game::stat::Stat::FromProps(rifle));
  game::ByteWriter writer;
  stats.Pack(writer);
  return writer.Take();
}

class InitializerTest : public ::testing::Test {
 protected:
  // The tables are written after the engine is constructed, which is early enough because they are
  // read when a test runs the initializer.
  InitializerTest() : engine_(engine::EngineConfig{assets_.str(), ":memory:"}) {
    assets_.Write("Data/balance.bytes", BalanceWithRifleHp(100));
    assets_.Write("Data/lang.txt", "Key\tEnglish\tKorean\r\nHP\tHit points\t체력\r\n");
  }

  // Has to stay ahead of the engine: members are built in order of declaration, and the engine's
  // configuration takes its path from here.
  TempDir assets_;
  engine::Engine engine_;
};

// Korean is the one language here that gets its own column; Japanese, Chinese and Other fall back
// to English.
TEST_F(InitializerTest, LoadsTheTablesInTheDeviceLanguage) {
  const std::pair<engine::SystemLanguage, const char*> rows[] = {
      {engine::SystemLanguage::English, "Hit points"},  {engine::SystemLanguage::Korean, "체력"},
      {engine::SystemLanguage::Japanese, "Hit points"}, {engine::SystemLanguage::Chinese, "Hit points"},
      {engine::SystemLanguage::Other, "Hit points"},
  };
  for (auto [language, text] : rows) {
    engine::Application::SetSystemLanguage(language);
    Initializer::Init();
    EXPECT_EQ(Lang::Get("HP"), text);
  }
  ASSERT_NE(game::Stat::Get(UID::U_Rifle), nullptr);
  EXPECT_EQ(game::Stat::Get(UID::U_Rifle)->_hp, 100);
  EXPECT_TRUE(Res::_loaded);
}

TEST_F(InitializerTest, EveryCallReloadsTheTables) {
  engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
  Initializer::Init();
  TempDir other;
  other.Write("Data/balance.bytes", BalanceWithRifleHp(250));
  other.Write("Data/lang.txt", "Key\tEnglish\nHP\tHealth\n");
  // Constructed while the fixture's engine is still alive; the next Init reads from this newer
  // one, as the values 250 and "Health" show.
  engine::Engine third(engine::EngineConfig{other.str(), ":memory:"});
  Initializer::Init();
  EXPECT_EQ(game::Stat::Get(UID::U_Rifle)->_hp, 250);
  EXPECT_EQ(Lang::Get("HP"), "Health");
}

TEST_F(InitializerTest, TableWithoutTheLanguageColumnFailsWithTheFixedMessage) {
  assets_.Write("Data/lang.txt", "Key\tKorean\nHP\t체력\n");
  engine::Engine fresh(engine::EngineConfig{assets_.str(), ":memory:"});
  engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
  // Caught by hand because the exact message matters as well as the type.
  try {
    Initializer::Init();
    FAIL() << "Init accepted a table without an English column";
  } catch (const StartupError& e) {
    EXPECT_STREQ(e.what(), "load from local langstr FAILED !!!");
  }
  engine::LogCapture log;
  // The same failure through TryInit becomes a false result and an error line instead of an
  // exception.
  EXPECT_FALSE(Initializer::TryInit());
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "load from local langstr FAILED !!!")) << log.Dump();
}

TEST_F(InitializerTest, ATableTheBattleCannotTakeIsNamedInOneErrorLine) {
  assets_.Write("Data/balance.bytes", BalanceWithRifleHp(-7));
  engine::Engine fresh(engine::EngineConfig{assets_.str(), ":memory:"});
  engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
  engine::LogCapture log;
  // Values that do not suit a battle are reported but do not stop start-up: the call succeeds and
  // the unit keeps its -7 hit points.
  EXPECT_TRUE(Initializer::TryInit());
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << log.Dump();
  // The width is 0 because the helper never sets it. The expected text breaks off after "(and ",
  // so how many further problems follow is left open.
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Data/balance: U_Rifle: width must be at least 1, not 0 (and ", true))
      << log.Dump();
  EXPECT_EQ(game::Stat::Get(UID::U_Rifle)->_hp, -7);
}

TEST_F(InitializerTest, MissingTablesFailStartUp) {
  TempDir empty;
  engine::Engine bare(engine::EngineConfig{empty.str(), ":memory:"});
  // With both tables missing the balance error comes first. Once that table exists, the missing
  // language table is what fails, with a different exception type.
  EXPECT_THROW(Initializer::Init(), game::EndOfDataError);
  empty.Write("Data/balance.bytes", BalanceWithRifleHp(1));
  engine::Engine noLang(engine::EngineConfig{empty.str(), ":memory:"});
  EXPECT_THROW(Initializer::Init(), StartupError);
}

TEST_F(InitializerTest, OneTimeSetUpRunsOnce) {
  // The flag is static and may still be set from earlier in the process, so it is cleared by hand.
  Initializer::_awaked = false;
  // Starts from values other than the expected 30 and 0, so the first Awake has to change both.
  engine::Application::SetTargetFrameRate(-1);
  engine::Application::SetVSyncCount(1);
  Initializer::Awake();
  EXPECT_TRUE(Initializer::_awaked);
  EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  EXPECT_EQ(engine::Application::vSyncCount(), 0);
  engine::Application::SetTargetFrameRate(60);
  Initializer::Awake();
  // The 60 survives, which shows that the second call does not apply the settings again.
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
}

}  // namespace
