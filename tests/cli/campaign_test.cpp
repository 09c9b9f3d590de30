// The shipped campaign: forty levels, each with a found win that the player
// could deploy and afford, and the share of the salary those wins need never
// falling; stage sources packed all at once or not at all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "battle_run.h"
#include "cli_io.h"
#include "cli_runner.h"
#include "commands.h"
#include "game/stat.h"
#include "solver.h"

namespace {

namespace fs = std::filesystem;

constexpr int LAST_LEVEL = 40;

struct Level {
  stage::StageData stage;
  std::vector<UnitInfo> solution;
};

// Pairs the packed stage of the asset folder with its solution from the source tree, so level 3
// reads data/stages/solutions/3.txt.
Level Load(int level) {
  const cli::Context ctx{BS_ASSET_DIR, ""};
  Level l;
  l.stage = cli::LoadStageFile(cli::StagePath(ctx, level));
  l.solution = cli::LoadArmyFile(std::string(BS_SOURCE_DIR) + "/data/stages/solutions/" + std::to_string(level) + ".txt");
  return l;
}

class CampaignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cli::LoadBalanceTable(cli::Context{BS_ASSET_DIR, ""}); }
};

// Holds each solution to the rules for a player: one nation, no epic kinds, cost within the
// salary. The share starts at 0, so level 1 passes; after that it may stay equal but not fall. A
// win costing 300 of 400 gives 0.75, and a next level with salary 500 must then cost at least 375.
TEST_F(CampaignTest, EverySolutionIsAPlayerArmyWithinItsSalaryAndTheShareNeverFalls) {
  double previous = 0;
  for (int level = 1; level <= LAST_LEVEL; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Level l = Load(level);
    EXPECT_EQ(l.stage.no, level);
    // An empty army would make front() below undefined, so the test stops here.
    ASSERT_FALSE(l.solution.empty());
    const game::NATION nation = game::NationOf(l.solution.front().uid);
    const std::vector<game::UID> kinds = cli::PlayerKinds(nation, false);
    for (const UnitInfo& u : l.solution) {
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), u.uid), kinds.end()) << game::ToString(u.uid);
    }
    const int64_t cost = cli::ArmyCost(l.solution);
    EXPECT_LE(cost, l.stage.salary);
    // The cast comes first because a whole-number division would give 0 for any cost below the
    // salary.
    const double share = static_cast<double>(cost) / l.stage.salary;
    EXPECT_GE(share, previous) << "the cheapest win needs less of the salary than the level before";
    previous = share;
  }
}

// Every level stays won by its solution, and by more than one unit: a
// level one lucky unit wins teaches nothing about countering an army.
TEST_F(CampaignTest, EveryLevelIsWonByItsSolutionOfMoreThanOneUnit) {
  for (int level = 1; level <= LAST_LEVEL; ++level) {
    const Level l = Load(level);
    EXPECT_GE(l.solution.size(), 2u) << "level " << level;
    cli::BattleJob job;
    job.down = l.solution;
    job.up = cli::ToUnitInfos(l.stage);
    job.upNation = static_cast<game::NATION>(l.stage.nation);
    job.level = level;
    const cli::BattleOutcome o = cli::RunJob(job);
    EXPECT_TRUE(o.DownWon()) << "level " << level << ": " << o.json;
  }
}

// No one kind carries the campaign: across all solutions none takes more
// than 30 % of the money spent.
TEST_F(CampaignTest, NoKindTakesMoreThanThirtyPercentOfTheMoneySpent) {
  std::map<game::UID, int64_t> byKind;
  int64_t total = 0;
  for (int level = 1; level <= LAST_LEVEL; ++level) {
    for (const UnitInfo& u : Load(level).solution) {
      const int64_t price = game::Stat::Get(u.uid)->_coin;
      byKind[u.uid] += price;
      total += price;
    }
  }
  ASSERT_GT(total, 0);
  for (const auto& [uid, spent] : byKind) {
    EXPECT_LE(spent * 10, total * 3) << game::ToString(uid) << " takes " << 100 * spent / total << " % of " << total;
  }
}

using CliResult = cli::testing::CliRun;

// The sources go to src and the packed stages to out, while RunCli captures the two streams in dir
// itself; they must stay outside out, where Packed() counts.
class PackAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("bs_packall_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Source(const std::string& name, const std::string& text) { std::ofstream(dir / "src" / name) << text; }

  CliResult PackAll() {
    return cli::testing::RunCli({"stage", "pack-all", (dir / "src").string(), (dir / "out").string()}, dir);
  }
  size_t Packed() const {
    // Counts every entry of out, whatever its name, so a leftover temporary file shows up too.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()));
  }

  fs::path dir;
};

TEST_F(PackAllTest, GoodSourcesArePackedAsTheSingleCommandPacksThem) {
  Source("1.txt", "no 1\nnation GER\nsalary 400\nG_Rifle -150 -950\n");
  Source("2.txt", "no 2\nnation USA\nsalary 500\nU_Rifle 150 -950\nU_MG 450 -1250\n");
  const CliResult r = PackAll();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Packed(), 2u);
  const stage::StageData two = stage::LoadStage(cli::ReadBytes((dir / "out" / "2.bytes").string()));
  EXPECT_EQ(two.no, 2);
  EXPECT_EQ(two.salary, 500);
  ASSERT_EQ(two.unitInfos.size(), 2u);
  EXPECT_EQ(two.unitInfos[1].uid, static_cast<int32_t>(game::UID::U_MG));
}

TEST_F(PackAllTest, OneBadSourcePacksNothingAndNamesTheLineAndReason) {
  struct Case {
    const char* what;
    const char* text;  // the source of 2.txt; 1.txt is good
    const char* error;
  };
  const Case cases[] = {
      {"unknown kind", "no 2\nnation GER\nsalary 400\nG_Rifle 0 -950\nG_Catapult 0 -1250\n", "2.txt:5: unknown kind 'G_Catapult'"},
      {"outside its half", "no 2\nnation GER\nsalary 400\nG_Rifle 0 950\n", "2.txt:4: position (0, 950) is outside"},
      {"salary too high", "no 2\nnation GER\nsalary 1000000\nG_Rifle 0 -950\n", "2.txt:3: salary 1000000 is out of range"},
      {"salary zero", "no 2\nnation GER\nsalary 0\nG_Rifle 0 -950\n", "2.txt:3: salary 0 is out of range"},
      {"duplicate level", "# copied from level 1\nno 1\nnation GER\nsalary 400\nG_Rifle 0 -950\n",
       "2.txt:2: level 1 is also set by"},
      {"number and name differ", "no 3\nnation GER\nsalary 400\nG_Rifle 0 -950\n", "2.txt:1: level 3 in a file named 2.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case keeps the count of packed files about this run alone.
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    Source("1.txt", "no 1\nnation GER\nsalary 400\nG_Rifle -150 -950\n");
    Source("2.txt", c.text);
    const CliResult r = PackAll();
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing packed"), std::string::npos) << r.err;
    EXPECT_EQ(Packed(), 0u);
  }
}

TEST_F(PackAllTest, TheLevelTableShipsBesideTheStagesAndABadOnePacksNothing) {
  Source("1.txt", "no 1\nnation GER\nsalary 400\nG_Rifle -150 -950\n");
  Source("2.txt", "no 2\nnation GER\nsalary 400\nG_Rifle -150 -950\n");
  Source("levels.table", "1 normandy\n2 desert\n");
  CliResult r = PackAll();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Packed(), 3u);
  EXPECT_EQ(cli::ReadText((dir / "out" / "levels.txt").string()), "1 normandy\n2 desert\n");

  const struct {
    const char* table;
    const char* error;
  } cases[] = {
      {"1 normandy\n2 jungle\n", "levels.table:2: level 2: theatre 'jungle' does not exist"},
      {"1 normandy\n", "levels.table: level 2 has no theatre"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    Source("levels.table", c.table);
    r = PackAll();
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(Packed(), 0u);
  }
  // The check reads a table on its own too.
  Source("levels.table", "1 normandy\n2 jungle\n");
  r = cli::testing::RunCli({"stage", "check", (dir / "src" / "levels.table").string()}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("levels.table:2: level 2: theatre 'jungle' does not exist"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST(CampaignStory, EveryLevelHasALineInEveryLanguage) {
  const std::string table = cli::ReadText(std::string(BS_ASSET_DIR) + "/Data/lang.txt");
  for (int level = 1; level <= LAST_LEVEL; ++level) {
    // The line break in front ties the key to the start of a line, and the tab behind it keeps
    // LEVEL_STORY_1 from matching LEVEL_STORY_10.
    const std::string key = "\nLEVEL_STORY_" + std::to_string(level) + "\t";
    const size_t at = table.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    // at is the line break before the key, so the line starts at at + 1. With breaks at 10 and 50
    // the length is 50 - 10 - 1 = 39, characters 11 to 49. A last line without a break runs to the
    // end of the text.
    const std::string line = table.substr(at + 1, table.find('\n', at + 1) - at - 1);
    // Two tabs make three columns: the key and two texts.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
  }
}

}  // namespace
