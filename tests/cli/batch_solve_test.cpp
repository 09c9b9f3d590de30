// The batch command against single battles, and the level solver: the same
// seed and thread count give the same search, and what it prints wins.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

using CliResult = cli::testing::CliRun;

// Fixture for the tests that run the tool. Each test owns a folder named after the test and the
// process id, so test processes running side by side share no files. RunCli captures both streams
// there; a later run overwrites them, but a CliResult holds its own copy of the text.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("bs_batch_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& content) {
    const fs::path p = dir / name;
    // The unnamed stream closes at the end of this statement, so the content is written out before
    // the tool is given the path. Binary mode keeps line ends as they are.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }

  // The tool runs in the source folder, so the relative paths in Cases(), such as
  // data/armies/usa_mixed.txt, resolve the same way from batch JSON and from arguments.
  CliResult Cli(const std::vector<std::string>& args) { return cli::testing::RunCli(args, dir, BS_SOURCE_DIR); }

  fs::path dir;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The battles of the batch tests, each as batch JSON and as battle arguments.
struct Case {
  const char* json;
  std::vector<std::string> args;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {R"({"army": "data/armies/usa_mixed.txt", "level": 1})", {"--army", "data/armies/usa_mixed.txt", "--level", "1"}},
      {R"({"army": "data/armies/usa_level5.txt", "level": 5, "max_frames": 400})",
       {"--army", "data/armies/usa_level5.txt", "--level", "5", "--max-frames", "400"}},
      {R"({"army": "data/armies/ger_infantry.txt", "up_army": "data/armies/usa_armor.txt", "mode": "custom"})",
       {"--army", "data/armies/ger_infantry.txt", "--up-army", "data/armies/usa_armor.txt", "--mode", "custom"}},
      {R"({"army": "data/armies/usa_mixed.txt", "stage": "data/stages/3.txt"})",
       {"--army", "data/armies/usa_mixed.txt", "--stage", "data/stages/3.txt"}},
  };
  return cases;
}

// Plays each case alone first, then expects batch to print the same JSON objects in input order
// with one and with four threads. Four threads may finish battles in any order, so equality shows
// that the output follows the input.
TEST_F(BatchTest, LinesInOrderOnThreadsEqualSingleBattles) {
  std::vector<std::string> single;
  for (const Case& c : Cases()) {
    std::vector<std::string> args = {"battle"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("--json");
    const CliResult r = Cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Without the opening brace and the line end.
    std::string body = r.out;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    // What is left is the object from its first key to its closing brace. A batch line is that
    // same text with a line field in front, so the expected line is put together from both.
    single.push_back(body.erase(0, 1));
  }
  std::string input = "# a comment and a blank line are skipped\n\n";
  for (const Case& c : Cases()) input += std::string(c.json) + "\n";
  const std::string path = Write("in.jsonl", input);
  for (const char* threads : {"1", "4"}) {
    const CliResult r = Cli({"batch", path, "--threads", threads});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), Cases().size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], "{\"line\": " + std::to_string(i + 3) + ", " + single[i]) << "threads " << threads;
    }
  }
  // Shards split the battle lines (comments and blanks not counted) and
  // together give every line once.
  const CliResult one = Cli({"batch", path, "--shard", "1/2"});
  const CliResult two = Cli({"batch", path, "--shard", "2/2"});
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(two.status, 0) << two.err;
  const std::vector<std::string> a = Lines(one.out);
  const std::vector<std::string> b = Lines(two.out);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(a[0].rfind("{\"line\": 3,", 0), 0u) << a[0];
  EXPECT_EQ(a[1].rfind("{\"line\": 5,", 0), 0u) << a[1];
  EXPECT_EQ(b[0].rfind("{\"line\": 4,", 0), 0u) << b[0];
  EXPECT_EQ(b[1].rfind("{\"line\": 6,", 0), 0u) << b[1];
}

// Six lines go in and six come out: the first and last are good, the four between fail for a
// missing opponent, an unknown key, a fraction and text that is no JSON. The status is 2 although
// two battles ran.
TEST_F(BatchTest, ABadLineIsReportedInItsPlaceAndTheRestRun) {
  const std::string path = Write("in.jsonl",
                                 std::string(Cases()[0].json) + "\n" +
                                     "{\"army\": \"data/armies/usa_mixed.txt\"}\n"
                                     "{\"army\": \"data/armies/usa_mixed.txt\", \"level\": 1, \"colour\": 3}\n"
                                     "{\"army\": 1.5, \"level\": 1}\n"
                                     "not json\n" +
                                     Cases()[0].json + "\n");
  const CliResult r = Cli({"batch", path, "--threads", "3"});
  EXPECT_EQ(r.status, 2);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[0].find("\"winner\""), std::string::npos);
  EXPECT_NE(lines[1].find("\"error\": \"give exactly one of level"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("unknown key 'colour'"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("only whole numbers"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find("not JSON"), std::string::npos) << lines[4];
  // The two good lines hold the same battle but differ in their line number, 1 and 6, so they are
  // compared from the first comma on.
  EXPECT_EQ(lines[5].substr(lines[5].find(',')), lines[0].substr(lines[0].find(',')));
  EXPECT_NE(r.err.find(":4: "), std::string::npos) << r.err;
}

TEST_F(BatchTest, BadOptionsAreRefused) {
  const std::string path = Write("in.jsonl", std::string(Cases()[0].json) + "\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"batch"}, {"batch", path, "--threads", "0"}, {"batch", path, "--shard", "3/2"},
           {"batch", path, "--shard", "1"}, {"batch", path, "--frobnicate"}}) {
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  }
}

// A level of the frozen campaign whose cheapest win, searched briefly, is
// many units.
constexpr int LARGE_WIN_LEVEL = 7;

class SolverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cli::LoadBalanceTable(cli::Context{BS_FROZEN_ASSET_DIR, ""}); }

  static cli::SolveProblem Level(int level) {
    const stage::StageData data = cli::LoadStageFile(cli::StagePath(cli::Context{BS_FROZEN_ASSET_DIR, ""}, level));
    cli::SolveProblem p;
    p.enemy = cli::ToUnitInfos(data);
    p.enemyNation = static_cast<game::NATION>(data.nation);
    p.level = level;
    p.salary = data.salary;
    return p;
  }
};

// Compares kind and position in order, so the same army listed in another order counts as
// different. Other fields of UnitInfo are not looked at.
bool SameUnits(const std::vector<UnitInfo>& a, const std::vector<UnitInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].uid != b[i].uid || a[i].pos._x != b[i].pos._x || a[i].pos._y != b[i].pos._y) return false;
  }
  return true;
}

TEST_F(SolverTest, SameSeedAndThreadsGiveTheSameSearchAndItsWinWins) {
  const cli::SolveProblem problem = Level(2);
  cli::SolveOptions options;
  options.threads = 3;
  options.seed = 7;
  // 24 * 6 is 144 battles, the number expected below. The time budget is set out of reach so that
  // the battle count ends the search; a stop by the clock would make the result depend on the
  // speed of the machine.
  options.maxBattles = 24 * 6;
  options.budgetSeconds = 1e9;
  const cli::SolveResult a = cli::Solve(problem, options);
  const cli::SolveResult b = cli::Solve(problem, options);
  ASSERT_FALSE(a.best.units.empty());
  EXPECT_EQ(a.battles, 144);
  EXPECT_TRUE(SameUnits(a.best.units, b.best.units));
  EXPECT_EQ(a.best.outcome.hash, b.best.outcome.hash);
  options.seed = 8;
  const cli::SolveResult c = cli::Solve(problem, options);
  // Another seed need only change one of the two: the check fails when army and hash both match
  // the first search.
  EXPECT_FALSE(SameUnits(a.best.units, c.best.units) && a.best.outcome.hash == c.best.outcome.hash);

  ASSERT_TRUE(a.won) << "the search should win level 2 within 144 battles";
  EXPECT_LE(a.best.cost, problem.salary);
  EXPECT_EQ(a.best.cost, cli::ArmyCost(a.best.units));
  const std::vector<game::UID> usa = cli::PlayerKinds(game::NATION::USA, false);
  const std::vector<game::UID> ger = cli::PlayerKinds(game::NATION::GER, false);
  const game::NATION nation = game::NationOf(a.best.units.front().uid);
  // The first unit decides the nation, and every unit is looked up in that nation's list without
  // epics. An army of two nations therefore fails here, as does one holding an epic kind.
  const std::vector<game::UID>& pool = nation == game::NATION::USA ? usa : ger;
  for (const UnitInfo& u : a.best.units) {
    EXPECT_NE(std::find(pool.begin(), pool.end(), u.uid), pool.end()) << game::ToString(u.uid);
    EXPECT_TRUE(u.pos._x >= -2600 && u.pos._x <= 2600 && u.pos._y >= -4000 && u.pos._y <= 0);
  }
  // Played again as a plain battle, the army wins the same way.
  cli::BattleJob job;
  // The job repeats the nation and level of the search besides both armies. The equal hash then
  // shows that the battle the solver scored and a plain battle run the same way.
  job.down = a.best.units;
  job.up = problem.enemy;
  job.upNation = problem.enemyNation;
  job.level = 2;
  const cli::BattleOutcome again = cli::RunJob(job);
  EXPECT_TRUE(again.DownWon());
  EXPECT_EQ(again.hash, a.best.outcome.hash);
}

// On the frozen table one sniper wins level 1; with a floor on the army's
// size the search fights and keeps only armies of that many units or more.
TEST_F(SolverTest, AMinimumOfUnitsKeepsSmallerArmiesOut) {
  cli::SolveProblem problem = Level(1);
  cli::SolveOptions options;
  options.threads = 2;
  options.seed = 1;
  options.maxBattles = 16 * 30;
  options.budgetSeconds = 1e9;
  const cli::SolveResult single = cli::Solve(problem, options);
  ASSERT_TRUE(single.won);
  for (int32_t floor : {2, 3}) {
    problem.minUnits = floor;
    const cli::SolveResult r = cli::Solve(problem, options);
    ASSERT_TRUE(r.won) << floor;
    EXPECT_GE(r.best.units.size(), static_cast<size_t>(floor));
    EXPECT_GE(r.best.cost, single.best.cost);
  }
}

// A ceiling on the army's size: the search neither fights nor keeps a
// larger army, won or lost, where without it the cheapest win it finds is a
// mass of units.
TEST_F(SolverTest, AMaximumOfUnitsKeepsLargerArmiesOut) {
  cli::SolveProblem problem = Level(LARGE_WIN_LEVEL);
  cli::SolveOptions options;
  options.threads = 2;
  options.seed = 1;
  options.maxBattles = 16 * 30;
  options.budgetSeconds = 1e9;
  const cli::SolveResult open = cli::Solve(problem, options);
  ASSERT_TRUE(open.won);
  ASSERT_GT(open.best.units.size(), 4u) << "the level no longer needs a mass of units; choose another";
  for (int32_t ceiling : {2, 8}) {
    problem.minUnits = 2;
    problem.maxUnits = ceiling;
    const cli::SolveResult r = cli::Solve(problem, options);
    ASSERT_FALSE(r.best.units.empty()) << ceiling;
    EXPECT_LE(r.best.units.size(), static_cast<size_t>(ceiling));
    EXPECT_GE(r.best.units.size(), 2u);
  }
}

// The search is the same on every build, not only on every run of one: a
// seed's search as the shipped solutions were made (with g++), pinned, so
// that a build whose compiler orders the random draws otherwise fails here.
TEST_F(SolverTest, ASeedSearchesTheSameOnEveryBuild) {
  const cli::SolveProblem problem = Level(LARGE_WIN_LEVEL);
  cli::SolveOptions options;
  options.threads = 2;
  options.seed = 1;
  options.maxBattles = 16 * 30;
  options.budgetSeconds = 1e9;
  const cli::SolveResult r = cli::Solve(problem, options);
  ASSERT_TRUE(r.won);
  EXPECT_EQ(r.best.cost, 520);
  EXPECT_EQ(r.best.units.size(), 26u);
  EXPECT_EQ(r.best.outcome.frame, 1004);
}

// G_Tiger shows the difference between the two lists; G_Pak40 shows that leaving epics out does
// not empty the plain one. G_Grenade stays out even when epics are allowed.
TEST_F(SolverTest, PlayerKindsLeaveOutEpicsUnlessAllowedAndNeverMixNations) {
  const std::vector<game::UID> plain = cli::PlayerKinds(game::NATION::GER, false);
  const std::vector<game::UID> epic = cli::PlayerKinds(game::NATION::GER, true);
  EXPECT_EQ(std::find(plain.begin(), plain.end(), game::UID::G_Tiger), plain.end());
  EXPECT_NE(std::find(epic.begin(), epic.end(), game::UID::G_Tiger), epic.end());
  EXPECT_NE(std::find(plain.begin(), plain.end(), game::UID::G_Pak40), plain.end());
  for (game::UID uid : epic) {
    EXPECT_EQ(game::NationOf(uid), game::NATION::GER);
    EXPECT_NE(uid, game::UID::G_Grenade);
  }
}

TEST_F(BatchTest, SolveWithoutAWinSaysSoAndPrintsTheBestLoss) {
  // One rifleman's money against a Tiger and its machine guns.
  const std::string stage = Write("hopeless.txt", "no 9\nnation GER\nsalary 20\nG_Tiger 0 -1500\nG_MG -300 -1200\nG_MG 300 -1200\n");
  const CliResult r = Cli({"solve", "--stage", stage, "--threads", "2", "--max-battles", "64", "--seed", "3"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("no win, the best loss"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("no win found"), std::string::npos) << r.err;
  const CliResult bad = Cli({"solve", "--threads", "2"});
  EXPECT_EQ(bad.status, 2);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"solve", "--stage", stage, "--max-units", "0"},
           {"solve", "--stage", stage, "--max-units", "2", "--min-units", "3"}}) {
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("--max-units"), std::string::npos) << r.err;
  }
}

}  // namespace

namespace {

TEST_F(BatchTest, DesignersAreWarnedButNotRefused) {
  // An army over the level's salary and of two nations still fights.
  const std::string army = Write("mixed.txt", "U_Sherman 0 -1200\nG_Tiger 400 -1200\nU_Rifle 0 -900\n");
  CliResult r = Cli({"--assets", BS_FROZEN_ASSET_DIR, "battle", "--army", army, "--level", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("winner: "), std::string::npos);
  EXPECT_NE(r.err.find("warning: " + army + " costs 900, more than the level's salary 400"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("mixes nations (U_Sherman and G_Tiger)"), std::string::npos) << r.err;

  const std::string stage = Write("7.txt", "no 8\nnation GER\nsalary 400\nG_Rifle 0 -900\nU_Rifle 300 -900\n");
  r = Cli({"stage", "check", stage});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: 1 unit(s) (the first U_Rifle) are not of the stage's nation GER"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("warning: the stage number is 8 but the file is named 7.txt"), std::string::npos) << r.err;

  r = Cli({"battle", "--army", army, "--level", "41"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("level 41 is not shipped; the levels are 1 to 40"), std::string::npos) << r.err;

  r = Cli({"--assets", BS_FROZEN_ASSET_DIR, "kinds"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("G_Tiger        GER    E       30   600   3000"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("U_Grenade"), std::string::npos);
  r = Cli({"--help"});
  EXPECT_NE(r.out.find("--army is the bottom side"), std::string::npos);
  EXPECT_NE(r.out.find("--mode custom"), std::string::npos);
  EXPECT_NE(r.out.find("kinds"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(BatchTest, MatrixRatesEachPairBothWaysRoundAndWritesCsvAndPng) {
  const std::string prefix = (dir / "m").string();
  const CliResult r = Cli({"matrix", "--kinds", "U_Rifle,U_Sherman,U_AT", "--cost", "300", "--threads", "3", "--out", prefix});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> csv = Lines(cli::ReadText(prefix + ".csv"));
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_EQ(csv[0], "kind,U_Rifle,U_Sherman,U_AT,mean");
  // A kind against itself is even, and the rates of a pair add up to one:
  // each pair is fought from both sides.
  double rate[3][3];
  for (int a = 0; a < 3; ++a) {
    std::istringstream row(csv[static_cast<size_t>(a) + 1]);
    std::string cell;
    std::getline(row, cell, ',');
    for (int b = 0; b < 3; ++b) {
      std::getline(row, cell, ',');
      rate[a][b] = std::stod(cell);
    }
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_DOUBLE_EQ(rate[a][a], 0.5);
    // The rates are read from printed text, so the sum may miss one by rounding; 0.002 leaves room
    // for that.
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(rate[a][b] + rate[b][a], 1.0, 0.002) << a << " " << b;
  }
  const std::string png = cli::ReadText(prefix + ".png");
  ASSERT_GT(png.size(), 8u);
  // A PNG file starts with an eight-byte signature whose bytes 1 to 3 spell PNG, hence the size
  // check before it.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_NE(r.out.find("U_Sherman"), std::string::npos);

  const CliResult bad = Cli({"matrix", "--kinds", "U_Rifle,U_Grenade", "--out", prefix});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("'U_Grenade' is not a deployable kind"), std::string::npos) << bad.err;
}

}  // namespace
