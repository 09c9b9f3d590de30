// The solver run a generation at a time through batch: emitting a
// generation's jobs, running them in two shards and merging the outputs,
// round after round, ends in the output of a direct run byte for byte; shard
// outputs that are missing, cut short, given twice, of another generation or
// of another table, and state files that were edited or belong to another
// search, are named and nothing is written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "cli_io.h"
#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;

using cli::testing::CliRun;

// A search of 16 battles a generation, at most three (the level or stage
// is each test's).
const std::vector<std::string> kSearch = {"--threads", "2", "--seed", "4", "--min-units", "2", "--max-battles", "48"};

class SolveSweepTest : public cli::testing::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(dir / "work");
  }

  CliRun Cli(std::vector<std::string> args, const std::string& assets = BS_FROZEN_ASSET_DIR) const {
    args.insert(args.begin(), {"--assets", assets});
    return cli::testing::RunCli(args, dir, (dir / "work").string());
  }

  CliRun Solve(std::vector<std::string> more, const std::string& assets = BS_FROZEN_ASSET_DIR) const {
    std::vector<std::string> args = {"solve"};
    if (std::find(more.begin(), more.end(), "--stage") == more.end()) args.insert(args.end(), {"--level", "2"});
    args.insert(args.end(), kSearch.begin(), kSearch.end());
    args.insert(args.end(), more.begin(), more.end());
    return Cli(args, assets);
  }

  std::string Work(const std::string& name) const { return cli::ReadText((dir / "work" / name).string()); }

 public:
  void Put(const std::string& name, const std::string& text) const {
    cli::WriteText((dir / "work" / name).string(), text);
  }

 protected:
  bool Exists(const std::string& name) const { return fs::exists(dir / "work" / name); }

  // The next generation of the search in state as jobs.jsonl, fought as
  // shards s1 and s2 (on the table in assets).
  void EmitAndShard(const std::string& state, std::vector<std::string> options = {},
                    const std::string& assets = BS_FROZEN_ASSET_DIR) const {
    options.insert(options.end(), {"--state", state, "--emit-jobs", "jobs.jsonl"});
    const CliRun emit = Solve(options);
    ASSERT_EQ(emit.status, 0) << emit.err;
    const char* const shards[][2] = {{"1/2", "s1.jsonl"}, {"2/2", "s2.jsonl"}};
    for (const auto& [shard, name] : shards) {
      const CliRun r = Cli({"batch", "jobs.jsonl", "--shard", shard, "--threads", "2"}, assets);
      ASSERT_EQ(r.status, 0) << r.err;
      Put(name, r.out);
    }
  }
};

// A search as the two ways of running it see it: its options besides
// kSearch's, what a job line names the enemy by, and the generations it runs.
struct Search {
  const char* name;
  std::vector<std::string> options;
  const char* enemy;
  int generations;
  int status;
  const char* result;
};

TEST_F(SolveSweepTest, GenerationsFoughtInShardsEndInTheOutputOfADirectRun) {
  // Against a Tiger and two machine guns with little money the search finds
  // no win, so its answer is the loss that leaves least of the enemy: the
  // values batch reports decide it.
  Put("hopeless.txt", "no 9\nnation GER\nsalary 300\nG_Tiger 0 -1500\nG_MG -300 -1200\nG_MG 300 -1200\n");
  const std::vector<Search> searches = {
      {"a win", {}, R"("level": 2, )", 3, 0, "the cheapest win"},
      {"the best loss", {"--stage", "hopeless.txt", "--max-battles", "32"}, R"("stage": ")", 2, 1, "no win, the best loss"},
  };
  for (const Search& search : searches) {
    SCOPED_TRACE(search.name);
    const std::vector<std::string>& options = search.options;
    auto run = [&](std::vector<std::string> more) {
      std::vector<std::string> args = options;
      args.insert(args.end(), more.begin(), more.end());
      return Solve(args);
    };
    fs::remove(dir / "work" / "search.state");
    const CliRun direct = run({"--out", "direct.txt"});
    ASSERT_EQ(direct.status, search.status) << direct.err;
    ASSERT_NE(Work("direct.txt").find(search.result), std::string::npos) << Work("direct.txt");

    int rounds = 0;
    CliRun merged;
    do {
      ASSERT_LT(++rounds, 10);
      fs::remove(dir / "work" / "merged.txt");
      EmitAndShard("search.state", options);
      // Every job line carries the table's and the state's hash, its index
      // and the generation's size (8 a thread), and asks for the values.
      const std::string jobs = Work("jobs.jsonl");
      const std::regex id(R"(^\{"id": "solve:[0-9a-f]{16}:[0-9a-f]{16}:(\d+)/16", "down": \[.*"values": true\}$)");
      size_t lines = 0;
      for (size_t pos = 0; pos < jobs.size(); pos = jobs.find('\n', pos) + 1, ++lines) {
        std::smatch m;
        const std::string line = jobs.substr(pos, jobs.find('\n', pos) - pos);
        ASSERT_TRUE(std::regex_search(line, m, id)) << line.substr(0, 160);
        EXPECT_EQ(std::stoul(m[1]), lines);
        EXPECT_NE(line.find(search.enemy), std::string::npos) << line;
      }
      EXPECT_EQ(lines, 16u);
      // Shards in either order.
      merged = run({"--out", "merged.txt", "--state", "search.state", "--merge", "s2.jsonl", "s1.jsonl"});
      if (merged.status == 3) {
        EXPECT_NE(merged.err.find("generation " + std::to_string(rounds) + " merged"), std::string::npos) << merged.err;
        EXPECT_FALSE(Exists("merged.txt"));
      }
    } while (merged.status == 3);
    EXPECT_EQ(rounds, search.generations);
    ASSERT_EQ(merged.status, direct.status) << merged.err;
    EXPECT_EQ(merged.err, direct.err);
    EXPECT_EQ(Work("merged.txt"), Work("direct.txt"));

    // An ended search emits nothing more.
    const CliRun after = run({"--state", "search.state", "--emit-jobs", "more.jsonl"});
    EXPECT_EQ(after.status, 2);
    EXPECT_NE(after.err.find("the search ended after generation " + std::to_string(search.generations)),
              std::string::npos)
        << after.err;
    EXPECT_FALSE(Exists("more.jsonl"));
  }
}

struct BadMerge {
  const char* name;
  // Makes the files the case merges (s1 and s2 exist) and returns them.
  std::function<std::vector<std::string>(const SolveSweepTest&)> make;
  std::vector<std::string> extra;  // options of the merge besides kSearch's
  const char* message;             // in standard error
};

TEST_F(SolveSweepTest, ABadShardOutputOrStateIsNamedAndNothingIsWritten) {
  // One generation in, so that the state file exists; then the second
  // generation's shards, and a shard of the first kept aside.
  EmitAndShard("search.state");
  const std::string first = Work("s1.jsonl");
  ASSERT_EQ(Solve({"--state", "search.state", "--merge", "s1.jsonl", "s2.jsonl"}).status, 3);
  EmitAndShard("search.state");
  const std::string state = Work("search.state");
  const std::string s1 = Work("s1.jsonl");
  const std::string s2 = Work("s2.jsonl");
  Put("first.jsonl", first);

  // The same jobs fought on the shipped table (and its stages).
  {
    const CliRun r = Cli({"batch", "jobs.jsonl", "--shard", "2/2"}, BS_ASSET_DIR);
    ASSERT_EQ(r.status, 0) << r.err;
    Put("fought.jsonl", r.out);
  }
  // A search started on the shipped table: its jobs carry its hash.
  {
    const CliRun emit = Solve({"--state", "shipped.state", "--emit-jobs", "shipped.jsonl"}, BS_ASSET_DIR);
    ASSERT_EQ(emit.status, 0) << emit.err;
    const CliRun r = Cli({"batch", "shipped.jsonl", "--shard", "2/2"}, BS_ASSET_DIR);
    ASSERT_EQ(r.status, 0) << r.err;
    Put("emitted.jsonl", r.out);
  }

  const std::vector<BadMerge> cases = {
      {"missing file", [](const SolveSweepTest&) { return std::vector<std::string>{"s1.jsonl", "gone.jsonl"}; }, {},
       "gone.jsonl: cannot read"},
      {"one shard only", [](const SolveSweepTest&) { return std::vector<std::string>{"s1.jsonl"}; }, {},
       "8 of the 16 battles are in no shard output, the first battle 1 (job line 2)"},
      {"cut in a line",
       [&](const SolveSweepTest& t) {
         t.Put("cut.jsonl", s2.substr(0, s2.size() - 40));
         return std::vector<std::string>{"s1.jsonl", "cut.jsonl"};
       },
       {}, "cut.jsonl:8: not a whole result line of batch"},
      {"given twice",
       [](const SolveSweepTest&) { return std::vector<std::string>{"s1.jsonl", "s2.jsonl", "s1.jsonl"}; }, {},
       "s1.jsonl:1: battle 0 again, first in s1.jsonl:1 (a shard given twice?) (and 7 more lines of this file)"},
      {"an earlier generation",
       [](const SolveSweepTest&) { return std::vector<std::string>{"first.jsonl", "s2.jsonl"}; }, {},
       "first.jsonl:1: from another generation or search"},
      {"fought on another table",
       [](const SolveSweepTest&) { return std::vector<std::string>{"s1.jsonl", "fought.jsonl"}; }, {},
       "fought.jsonl:1: battle 1 was fought on another balance table"},
      {"emitted on another table",
       [](const SolveSweepTest&) { return std::vector<std::string>{"s1.jsonl", "emitted.jsonl"}; }, {},
       "emitted.jsonl:1: emitted on another balance table"},
      {"not batch output",
       [](const SolveSweepTest&) { return std::vector<std::string>{"s1.jsonl", "jobs.jsonl"}; }, {},
       "jobs.jsonl:1: battle 0 lacks its winner, frame, values or survivors"},
      {"a state of another search",
       [](const SolveSweepTest&) { return std::vector<std::string>{"s1.jsonl", "s2.jsonl"}; }, {"--seed", "5"},
       "search.state: the state of another search"},
      {"an edited state",
       [&](const SolveSweepTest& t) {
         std::string edited = state;
         edited.replace(edited.find("stalled "), 9, "stalled 7");
         t.Put("search.state", edited);
         return std::vector<std::string>{"s1.jsonl", "s2.jsonl"};
       },
       {}, "search.state: not a whole state file of solve --merge"},
      {"a state cut short",
       [&](const SolveSweepTest& t) {
         t.Put("search.state", state.substr(0, state.size() / 2));
         return std::vector<std::string>{"s1.jsonl", "s2.jsonl"};
       },
       {}, "search.state: not a whole state file of solve --merge"},
  };
  for (const BadMerge& c : cases) {
    SCOPED_TRACE(c.name);
    Put("search.state", state);
    std::vector<std::string> args = {"--out", "bad.txt", "--state", "search.state", "--merge"};
    for (const std::string& f : c.make(*this)) args.push_back(f);
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const std::string before = Work("search.state");
    const CliRun r = Solve(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(Exists("bad.txt"));
    EXPECT_EQ(Work("search.state"), before);
  }
  // The good pair still merges after all of that, and moves the state on.
  Put("search.state", state);
  EXPECT_EQ(Solve({"--state", "search.state", "--merge", "s1.jsonl", "s2.jsonl"}).status, 3);
  EXPECT_NE(Work("search.state"), state);
}

TEST_F(SolveSweepTest, OptionsThatDoNotFitAGenerationAtATimeAreRefused) {
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"--emit-jobs", "jobs.jsonl"}, "--emit-jobs and --merge need --state FILE"},
      {{"--state", "s.state"}, "--state: give --emit-jobs or --merge with it"},
      {{"--state", "s.state", "--emit-jobs", "jobs.jsonl", "--budget", "5"}, "--budget: a search run a generation"},
      {{"--state", "s.state", "--emit-jobs", "jobs.jsonl", "--merge", "x.jsonl"}, "--emit-jobs and --merge: give one"},
      {{"--state", "s.state", "--emit-jobs", "jobs.jsonl", "--out", "r.txt"}, "--out: --emit-jobs writes no result"},
      {{"--state", "s.state", "--merge"}, "--merge needs one or more batch outputs"},
      {{"--state", "s.state", "--emit-jobs", "s.state"}, "--emit-jobs"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const CliRun r = Solve(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_FALSE(Exists("jobs.jsonl"));
    EXPECT_FALSE(Exists("s.state"));
  }
}

}  // namespace

namespace {

// scripts/sweep.sh with this machine given as two "hosts" of GNU parallel:
// the matrix and the solver each give what a direct run gives. Skipped where
// parallel is not installed (the script would install it).
TEST_F(SolveSweepTest, TheSweepScriptOnTwoLocalHostsGivesTheDirectRunsOutputs) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  const std::string work = (dir / "work").string();
  const std::string cli = BS_CLI_PATH;
  auto sh = [&](const std::string& command) {
    const std::string line = "cd " + cli::testing::Quote(work) + " && " + command + " >out.txt 2>err.txt";
    return WEXITSTATUS(std::system(line.c_str()));
  };
  const std::string script = cli::testing::Quote(std::string(BS_SOURCE_DIR) + "/scripts/sweep.sh") +
                             " -S 2/: -S 2/: --shards 3 --cli " + cli::testing::Quote(cli) + " --assets " +
                             cli::testing::Quote(BS_FROZEN_ASSET_DIR);
  const std::string direct = cli::testing::Quote(cli) + " --assets " + cli::testing::Quote(BS_FROZEN_ASSET_DIR);

  ASSERT_EQ(sh(script + " --work m -- --kinds U_Rifle,U_Sherman,G_Tiger --max-frames 3000 --out msweep"), 0)
      << Work("err.txt");
  ASSERT_EQ(sh(direct + " matrix --kinds U_Rifle,U_Sherman,G_Tiger --max-frames 3000 --out mdirect"), 0)
      << Work("err.txt");
  for (const char* ext : {".csv", ".png", ".svg"}) {
    EXPECT_EQ(Work(std::string("msweep") + ext), Work(std::string("mdirect") + ext)) << ext;
  }

  std::string search;
  for (const std::string& o : kSearch) search += " " + o;
  ASSERT_EQ(sh(script + " --solve --work s -- --level 2" + search + " --out ssweep.txt"), 0) << Work("err.txt");
  const std::string swept = Work("err.txt");
  ASSERT_EQ(sh(direct + " solve --level 2" + search + " --out sdirect.txt"), 0) << Work("err.txt");
  EXPECT_EQ(Work("ssweep.txt"), Work("sdirect.txt"));
  // Three generations merged one by one, the last line the direct run's.
  EXPECT_NE(swept.find("generation 2 merged"), std::string::npos) << swept;
  EXPECT_EQ(swept.substr(swept.rfind("solve: level 2: won")), Work("err.txt"));
}

}  // namespace
