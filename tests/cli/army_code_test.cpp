// battlesim-cli army code / decode and battle --army-code: an army file as a
// challenge code and back, the same battle from the code as from the file,
// and wrong codes refused in one sentence with exit 2, changing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;

using cli::testing::CliRun;

class ArmyCodeTest : public cli::testing::ScratchTest {
 protected:
  CliRun Cli(const std::vector<std::string>& args) { return cli::testing::RunCli(args, dir); }
  std::string Sample(const std::string& rel) { return std::string(BS_SOURCE_DIR) + "/" + rel; }
  std::string Path(const std::string& name) { return (dir / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The army lines of an army file, comments and blanks left out.
  static std::vector<std::string> UnitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
      size_t start = 0;
      while (start < line.size() && line[start] == ' ') ++start;
      line = line.substr(start);
      if (line.empty()) continue;
      std::istringstream fields(line);
      std::string kind, x, y;
      fields >> kind >> x >> y;
      lines.push_back(kind + " " + x + " " + y);
    }
    return lines;
  }
  std::string Code(const std::string& armyFile) {
    const CliRun r = Cli({"army", "code", armyFile});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string code = r.out;
    EXPECT_EQ(code.back(), '\n');
    code.pop_back();
    return code;
  }
};

TEST_F(ArmyCodeTest, AnArmyFileComesBackFromItsCode) {
  for (const char* army : {"usa_mixed.txt", "ger_infantry.txt", "usa_armor.txt"}) {
    SCOPED_TRACE(army);
    const std::string file = Sample(std::string("data/armies/") + army);
    const std::string code = Code(file);
    EXPECT_EQ(code.rfind("BS1-", 0), 0u);
    EXPECT_EQ(code.find_first_of(" \t\n"), std::string::npos);
    EXPECT_EQ(Code(file), code) << "the same army, the same code";

    const CliRun r = Cli({"army", "decode", code, Path("back.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(UnitLines(Read(Path("back.txt"))), UnitLines(Read(file)));
    EXPECT_EQ(Code(Path("back.txt")), code);
    const CliRun out = Cli({"army", "decode", code, "-"});
    EXPECT_EQ(out.out, Read(Path("back.txt")));
  }
}

TEST_F(ArmyCodeTest, ACodeFightsTheSameBattleAsItsFile) {
  const std::string down = Sample("data/armies/usa_mixed.txt");
  const std::string up = Sample("data/armies/ger_mixed.txt");
  const std::string downCode = Code(down);
  const std::string upCode = Code(up);
  const struct {
    std::vector<std::string> file;
    std::vector<std::string> code;
  } rows[] = {
      {{"battle", "--army", down, "--level", "5", "--hash-every", "500"},
       {"battle", "--army-code", downCode, "--level", "5", "--hash-every", "500"}},
      {{"battle", "--army", down, "--up-army", up, "--mode", "custom"},
       {"battle", "--army-code", downCode, "--up-army-code", upCode, "--mode", "custom"}},
      {{"battle", "--army", down, "--up-army", up}, {"battle", "--army", down, "--up-army-code", upCode}},
  };
  for (const auto& row : rows) {
    const CliRun a = Cli(row.file);
    const CliRun b = Cli(row.code);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_NE(a.out.find("hash: "), std::string::npos) << a.out;
    EXPECT_EQ(b.out, a.out);
  }
}

TEST_F(ArmyCodeTest, AWrongCodeIsOneSentenceAndExitTwoAndChangesNothing) {
  const std::string code = Code(Sample("data/armies/usa_mixed.txt"));
  std::string altered = code;
  altered[20] = altered[20] == 'A' ? 'B' : 'A';
  const struct {
    const char* what;
    std::string code;
    std::string says;
  } cases[] = {
      {"truncated", code.substr(0, code.size() - 12), "is cut short."},
      {"altered", altered, "is damaged or was altered: its check does not match."},
      {"too long", code + std::string(12000, 'A'), "is too long"},
      {"another version", "BS7-" + code.substr(4), "is of version 7; this game reads version 1."},
      {"not a code", "usa_mixed.txt", "This is not a challenge code: a code starts with BS1-."},
      {"a kind that is not deployed", "BS1-AQABDqKAZE0EPk0", "cannot be deployed (7)."},
  };
  const std::string kept = "# my own army\nU_Rifle 0 -100\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(Path("mine.txt"), std::ios::binary) << kept;
    const CliRun decode = Cli({"army", "decode", c.code, Path("mine.txt")});
    EXPECT_EQ(decode.status, 2);
    EXPECT_EQ(decode.out, "");
    EXPECT_EQ(decode.err.rfind("battlesim-cli: army decode: ", 0), 0u) << decode.err;
    EXPECT_NE(decode.err.find(c.says), std::string::npos) << decode.err;
    EXPECT_EQ(std::count(decode.err.begin(), decode.err.end(), '\n'), 1) << decode.err;
    EXPECT_EQ(Read(Path("mine.txt")), kept) << "nothing changed";

    const CliRun battle = Cli({"battle", "--army-code", c.code, "--level", "1"});
    EXPECT_EQ(battle.status, 2);
    EXPECT_EQ(battle.out, "");
    EXPECT_EQ(battle.err.rfind("battlesim-cli: --army-code: ", 0), 0u) << battle.err;
    EXPECT_NE(battle.err.find(c.says), std::string::npos) << battle.err;
  }
}

TEST_F(ArmyCodeTest, AnArmyFileThatIsNoArmyHasNoCode) {
  std::ofstream(Path("bad.txt")) << "U_Rifle 0 100\n";
  const CliRun r = Cli({"army", "code", Path("bad.txt")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(Path("bad.txt")), std::string::npos) << r.err;
  const CliRun usage = Cli({"army", "encode", Path("bad.txt")});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: battlesim-cli army"), std::string::npos) << usage.err;
}

}  // namespace
