// The limits every reader of the tools holds: units per side in army files,
// stage sources and files, battle files and batch lines; stages without
// units; JSON numbers past their field's range; problem lists past their
// cap; matrix costs and prefixes. Each refusal is one line with the right
// exit status, and nothing is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_io.h"
#include "cli_runner.h"
#include "json_value.h"
#include "game/unit_limits.h"

namespace {

namespace fs = std::filesystem;

using cli::testing::CliRun;

class LimitsTest : public cli::testing::ScratchTest {
 protected:
  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(dir / name, std::ios::binary) << content;
    return (dir / name).string();
  }
  CliRun Cli(const std::vector<std::string>& args) const { return cli::testing::RunCli(args, dir); }
  // The names in the folder but the runner's own output files.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name != "stdout" && name != "stderr") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("battlesim-cli: warning: ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// n units of kind as army file lines, spread over the bottom half.
std::string UnitLines(int n, const char* kind, const char* prefix = "") {
  std::string text;
  for (int k = 0; k < n; ++k) {
    text += std::string(prefix) + kind + " " + std::to_string(-2500 + k % 50 * 100) + " " +
            std::to_string(-100 - k / 50 * 90) + "\n";
  }
  return text;
}

std::string Ints(const std::vector<int32_t>& values) {
  std::string bytes;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  }
  return bytes;
}

std::string StageBytes(int n) {
  std::vector<int32_t> ints = {1, 2, 1500, n};
  for (int k = 0; k < n; ++k) ints.insert(ints.end(), {8, -2500 + k % 50 * 100, -100 - k / 50 * 90});
  return Ints(ints);
}

std::string InlineArmy(int n, const char* kind) {
  std::string json = "[";
  for (int k = 0; k < n; ++k) {
    json += std::string(k == 0 ? "" : ", ") + "[\"" + kind + "\", " + std::to_string(-2500 + k % 50 * 100) + ", " +
            std::to_string(-100 - k / 50 * 90) + "]";
  }
  return json + "]";
}

// Every reader refuses one unit past the limit with a line that gives the
// limit, and takes an army at the limit.
TEST_F(LimitsTest, EveryReaderHoldsTheUnitLimit) {
  const int limit = game::MAX_UNITS_PER_SIDE;
  const std::string army = Write("army.txt", "U_Rifle 0 -100\n");
  const std::string big = Write("big.txt", UnitLines(limit + 1, "G_Rifle"));
  const std::string full = Write("full.txt", UnitLines(limit, "G_Rifle"));
  const std::string source = Write("big-stage.txt", "no 1\nnation GER\nsalary 1500\n" + UnitLines(limit + 1, "G_Rifle"));
  const std::string fullSource = Write("full-stage.txt", "no 1\nnation GER\nsalary 1500\n" + UnitLines(limit, "G_Rifle"));
  const std::string stage = Write("big.bytes", StageBytes(limit + 1));
  const std::string fullStage = Write("full.bytes", StageBytes(limit));
  // A battle file: a short recorded battle with units added to side UP.
  const std::string record = (dir / "rec.txt").string();
  ASSERT_EQ(Cli({"battle", "--army", army, "--up-army", army, "--max-frames", "5", "--record", record}).status, 0);
  std::string battle = cli::ReadText(record);
  const size_t end = battle.find("\nend ");
  ASSERT_NE(end, std::string::npos);
  battle.insert(end + 1, UnitLines(limit, "G_Rifle", "unit UP "));
  const std::string battleFile = Write("big-battle.txt", battle);
  const std::string batch = Write("b.jsonl", "{\"down\": " + InlineArmy(limit + 1, "U_Rifle") + ", \"level\": 1}\n" +
                                                 "{\"army\": \"" + army + "\", \"up\": " + InlineArmy(limit + 1, "G_Rifle") +
                                                 "}\n{\"army\": \"" + big + "\", \"level\": 1}\n");
  const std::string many = std::to_string(limit + 1) + " units on one side; the limit is " + std::to_string(limit) +
                           " units a side";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string error;  // a part of the first error line
  };
  const std::vector<Case> cases = {
      {"battle --army", {"battle", "--army", big, "--level", "1"}, 2, big + ": " + many},
      {"battle --up-army", {"battle", "--army", army, "--up-army", big}, 2, big + ": " + many},
      {"battle --stage source", {"battle", "--army", army, "--stage", source}, 2, source + ": " + many},
      {"battle --stage file", {"battle", "--army", army, "--stage", stage}, 2, stage + ": byte 12: unit count: " + many},
      {"stage check source", {"stage", "check", source}, 1, source + ": " + many},
      {"stage check file", {"stage", "check", stage}, 1, stage + ": byte 12: unit count: " + many},
      {"stage pack", {"stage", "pack", source, (dir / "out.bytes").string()}, 2, source + ": " + many},
      {"solve --stage", {"solve", "--stage", stage}, 2, stage + ": byte 12: unit count: " + many},
      {"replay", {"replay", battleFile}, 2,
       battleFile + ":" + std::to_string(8 + limit) + ": more units on side UP than the limit; the limit is " +
           std::to_string(limit) + " units a side"},
      {"batch inline down", {"batch", batch, "--threads", "1"}, 2, batch + ":1: column 10: down: " + many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, c.status);
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(c.error), std::string::npos) << lines.front().substr(0, 300);
    // The packer lists its problems and then says nothing was written.
    const size_t expected = c.args[1] == "pack" ? 2 : 1;
    if (c.status == 2 && c.args[0] != "batch") {
      EXPECT_EQ(lines.size(), expected) << r.err.substr(0, 500);
    }
  }
  // Batch: one line per battle line, each naming its own army.
  const CliRun r = Cli({"batch", batch, "--threads", "1"});
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 3u) << r.err.substr(0, 500);
  EXPECT_NE(lines[1].find(":2: column "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(": up: " + many), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(":3: " + big + ": " + many), std::string::npos) << lines[2];
  EXPECT_EQ(Lines(r.out).size(), 3u);

  // At the limit every reader takes the army.
  EXPECT_EQ(Cli({"stage", "check", fullSource, fullStage}).status, 0);
  EXPECT_EQ(Cli({"battle", "--army", full, "--up-army", army, "--max-frames", "2"}).status, 0);
  EXPECT_EQ(Cli({"battle", "--army", army, "--stage", fullStage, "--max-frames", "2"}).status, 0);
  EXPECT_FALSE(fs::exists(dir / "out.bytes"));
}

// A stage without units is won at its first frame: refused by the check,
// the packer and every command that fights it.
TEST_F(LimitsTest, AStageWithoutUnitsIsRefused) {
  const std::string army = Write("army.txt", "U_Rifle 0 -100\n");
  const std::string source = Write("1.txt", "no 1\nnation GER\nsalary 1500\n# the army is still to come\n");
  const std::string file = Write("none.bytes", Ints({1, 2, 1500, 0}));
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "stages");
  std::ofstream(dir / "src/1.txt") << "no 1\nnation GER\nsalary 1500\n";
  const std::string batch = Write("b.jsonl", "{\"army\": \"" + army + "\", \"stage\": \"" + file + "\"}\n");
  const std::string noUnits = "the stage has no units; a level needs an opponent army";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"stage check source", {"stage", "check", source}, 1, source + ": " + noUnits},
      {"stage check file", {"stage", "check", file}, 1, file + ": byte 12: " + noUnits},
      {"stage pack", {"stage", "pack", source, (dir / "out.bytes").string()}, 2, source + ": " + noUnits},
      {"stage pack-all", {"stage", "pack-all", (dir / "src").string(), (dir / "stages").string()}, 2,
       (dir / "src/1.txt").string() + ": " + noUnits},
      {"battle --stage source", {"battle", "--army", army, "--stage", source}, 2, source + ": " + noUnits},
      {"battle --stage file", {"battle", "--army", army, "--stage", file}, 2, file + ": byte 12: " + noUnits},
      {"solve --stage", {"solve", "--stage", file}, 2, file + ": byte 12: " + noUnits},
      {"batch stage", {"batch", batch}, 2, batch + ":1: " + file + ": byte 12: " + noUnits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, c.status);
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(c.error), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "out.bytes"));
  EXPECT_TRUE(fs::is_empty(dir / "stages"));
}

// A whole number past its field's range, however long, is refused with the
// line, the column and the field; it never wraps into range.
TEST_F(LimitsTest, BatchNumbersOutOfRangeNameLineColumnAndField) {
  const std::string army = std::string(BS_SOURCE_DIR) + "/data/armies/usa_mixed.txt";
  const std::string a = "{\"army\": \"" + army + "\", ";
  struct Case {
    std::string line;
    std::string value;  // the refused value with the two characters before it (": " or ", ")
    std::string error;  // after "column N: "
  };
  const std::vector<Case> cases = {
      {a + "\"level\": 18446744073709551617}", ": 18446744073709551617",
       "level '18446744073709551617' is out of range (1..1000000)"},
      {a + "\"level\": 1, \"max_frames\": 18446744073709551619}", ": 18446744073709551619",
       "max_frames '18446744073709551619' is out of range (1..2147483647)"},
      {a + "\"level\": 9223372036854775808}", ": 9223372036854775808",
       "level '9223372036854775808' is out of range (1..1000000)"},
      {a + "\"level\": -9223372036854775809}", ": -9223372036854775809",
       "level '-9223372036854775809' is out of range (1..1000000)"},
      {a + "\"level\": 0}", ": 0}", "level '0' is out of range (1..1000000)"},
      {a + "\"level\": 1, \"max_frames\": 2147483648}", ": 2147483648",
       "max_frames '2147483648' is out of range (1..2147483647)"},
      {a + "\"level\": \"1\"}", ": \"1\"", "level is not a whole number (1..1000000)"},
      {a + "\"level\": 1" + std::string(100, '0') + "}", ": 1000", "level '1000000000000000000000000000000000000000...' is out"},
      {"{\"down\": [[\"U_Rifle\", 18446744073709551616, -100]], \"level\": 1}", ", 18446744073709551616",
       "down[0] x '18446744073709551616' is out of range (-2600..2600)"},
      {"{\"down\": [[\"U_Rifle\", 0, -100], [\"U_SMG\", 0, 4294967296]], \"level\": 1}", ", 4294967296",
       "down[1] y '4294967296' is out of range (-4000..0)"},
      {"{\"down\": [[\"U_Rifle\", -9223372036854775808, -100]], \"level\": 1}", ", -9223372036854775808",
       "down[0] x '-9223372036854775808' is out of range (-2600..2600)"},
  };
  std::string text;
  for (const Case& c : cases) text += c.line + "\n";
  const std::string path = Write("b.jsonl", text);
  const CliRun r = Cli({"batch", path, "--threads", "2"});
  EXPECT_EQ(r.status, 2);
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), cases.size()) << r.err;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    const size_t at = cases[i].line.find(cases[i].value);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(lines[i], "battlesim-cli: " + path + ":" + std::to_string(i + 1) + ": column " + std::to_string(at + 3) +
                            ": " + lines[i].substr(lines[i].find(cases[i].error.substr(0, 6))));
    EXPECT_NE(lines[i].find(cases[i].error), std::string::npos) << lines[i];
  }
  EXPECT_EQ(Lines(r.out).size(), cases.size());
}

// Megabytes of junk lines give a screenful, not megabytes: the first
// problems, then one line with how many more.
TEST_F(LimitsTest, BatchOfJunkLinesIsReportedInAScreenful) {
  std::string junk;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    junk += 'x';
    junk += static_cast<char>('0' + i % 10);
    junk += '\n';
  }
  const std::string path = Write("junk.jsonl", junk);
  const CliRun r = Cli({"batch", path});
  EXPECT_EQ(r.status, 2);
  const std::vector<std::string> err = Lines(r.err);
  const std::vector<std::string> out = Lines(r.out);
  const size_t kept = cli::ProblemList::MAX_PROBLEMS;
  ASSERT_EQ(err.size(), kept + 1);
  ASSERT_EQ(out.size(), kept + 1);
  EXPECT_EQ(err.back(), "battlesim-cli: " + path + ": ... and " + std::to_string(n - kept) +
                            " more lines with problems, not shown");
  EXPECT_EQ(out.back(), "{\"more_errors\": " + std::to_string(n - kept) + ", \"error\": \"... and " +
                            std::to_string(n - kept) + " more lines with problems, not shown\"}");
  EXPECT_EQ(out[kept - 1].rfind("{\"line\": " + std::to_string(kept) + ", \"error\": ", 0), 0u) << out[kept - 1];
  // A line of a million values is refused while it is read.
  std::string wide = "{\"down\": [";
  for (int i = 0; i < 1000000; ++i) wide += i == 0 ? "1" : ",1";
  const CliRun w = Cli({"batch", Write("wide.jsonl", wide + "], \"level\": 1}\n")});
  EXPECT_EQ(w.status, 2);
  ASSERT_EQ(Lines(w.err).size(), 1u);
  EXPECT_NE(w.err.find("JSON values: value past the limit at column "), std::string::npos) << w.err;
  EXPECT_LT(w.err.size(), 300u);
  // A path of a megabyte is cut in every message that echoes it.
  const std::string longPath = std::string(1 << 20, 'p');
  const CliRun p = Cli({"batch", Write("long.jsonl", "{\"army\": \"" + longPath + "\", \"level\": 1}\n")});
  EXPECT_EQ(p.status, 2);
  EXPECT_LT(p.err.size(), 400u);
  EXPECT_LT(p.out.size(), 400u);
  EXPECT_NE(p.err.find("ppp...ppp"), std::string::npos) << p.err.substr(0, 400);
  EXPECT_NE(p.err.find("ppp: cannot read: File name too long"), std::string::npos) << p.err.substr(0, 400);
}

// The cap holds for a whole run of stage check, not per file.
TEST_F(LimitsTest, StageCheckOfManyBrokenFilesIsOneScreenful) {
  std::vector<std::string> args = {"stage", "check"};
  for (int i = 1; i <= 300; ++i) {
    args.push_back(Write(std::to_string(i) + ".txt", "no " + std::to_string(i) + "\nnation GER\nsalary 100\nX 0 0\n"));
  }
  const CliRun r = Cli(args);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), cli::ProblemList::MAX_PROBLEMS + 1);
  EXPECT_EQ(lines.front(), args[2] + ":4: unknown kind 'X'");
  EXPECT_EQ(lines.back(), "... and 200 more problems");
}

// Whole numbers of any length: exact within int64, never wrapped beyond.
TEST(JsonNumbers, AreReadWithoutWrapping) {
  struct Row {
    const char* text;
    bool exact;
    int64_t value;
  };
  const Row rows[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551617", false, 0},
      {"18446744073709551616", false, 0},
      {"100000000000000000000000000000000000000000000001", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    cli::JsonValue v;
    std::string error;
    ASSERT_TRUE(cli::ParseJson(std::string("  ") + row.text, v, error)) << error;
    EXPECT_EQ(v.kind, cli::JsonValue::Kind::Number);
    EXPECT_EQ(v.exact, row.exact);
    EXPECT_EQ(v.number, row.value);
    EXPECT_EQ(v.text, row.text);
    EXPECT_EQ(v.column, 3u);
    EXPECT_EQ(cli::NumberInRange(v, "n", INT64_MIN, INT64_MAX, error), row.exact) << error;
  }
  cli::JsonValue v;
  std::string error;
  ASSERT_TRUE(cli::ParseJson("{\"level\": 18446744073709551617}", v, error));
  EXPECT_FALSE(cli::NumberInRange(v.members[0].second, "level", 1, 40, error));
  EXPECT_EQ(error, "column 11: level '18446744073709551617' is out of range (1..40)");
  bool tooMany = false;
  EXPECT_FALSE(cli::ParseJson("[1, 2, 3, 4]", v, error, 4, &tooMany));
  EXPECT_TRUE(tooMany);
  EXPECT_EQ(error, "value past the limit at column 11");
  EXPECT_TRUE(cli::ParseJson("[1, 2, 3]", v, error, 4, &tooMany));
  EXPECT_FALSE(tooMany);
}

// Numbers with a fraction or an exponent (batch's "seconds") read only when
// asked for, as inexact numbers keeping their literal; a number cut after
// its point or its exponent is not JSON either way.
TEST(JsonNumbers, FractionsReadOnlyWhenAskedAndWhole) {
  struct Row {
    const char* text;
    bool ok;
  };
  const Row rows[] = {{"29.56", true}, {"-0.5", true}, {"1e3", true}, {"2.5E-2", true}, {"7e+1", true},
                      {"1.", false},   {"1.e5", false}, {"1e", false}, {"1e+", false},    {"-.5", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    cli::JsonValue v;
    std::string error;
    EXPECT_FALSE(cli::ParseJson(row.text, v, error));
    EXPECT_EQ(cli::ParseJson(std::string("[") + row.text + "]", v, error, cli::MAX_JSON_VALUES, nullptr, true), row.ok)
        << error;
    if (row.ok) {
      ASSERT_EQ(v.items.size(), 1u);
      EXPECT_FALSE(v.items[0].exact);
      EXPECT_EQ(v.items[0].text, row.text);
      EXPECT_FALSE(cli::NumberInRange(v.items[0], "n", INT64_MIN, INT64_MAX, error));
    }
  }
}

TEST_F(LimitsTest, MatrixRefusesACostBelowEveryPriceAndAFolderOrDevicePrefix) {
  fs::create_directories(dir / "folder");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--assets", BS_FROZEN_ASSET_DIR, "matrix", "--cost", "19"}, "--cost: 19 is below the price of the cheapest kind compared (U_Rifle, 20)"},
      {{"--assets", BS_FROZEN_ASSET_DIR, "matrix", "--cost", "279", "--kinds", "U_Sherman,G_Tiger"},
       "--cost: 279 is below the price of the cheapest kind compared (U_Sherman, 280)"},
      {{"matrix", "--out", "/dev/full"}, "--out: '/dev/full' is not a regular file"},
      {{"matrix", "--out", (dir / "folder").string()}, "' is a directory; give a file name prefix"},
      {{"matrix", "--out", (dir / "folder").string() + "/"}, "' is a directory; give a file name prefix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliRun r = cli::testing::RunCli(c.args, dir, (dir / "folder").string());
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_FALSE(fs::exists("/dev/full.csv"));
  // Above the cheapest price the table is made, and the dearer kinds that
  // fight as one unit are named.
  const CliRun r = cli::testing::RunCli(
      {"--assets", BS_FROZEN_ASSET_DIR, "matrix", "--cost", "100", "--kinds", "U_Rifle,G_Tiger,U_Sherman", "--max-frames", "10", "--out", "m"}, dir,
      (dir / "folder").string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "battlesim-cli: warning: --cost 100 is below the price of 2 kinds (the first G_Tiger, 600); each fights as "
            "one unit\n");
  EXPECT_TRUE(fs::exists(dir / "folder/m.csv"));
  EXPECT_TRUE(fs::exists(dir / "folder/m.png"));
  fs::remove(dir / "folder/m.csv");
  fs::remove(dir / "folder/m.png");
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

}  // namespace
