// A matrix spread over batch shards: emitting its jobs, running them in two
// shards and merging the outputs gives the table of a direct run byte for
// byte; shard outputs that are missing, cut short, given twice or from
// another table or job list are named and nothing is written.
#include <gtest/gtest.h>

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

const std::vector<std::string> kSmall = {"--kinds", "U_Rifle,U_Sherman,G_Tiger", "--cost", "1200",
                                         "--max-frames", "3000"};

class SweepTest : public cli::testing::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(dir / "work");
  }

  CliRun Cli(const std::string& assets, std::vector<std::string> args) const {
    args.insert(args.begin(), {"--assets", assets});
    return cli::testing::RunCli(args, dir, (dir / "work").string());
  }

  CliRun Matrix(std::vector<std::string> more, const std::string& assets = BS_FROZEN_ASSET_DIR) const {
    std::vector<std::string> args = {"matrix"};
    args.insert(args.end(), kSmall.begin(), kSmall.end());
    args.insert(args.end(), more.begin(), more.end());
    return Cli(assets, args);
  }

  // The jobs of kSmall on the table in assets, run as shard i of n; the
  // output is saved as dir/work/name.
  void Shard(const std::string& jobs, int i, int n, const std::string& name,
             const std::string& assets = BS_FROZEN_ASSET_DIR) const {
    const CliRun r = Cli(assets, {"batch", jobs, "--shard", std::to_string(i) + "/" + std::to_string(n), "--threads", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    cli::WriteText((dir / "work" / name).string(), r.out);
  }

  std::string Work(const std::string& name) const { return cli::ReadText((dir / "work" / name).string()); }
  bool Exists(const std::string& name) const { return fs::exists(dir / "work" / name); }

  void EmitAndShard() const {
    const CliRun emit = Matrix({"--emit-jobs", "jobs.jsonl"});
    ASSERT_EQ(emit.status, 0) << emit.err;
    Shard("jobs.jsonl", 1, 2, "s1.jsonl");
    Shard("jobs.jsonl", 2, 2, "s2.jsonl");
  }
};

TEST_F(SweepTest, EmittedJobsRunInTwoShardsMergeIntoTheTableOfADirectRun) {
  const CliRun direct = Matrix({"--out", "direct", "--threads", "3"});
  ASSERT_EQ(direct.status, 0) << direct.err;
  EmitAndShard();
  // 3 kinds, every ordered pair in three formations; every line a job with
  // the table's and the job list's hash and its index.
  const std::string jobs = Work("jobs.jsonl");
  const std::regex id(R"(\{"id": "matrix:[0-9a-f]{16}:[0-9a-f]{16}:(\d+)/27", "down": \[)");
  size_t lines = 0;
  for (size_t pos = 0; pos < jobs.size(); pos = jobs.find('\n', pos) + 1, ++lines) {
    std::smatch m;
    const std::string line = jobs.substr(pos, jobs.find('\n', pos) - pos);
    ASSERT_TRUE(std::regex_search(line, m, id)) << line.substr(0, 120);
    EXPECT_EQ(std::stoul(m[1]), lines);
  }
  EXPECT_EQ(lines, 27u);
  EXPECT_NE(Work("s1.jsonl"), Work("s2.jsonl"));

  // Shards in either order, merged on another thread count than the direct run.
  const CliRun merged = Matrix({"--out", "merged", "--threads", "1", "--merge", "s2.jsonl", "s1.jsonl"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.err, direct.err);
  EXPECT_EQ(std::regex_replace(merged.out, std::regex("merged\\."), "X."),
            std::regex_replace(direct.out, std::regex("direct\\."), "X."));
  for (const char* ext : {".csv", ".png", ".svg"}) {
    EXPECT_EQ(Work(std::string("merged") + ext), Work(std::string("direct") + ext)) << ext;
  }
  // Not a table of constants: the three kinds differ.
  EXPECT_NE(Work("direct.csv").find("G_Tiger"), std::string::npos);
}

struct BadShards {
  const char* name;
  // Makes the shard files the case merges (s1 and s2 exist) and returns them.
  std::function<std::vector<std::string>(const SweepTest&, const fs::path&)> make;
  std::vector<std::string> extra;  // options of the merge besides kSmall's
  const char* message;             // in standard error
};

TEST_F(SweepTest, ABadShardOutputIsNamedAndNothingIsWritten) {
  EmitAndShard();
  const std::string shipped = BS_ASSET_DIR;
  // The same jobs measured on the shipped table, not the frozen one.
  const CliRun emitShipped = Matrix({"--emit-jobs", "shipped.jsonl"}, shipped);
  ASSERT_EQ(emitShipped.status, 0) << emitShipped.err;
  ASSERT_NE(Work("shipped.jsonl"), Work("jobs.jsonl"));
  Shard("shipped.jsonl", 2, 2, "other.jsonl", shipped);

  const std::string s1 = Work("s1.jsonl");
  const std::string s2 = Work("s2.jsonl");
  const std::vector<BadShards> cases = {
      {"missing file", [](const SweepTest&, const fs::path&) { return std::vector<std::string>{"s1.jsonl", "gone.jsonl"}; },
       {}, "gone.jsonl: cannot read"},
      {"one shard only", [](const SweepTest&, const fs::path&) { return std::vector<std::string>{"s1.jsonl"}; },
       {}, "13 of the 27 battles are in no shard output, the first battle 1 (job line 2)"},
      {"cut in a line",
       [&](const SweepTest&, const fs::path& work) {
         cli::WriteText((work / "cut.jsonl").string(), s2.substr(0, s2.size() - 40));
         return std::vector<std::string>{"s1.jsonl", "cut.jsonl"};
       },
       {}, "cut.jsonl:13: not a whole result line of batch"},
      {"cut at a line end",
       [&](const SweepTest&, const fs::path& work) {
         cli::WriteText((work / "short.jsonl").string(), s2.substr(0, s2.find('\n') + 1));
         return std::vector<std::string>{"s1.jsonl", "short.jsonl"};
       },
       {}, "12 of the 27 battles are in no shard output, the first battle 3 (job line 4)"},
      {"given twice",
       [](const SweepTest&, const fs::path&) { return std::vector<std::string>{"s1.jsonl", "s2.jsonl", "s1.jsonl"}; },
       {}, "s1.jsonl:1: battle 0 again, first in s1.jsonl:1 (a shard given twice?) (and 13 more lines of this file)"},
      {"another table",
       [](const SweepTest&, const fs::path&) { return std::vector<std::string>{"s1.jsonl", "other.jsonl"}; },
       {}, "other.jsonl:1: from another balance table"},
      {"another job list",
       [](const SweepTest&, const fs::path&) { return std::vector<std::string>{"s1.jsonl", "s2.jsonl"}; },
       {"--seed", "3"}, "s1.jsonl:1: from another job list"},
      {"not batch output",
       [](const SweepTest&, const fs::path&) { return std::vector<std::string>{"s1.jsonl", "jobs.jsonl"}; },
       {}, "jobs.jsonl:1: battle 0 has no winner"},
  };
  for (const BadShards& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.extra;
    args.insert(args.end(), {"--out", "bad", "--merge"});
    for (const std::string& f : c.make(*this, dir / "work")) args.push_back(f);
    const CliRun r = Matrix(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    for (const char* ext : {".csv", ".png", ".svg"}) EXPECT_FALSE(Exists(std::string("bad") + ext)) << ext;
  }
  // The good pair still merges after all of that.
  EXPECT_EQ(Matrix({"--out", "good", "--merge", "s1.jsonl", "s2.jsonl"}).status, 0);
}

}  // namespace
