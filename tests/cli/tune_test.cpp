// battlesim-cli tune: the same proposal for a seed on any thread count, a
// table for a designer on standard output, a balance source only when one
// is asked for, and one-line refusals of input it cannot measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "balance_text.h"
#include "cli_io.h"
#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;

using cli::testing::CliRun;

class TuneTest : public cli::testing::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(dir / "work");
  }

  // The tool on the frozen table, run from dir/work.
  CliRun Tune(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--assets", BS_FROZEN_ASSET_DIR, "tune"});
    return cli::testing::RunCli(args, dir, (dir / "work").string());
  }
};

// A small case: four kinds whose rates differ a lot, two money levels.
const std::vector<std::string> kSmall = {"--kinds", "U_Rifle,U_MG,U_Sherman,U_AT", "--money", "300,600",
                                         "--rounds", "2", "--max-frames", "1500"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// KIND -> (price, proposed price) from the printed table.
std::map<std::string, std::pair<int, int>> Proposal(const std::string& out) {
  std::map<std::string, std::pair<int, int>> rows;
  std::istringstream in(out);
  std::string line;
  const std::regex row(R"(^(\w+) +(\d+) +(\d+) +[+-]\d+%( +\d+)+ +->( +\d+)+$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, row)) rows[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
  }
  return rows;
}

TEST_F(TuneTest, ASeedGivesTheSameProposalOnAnyThreadCountAndNothingIsWrittenUnasked) {
  const CliRun one = Tune(With(kSmall, {"--threads", "1", "--seed", "5"}));
  const CliRun three = Tune(With(kSmall, {"--threads", "3", "--seed", "5"}));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.err, "");
  EXPECT_EQ(one.out, three.out);
  const auto rows = Proposal(one.out);
  ASSERT_EQ(rows.size(), 4u) << one.out;
  // The frozen table's prices, and at least one of them moved: these four
  // kinds are far from even at equal money.
  EXPECT_EQ(rows.at("U_Rifle").first, 20);
  EXPECT_EQ(rows.at("U_Sherman").first, 280);
  bool moved = false;
  for (const auto& [kind, prices] : rows) moved = moved || prices.first != prices.second;
  EXPECT_TRUE(moved) << one.out;
  EXPECT_NE(one.out.find("seed 5, money 300, 600"), std::string::npos) << one.out;
  EXPECT_TRUE(fs::is_empty(dir / "work"));
}

TEST_F(TuneTest, OutWritesTheTableWithTheProposedPricesAsASourceThatPacks) {
  const std::string tsv = (dir / "tuned.tsv").string();
  const CliRun r = Tune(With(kSmall, {"--threads", "2", "--out", tsv}));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = Proposal(r.out);
  ASSERT_EQ(rows.size(), 4u) << r.out;
  cli::ProblemList problems;
  const std::vector<cli::BalanceRecord> records = cli::ParseBalanceTsv(tsv, cli::ReadText(tsv), problems);
  EXPECT_TRUE(problems.empty());
  const std::vector<cli::BalanceRecord> frozen =
      cli::ParseBalanceTsv("frozen", cli::ReadText(BS_SOURCE_DIR "/tests/data/balance_frozen.tsv"), problems);
  ASSERT_EQ(records.size(), frozen.size());
  for (size_t i = 0; i < records.size(); ++i) {
    game::stat::Stat expected = frozen[i].stat;
    const auto row = rows.find(expected.uid);
    if (row != rows.end()) expected.coin = row->second.second;
    EXPECT_EQ(records[i].stat, expected) << expected.uid << ": only the tuned prices change";
  }
  const CliRun pack = cli::testing::RunCli({"balance", "pack", tsv, (dir / "tuned.bytes").string()}, dir);
  EXPECT_EQ(pack.status, 0) << pack.err;
}

TEST_F(TuneTest, InputItCannotMeasureIsOneLineNamingTheArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--money", "1200,19"}, "--money: 19 is below the price of the cheapest kind compared (U_Rifle, 20)"},
      {{"--money", "270", "--kinds", "U_Sherman,G_Tiger"}, "--money: 270 is below the price of the cheapest kind"},
      {{"--money", "1200,"}, "--money: '' is not a whole number"},
      {{"--kinds", ""}, "--kinds: no kinds given"},
      {{"--kinds", "U_Rifle"}, "--kinds: one kind has no other"},
      {{"--kinds", "U_Rifle,U_Grenade"}, "--kinds: 'U_Grenade' is not a deployable kind"},
      {{"--threads", "0"}, "--threads: '0' is not a thread count"},
      {{"--rounds", "-1"}, "--rounds: '-1' is not a whole number"},
      {{"--frobnicate", "1"}, "tune: unknown argument '--frobnicate'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const CliRun r = Tune(With(c.args, {"--out", (dir / "never.tsv").string()}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "never.tsv"));
  }
}

// A word that is no option, last on the line, is named as unknown rather
// than taken for an option missing its value.
TEST_F(TuneTest, AnUnknownLastWordIsNamedAsUnknown) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"tune", "--frobnicate"}, "tune: unknown argument '--frobnicate'"},
      {{"tune", "--rounds", "2", "prices.tsv"}, "tune: unknown argument 'prices.tsv'"},
      {{"tune", "--rounds"}, "--rounds needs a value"},
      {{"matrix", "--frobnicate"}, "matrix: unknown argument '--frobnicate'"},
      {{"matrix", "--seed", "3", "shard.txt"}, "matrix: unknown argument 'shard.txt'"},
      {{"matrix", "--seed"}, "--seed needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--assets", BS_FROZEN_ASSET_DIR});
    const CliRun r = cli::testing::RunCli(args, dir, (dir / "work").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
