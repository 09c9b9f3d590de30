// End-to-end tests of the battlesim-cli binary: exit codes, one-line errors,
// the battle summary and trace, and the packed assets against their sources.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
using cli::testing::Quote;

class CliTest : public cli::testing::ScratchTest {
 protected:
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path p = dir / name;
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // tool opens it. Writing a name again replaces its content, which several loops rely on.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    return Write(name, std::string(bytes.begin(), bytes.end()));
  }

  CliRun Cli(const std::vector<std::string>& args) { return cli::testing::RunCli(args, dir); }

  std::string Sample(const std::string& rel) { return std::string(BS_SOURCE_DIR) + "/" + rel; }

  // The shell command line of a run, each argument quoted.
  static std::string CommandLine(const std::vector<std::string>& args) {
    // Redirections are left to the caller, so a test can put a limit in front or close a stream
    // behind.
    std::string cmd = Quote(BS_CLI_PATH);
    for (const std::string& a : args) {
      cmd += ' ';
      cmd += Quote(a);
    }
    return cmd;
  }
  // The names in the test folder: a failed write leaves no temporary file.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// getline drops the line break, so a\nb\n gives two entries with no empty one after them, and an
// empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The lines of a command's standard error but its warnings (an army over the
// salary of the level it fights): the errors a test looks for.
std::vector<std::string> ErrorLines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(text)) {
    // rfind from position 0 matches a prefix only, so a line that merely holds the words further
    // on is kept.
    if (line.rfind("battlesim-cli: warning: ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// Reads one scalar value out of the JSON text by pattern and returns it as text, without the
// quotes for a string. The first match wins, an absent key gives an empty string, and an object or
// array as the value does not match. The key goes into the pattern unescaped, so it must hold no
// regex signs.
std::string Field(const std::string& json, const std::string& key) {
  const std::regex re("\"" + key + "\": (\"[^\"]*\"|-?[0-9.]+|true|false)");
  std::smatch m;
  if (!std::regex_search(json, m, re)) return "";
  std::string v = m[1];
  if (!v.empty() && v[0] == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// Builds a packed stage by hand, each value as four bytes, lowest first: 1500 becomes DC 05 00 00.
// A whole stage has four header values, the fourth being the number of units, and then three
// values for each unit: kind, x and y.
std::vector<uint8_t> StageBytes(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> bytes;
  for (int32_t v : values) {
    // The cast to unsigned comes before the shift so that a negative value gives its two's
    // complement bytes: -150 becomes 6A FF FF FF.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return bytes;
}

// Whether line is one trace call, {"f": F, "id": I, "op": "OnX", "a": [ints]},
// with the frame in frame. A hand-written scan: std::regex is too slow for
// tens of thousands of lines in a debug build.
bool TraceCall(const std::string& line, int& frame) {
  size_t at = 0;
  // Steps past text when it stands at the current place. On a mismatch the position does not move,
  // so the caller can try something else there, as the end of the argument loop does.
  auto literal = [&](const char* text) {
    const size_t n = std::char_traits<char>::length(text);
    if (line.compare(at, n, text) != 0) return false;
    at += n;
    return true;
  };
  // Takes an optional minus and at least one digit; a lone minus fails. Without out the digits are
  // only skipped, which also avoids stoi, as that throws beyond the range of int.
  auto integer = [&](int* out) {
    const size_t start = at;
    if (at < line.size() && line[at] == '-') ++at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at == start || (line[start] == '-' && at == start + 1)) return false;
    if (out) *out = std::stoi(line.substr(start, at - start));
    return true;
  };
  if (!literal("{\"f\": ") || !integer(&frame) || !literal(", \"id\": ") || !integer(nullptr) ||
      !literal(", \"op\": \"On")) {
    return false;
  }
  const size_t name = at;
  while (at < line.size() && std::isalpha(static_cast<unsigned char>(line[at]))) ++at;
  if (at == name || !literal("\", \"a\": [")) return false;
  // An empty list is settled before the loop, which demands a number on each round. In [1, 2,] the
  // comma lacks its blank, so the loop ends after 2 and the closing text does not match.
  if (line.compare(at, 2, "]}") != 0) {
    do {
      if (!integer(nullptr)) return false;
    } while (literal(", "));
  }
  return literal("]}") && at == line.size();
}

struct BadInput {
  const char* what;
  std::vector<std::string> args;  // "@name" is replaced by the fixture path
  const char* error;              // a part of the one error line
};

TEST_F(CliTest, BadInputGetsOneLineAndExitTwo) {
  const std::string army = Write("army.txt", "U_Rifle -150 -950\nU_Sherman 0 -1500\n");
  Write("unknown.txt", "U_Rifle -150 -950\n\nU_Tigerr 0 -1500\n");
  Write("grenadier.txt", "U_Grenade 0 -1500 # not on a card\n");
  Write("projectile.txt", "GunProjectile 0 -1500\n");
  Write("top.txt", "U_Rifle 0 100\n");
  Write("wide.txt", "U_Rifle -2601 -100\n");
  Write("number.txt", "U_Rifle 0 -1e3\n");
  Write("fields.txt", "U_Rifle 0\n");
  Write("huge.txt", "U_Rifle 99999999999 -100\n");
  Write("long.txt", "U_Rifle 0 -" + std::string(5000, '1') + "\n");
  Write("empty.txt", "# nobody\n\n");
  WriteBytes("cut.bytes", StageBytes({3, 2, 1500, 2, 8, -150, -950, 8}));
  WriteBytes("long.bytes", StageBytes({3, 2, 1500, 1, 8, -150, -950, 0}));
  WriteBytes("none.bytes", StageBytes({3, 2, 1500, 0}));
  WriteBytes("card.bytes", StageBytes({3, 2, 1500, 1, 14, -150, -950}));
  fs::create_directories(dir / "assets/Data");
  WriteBytes("assets/Data/balance.bytes", {5, 0, 0, 0, 7, 0, 0});
  fs::create_directories(dir / "folder.txt");

  const std::vector<BadInput> cases = {
      {"unknown kind", {"battle", "--army", "@unknown.txt", "--level", "1"}, "unknown.txt:3: unknown kind 'U_Tigerr'"},
      {"grenadier", {"battle", "--army", "@grenadier.txt", "--level", "1"},
       "grenadier.txt:1: U_Grenade is not a deployable kind"},
      {"projectile", {"battle", "--army", army, "--up-army", "@projectile.txt"},
       "projectile.txt:1: GunProjectile is not a deployable kind"},
      {"top half", {"battle", "--army", "@top.txt", "--level", "1"},
       "top.txt:1: position (0, 100) is outside the bottom half of the field"},
      {"off the side", {"battle", "--army", "@wide.txt", "--level", "1"}, "wide.txt:1: position (-2601, -100)"},
      {"not a number", {"battle", "--army", "@number.txt", "--level", "1"},
       "number.txt:1: y '-1e3' is not a whole number"},
      {"number beyond int32", {"battle", "--army", "@huge.txt", "--level", "1"},
       "huge.txt:1: x '99999999999' is out of range (-2147483648..2147483647)"},
      {"endless number", {"battle", "--army", "@long.txt", "--level", "1"},
       "long.txt:1: y '-111111111111111111111111111111111111111...' is out of range"},
      {"level beyond int32", {"battle", "--army", army, "--level", "4294967297"},
       "--level: '4294967297' is out of range"},
      {"two fields", {"battle", "--army", "@fields.txt", "--level", "1"},
       "fields.txt:1: expected 'KIND X Y', found 2 fields"},
      {"empty army", {"battle", "--army", "@empty.txt", "--level", "1"}, "empty.txt: the army has no units"},
      {"empty up army", {"battle", "--army", army, "--up-army", "@empty.txt"}, "empty.txt: the army has no units"},
      {"missing file", {"battle", "--army", "@absent.txt", "--level", "1"},
       "absent.txt: cannot read: No such file or directory"},
      {"directory", {"battle", "--army", "@folder.txt", "--level", "1"}, "folder.txt: cannot read: is a directory"},
      {"truncated stage", {"battle", "--army", army, "--stage", "@cut.bytes"},
       "cut.bytes: byte 32: file is truncated: 2 units need 40 bytes, the file has 32"},
      {"oversized stage", {"battle", "--army", army, "--stage", "@long.bytes"},
       "long.bytes: byte 28: 4 bytes after the last unit"},
      {"empty stage", {"battle", "--army", army, "--stage", "@none.bytes"}, "none.bytes: byte 12: the stage has no units"},
      {"stage with a grenadier", {"battle", "--army", army, "--stage", "@card.bytes"},
       "card.bytes: byte 16: unit 0: uid 14 is not a deployable kind"},
      {"no such level", {"battle", "--army", army, "--level", "99"}, "level 99 is not shipped; the levels are 1 to 40"},
      {"truncated table", {"--assets", "@assets", "battle", "--army", army, "--level", "1"},
       "assets/Data/balance.bytes: record 0 at byte 4: unexpected end of data"},
      {"no table", {"--assets", "@folder.txt", "balance", "check"}, "folder.txt/Data/balance.bytes: cannot read"},
      {"bad mode", {"battle", "--army", army, "--level", "1", "--mode", "pvp"}, "--mode: 'pvp' is not level or custom"},
      {"zero frames", {"battle", "--army", army, "--level", "1", "--max-frames", "0"},
       "--max-frames: '0' is not a whole number of at least 1"},
      {"level zero", {"battle", "--army", army, "--level", "0"}, "--level: '0' is not a whole number"},
      {"two opponents", {"battle", "--army", army, "--level", "1", "--up-army", army},
       "give exactly one of --level, --stage, --up-army and --up-army-code"},
      {"no army", {"battle", "--level", "1"}, "give exactly one of --army and --army-code"},
      {"an army and a code", {"battle", "--army", army, "--army-code", "BS1-AQAB", "--level", "1"},
       "give exactly one of --army and --army-code"},
      {"value missing", {"battle", "--army", army, "--level"}, "--level needs a value"},
      {"empty trace path", {"battle", "--army", army, "--level", "1", "--trace", ""}, "--trace needs a value"},
      {"empty army path", {"battle", "--army", "", "--level", "1"}, "--army needs a value"},
      {"unknown option", {"battle", "--army", army, "--level", "1", "--fast"}, "unknown argument '--fast'"},
      {"unknown command", {"fight"}, "unknown command 'fight'"},
      {"unwritable trace",
       {"--assets", BS_FROZEN_ASSET_DIR, "battle", "--army", army, "--level", "1", "--trace", "@folder.txt/x/t.jsonl"},
       "t.jsonl: cannot write: No such file or directory"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? (dir / a.substr(1)).string() : a);
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 2);
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(c.error), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].rfind("battlesim-cli: ", 0), 0u) << lines[0];
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliTest, ArmyLinesMayEndInCrLfOrCr) {
  const std::string units[] = {"U_Rifle -150 -950", "U_Sherman 0 -1500  # tank", "U_MG 300 -900"};
  std::vector<std::string> outputs;
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    std::string text;
    for (const std::string& u : units) text += u + eol;
    // The same file name is used each round, so the outputs can differ only through the line ends.
    const CliRun r = Cli({"battle", "--army", Write("army.txt", text), "--level", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    outputs.push_back(r.out);
  }
  EXPECT_EQ(outputs[1], outputs[0]);
  EXPECT_EQ(outputs[2], outputs[0]);
  // Line numbers count a CR LF pair as one line break.
  const CliRun r = Cli({"battle", "--army", Write("bad.txt", "U_Rifle 0 -100\r\n\r\nU_Tigerr 0 -100\r\n"), "--level", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.txt:3: unknown kind 'U_Tigerr'"), std::string::npos) << r.err;
}

// /dev/full accepts the open and fails each write for lack of space. The commands cover short
// texts, an unpack to standard output and a battle summary, and each must notice the failure.
TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure) {
  const std::vector<std::string> commands = {
      "--help", "--version", "stage unpack " + Quote(std::string(BS_ASSET_DIR) + "/Data/Stage/1.bytes") + " -",
      "battle --army " + Quote(Sample("data/armies/usa_armor.txt")) + " --level 1"};
  for (const std::string& args : commands) {
    SCOPED_TRACE(args);
    const std::string err = (dir / "stderr").string();
    const int raw = std::system((Quote(BS_CLI_PATH) + " " + args + " >/dev/full 2>" + Quote(err)).c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    // Warnings are left out of the count, because the army may cost more than the level's salary.
    EXPECT_EQ(ErrorLines(cli::ReadText(err)).size(), 1u) << cli::ReadText(err);
    EXPECT_NE(cli::ReadText(err).find("battlesim-cli: standard output: cannot write: No space left on device"),
              std::string::npos);
  }
}

// Plays one battle with both outputs and ties them together: the end line of the trace is rebuilt
// from the fields of the summary, and the lines before it must parse as calls in frame order.
TEST_F(CliTest, JsonSummaryAndTraceAgree) {
  const std::string trace = (dir / "t.jsonl").string();
  const CliRun r = Cli({"battle", "--army", Sample("data/armies/usa_mixed.txt"), "--level", "3", "--json", "--trace", trace});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = Lines(r.out);
  ASSERT_EQ(out.size(), 1u);
  const std::string& json = out[0];
  EXPECT_TRUE(std::regex_match(Field(json, "winner"), std::regex("UP|DOWN|NONE")));
  EXPECT_TRUE(std::regex_match(Field(json, "hash"), std::regex("[0-9a-f]{16}")));
  EXPECT_TRUE(std::regex_match(Field(json, "seed"), std::regex("[0-9]+")));
  EXPECT_NE(json.find("\"survivors\": {\"UP\": {"), std::string::npos);

  const std::vector<std::string> lines = Lines(cli::ReadText(trace));
  ASSERT_GT(lines.size(), 100u);
  const std::string& last = lines.back();
  EXPECT_EQ(last, "{\"end\": true, \"winner\": \"" + Field(json, "winner") + "\", \"frame\": " + Field(json, "frame") +
                      ", \"up\": " + Field(json, "up") + ", \"down\": " + Field(json, "down") + "}");
  int previousFrame = 0;
  // The last line is the end record and no call, so it is left out. i + 1 is compared instead of
  // size() - 1, which would wrap around for an empty list.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    int frame = -1;
    ASSERT_TRUE(TraceCall(lines[i], frame)) << lines[i];
    ASSERT_GE(frame, previousFrame) << lines[i];
    previousFrame = frame;
  }
  int frame = 0;
  // Checks the scanner itself: a trailing comma is refused, an empty argument list is accepted.
  EXPECT_FALSE(TraceCall("{\"f\": 1, \"id\": 2, \"op\": \"OnMove\", \"a\": [1, 2,]}", frame));
  EXPECT_TRUE(TraceCall("{\"f\": 1, \"id\": 2, \"op\": \"OnDestroyUnit\", \"a\": []}", frame));
  // The armies are created before the first frame, first the DOWN unit 1.
  EXPECT_EQ(lines[0].rfind("{\"f\": 0, \"id\": 1, \"op\": \"OnInit\", \"a\": [1, -1050, -750, 9000, 0]}", 0), 0u)
      << lines[0];
  EXPECT_NE(cli::ReadText(trace).find("\"op\": \"OnExplode\""), std::string::npos);
}

// The first two runs must agree in the whole JSON line, not just the hash. The third swaps two
// units of the same army, and both seed and hash must change, so the order of the lines is part of
// the input.
TEST_F(CliTest, SameInputSameHashAndReorderedArmyNewSeed) {
  const std::string a = Sample("data/armies/usa_armor.txt");
  const CliRun first = Cli({"battle", "--army", a, "--up-army", Sample("data/armies/ger_infantry.txt"), "--json"});
  const CliRun second = Cli({"battle", "--army", a, "--up-army", Sample("data/armies/ger_infantry.txt"), "--json"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);

  std::vector<std::string> units = Lines(cli::ReadText(a));
  // Without comments and blank lines the first two entries are units; swapping comment lines would
  // leave the army as it was.
  std::erase_if(units, [](const std::string& l) { return l.empty() || l[0] == '#'; });
  std::swap(units[0], units[1]);
  std::string reordered;
  for (const std::string& u : units) reordered += u + "\n";
  const CliRun third = Cli({"battle", "--army", Write("reordered.txt", reordered), "--up-army",
                         Sample("data/armies/ger_infantry.txt"), "--json"});
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_NE(Field(first.out, "seed"), Field(third.out, "seed"));
  EXPECT_NE(Field(first.out, "hash"), Field(third.out, "hash"));
}

// 100 frames with a hash every 25 give four hash lines, and the summary adds six, ten in all.
TEST_F(CliTest, HashEveryAndFrameLimit) {
  const CliRun r = Cli({"battle", "--army", Sample("data/armies/usa_mixed.txt"), "--up-army",
                     Sample("data/armies/ger_mixed.txt"), "--max-frames", "100", "--hash-every", "25"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 10u) << r.out;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], std::regex("frame " + std::to_string(25 * (i + 1)) + " hash [0-9a-f]{16}")))
        << lines[i];
  }
  EXPECT_EQ(lines[4], "winner: UNFINISHED (stopped at the frame limit)");
  // 100 frames make 4.00 seconds, which is 25 frames a second.
  EXPECT_EQ(lines[5], "end frame: 100 (4.00 s)");
  // The last periodic hash is the final state's hash.
  EXPECT_EQ(lines[3].substr(lines[3].size() - 16), lines[9].substr(lines[9].size() - 16));
  EXPECT_NE(lines[0].substr(lines[0].size() - 16), lines[1].substr(lines[1].size() - 16));
}

TEST_F(CliTest, ShippedBinariesMatchTheirSources) {
  const std::string packed = (dir / "balance.bytes").string();
  CliRun r = Cli({"balance", "pack", Sample("data/balance.tsv"), packed});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(cli::ReadBytes(packed), cli::ReadBytes(std::string(BS_ASSET_DIR) + "/Data/balance.bytes"))
      << "data/balance.tsv changed: pack it into assets/Resources/Data/balance.bytes";
  // The frozen table the pinned tests read is a valid table and its two
  // forms agree.
  const std::string frozen = (dir / "frozen.bytes").string();
  r = Cli({"balance", "pack", Sample("tests/data/balance_frozen.tsv"), frozen});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(cli::ReadBytes(frozen), cli::ReadBytes(Sample("tests/data/balance_frozen.bytes")));
  EXPECT_EQ(cli::ReadBytes(frozen), cli::ReadBytes(std::string(BS_FROZEN_ASSET_DIR) + "/Data/balance.bytes"));

  for (const auto& entry : fs::directory_iterator(Sample("data/stages"))) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string out = (dir / "stage.bytes").string();
    r = Cli({"stage", "pack", entry.path().string(), out});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string shipped = std::string(BS_ASSET_DIR) + "/Data/Stage/" + entry.path().stem().string() + ".bytes";
    EXPECT_EQ(cli::ReadBytes(out), cli::ReadBytes(shipped)) << "pack it into " << shipped;
  }
  r = Cli({"stage", "check"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = Cli({"balance", "check"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// The text form must lose nothing: shipped bytes go to text and back, once for the table and once
// for a stage, and must come out identical. The path in bytes serves both and is overwritten in
// between.
TEST_F(CliTest, UnpackThenPackGivesTheSameBytes) {
  const std::string shippedTable = std::string(BS_ASSET_DIR) + "/Data/balance.bytes";
  const std::string tsv = (dir / "b.tsv").string();
  const std::string bytes = (dir / "b.bytes").string();
  ASSERT_EQ(Cli({"balance", "unpack", shippedTable, tsv}).status, 0);
  ASSERT_EQ(Cli({"balance", "pack", tsv, bytes}).status, 0);
  EXPECT_EQ(cli::ReadBytes(bytes), cli::ReadBytes(shippedTable));

  const std::string shippedStage = std::string(BS_ASSET_DIR) + "/Data/Stage/5.bytes";
  const std::string txt = (dir / "5.txt").string();
  ASSERT_EQ(Cli({"stage", "unpack", shippedStage, txt}).status, 0);
  ASSERT_EQ(Cli({"stage", "pack", txt, bytes}).status, 0);
  EXPECT_EQ(cli::ReadBytes(bytes), cli::ReadBytes(shippedStage));
}

// A record whose name reads as a comment in the text source would vanish on
// the way back; unpack refuses the table and writes nothing.
TEST_F(CliTest, UnpackRefusesTextsTheSourceCannotHold) {
  // The table is packed straight from Stats, past the checks of the tool's own pack command, to
  // get a binary with such a name.
  game::stat::Stats stats;
  stats.stats.resize(2);
  stats.stats[0].uid = "U_Rifle";
  stats.stats[1].uid = "#U_SMG";
  game::ByteWriter writer;
  stats.Pack(writer);
  const std::string table = (dir / "b.bytes").string();
  cli::WriteBytes(table, writer.Bytes());
  const std::string tsv = (dir / "b.tsv").string();
  const CliRun r = Cli({"balance", "unpack", table, tsv});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(": field 'uid' '#U_SMG' starts with '#'"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(tsv));
}

TEST_F(CliTest, ChecksReportEveryProblemAndExitOne) {
  const std::string stage = Write("s.txt",
                                  "no 9\nnation Germany\nU_Rifle 0 -100\nU_Tigerr 0 -100\nU_Rifle 0 50\n"
                                  "no 10\nsalary -5\n");
  CliRun r = Cli({"stage", "check", stage});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = Lines(r.err);
  const std::vector<std::string> expected = {
      stage + ":2: nation 'Germany' is not NONE, USA or GER",
      stage + ":4: unknown kind 'U_Tigerr'",
      stage + ":5: position (0, 50) is outside the bottom half of the field (x -2600..2600, y -4000..0)",
      stage + ":6: 'no' was already set on line 1",
      stage + ":7: salary -5 is negative",
  };
  EXPECT_EQ(lines, expected);

  std::string table = cli::ReadText(Sample("data/balance.tsv"));
  // The 14 characters are the line break and GunProjectile; the tab after them stays. The renamed
  // record is one problem and the missing GunProjectile another.
  table.replace(table.find("\nGunProjectile\t"), 14, "\nGun");
  r = Cli({"balance", "check", Write("b.tsv", table)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("uid 'Gun"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the table has no record for GunProjectile"), std::string::npos) << r.err;
  // The file written for the check is used again: where check reports with status 1, pack ends
  // with 2 and writes nothing.
  r = Cli({"balance", "pack", (dir / "b.tsv").string(), (dir / "b.bytes").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(dir / "b.bytes"));
}

// Runs through two kinds of change: one that breaks a rule of the card lists and only warns, and
// one that a battle cannot use and that is refused.
TEST_F(CliTest, ModifiedTableRunsUnlessABattleCannotUseIt) {
  std::string table = cli::ReadText(Sample("data/balance.tsv"));
  fs::create_directories(dir / "assets/Data/Stage");
  // The army starts with a UTF-8 byte order mark, which the reader must skip.
  const std::string army = Write("army.txt", "\xEF\xBB\xBFU_Sherman 0 -1500\nU_Jeep 500 -1500\n");
  // Eight tier S kinds for the USA break a card-list rule, not the battle:
  // the table packs with a warning and plays.
  std::string design = table;
  // The search starts at the U_Jeep row, so the first tier V found from there is the one changed
  // to S. The tabs on both sides keep it a whole field.
  const size_t tier = design.find("\tV\t", design.find("\nU_Jeep\t"));
  design.replace(tier, 3, "\tS\t");
  // check counts the broken rule as a problem and ends with 1, while pack below writes the same
  // table and ends with 0.
  ASSERT_EQ(Cli({"balance", "check", Write("design.tsv", design)}).status, 1);
  CliRun r = Cli({"balance", "pack", Write("design.tsv", design), (dir / "assets/Data/balance.bytes").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.err), std::vector<std::string>{"warning: USA has 8 deployable kinds of tier S; at most 7 are allowed"});
  r = Cli({"--assets", (dir / "assets").string(), "battle", "--army", army, "--up-army",
           Sample("data/armies/ger_infantry.txt"), "--json"});
  EXPECT_EQ(r.status, 0) << r.err;

  game::stat::Stats stats;
  cli::ProblemList problems;
  for (const auto& rec : cli::ParseBalanceTsv("design.tsv", design, problems)) stats.stats.push_back(rec.stat);
  // A firing kind without a muzzle speed would divide by zero.
  for (auto& s : stats.stats) {
    if (s.uid == "U_Sherman") s.muzzleVelocity = 0;
  }
  game::ByteWriter unsafe;
  // Packed from Stats directly, since this table has to reach the battle without the checks of
  // balance pack.
  stats.Pack(unsafe);
  WriteBytes("assets/Data/balance.bytes", unsafe.Bytes());
  r = Cli({"--assets", (dir / "assets").string(), "battle", "--army", army, "--up-army",
           Sample("data/armies/ger_infantry.txt")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  // The byte is left open in the pattern, as it depends on the records before this one.
  EXPECT_TRUE(std::regex_search(r.err, std::regex("assets/Data/balance.bytes: byte [0-9]+: U_Sherman: muzzleVelocity "
                                                  "must be at least 1, not 0")))
      << r.err;
}

// One bad field: uid picks the record, edit changes it in a copy, and problem is the text that
// check and battle must both print.
struct HostileValue {
  const char* uid;
  std::function<void(game::stat::Stat&)> edit;
  const char* problem;  // after "UID: "
};

// Values that once crashed a battle or made it undefined: balance check
// lists them (exit 1), pack writes nothing, and a battle over a binary that
// holds them is refused with one line naming the file, record and field.
TEST_F(CliTest, HostileValuesAreRefusedByCheckPackAndBattle) {
  const std::vector<HostileValue> cases = {
      {"U_Calliope", [](auto& s) { s.scatter = 2000000000; }, "scatter must lie in 0..10000, not 2000000000"},
      {"U_Sherman", [](auto& s) { s.damage = INT32_MIN; }, "damage must be at least 0, not -2147483648"},
      {"U_Rifle", [](auto& s) { s.damage = -20; }, "damage must be at least 0, not -20"},
      {"U_Jeep", [](auto& s) { s.speed = 2147483600; }, "speed must lie in 0..1000, not 2147483600"},
      {"U_Mortar", [](auto& s) { s.firePosHeight = 2147483000; }, "firePosHeight must lie in 0..10000"},
      {"G_Tiger", [](auto& s) { s.rotateSpeed = -50000; }, "rotateSpeed must be at least 0, not -50000"},
      {"G_Wespe", [](auto& s) { s.radius = INT32_MIN; }, "radius must be at least 0, not -2147483648"},
      {"MortarShell", [](auto& s) { s.physics = 1; }, "a projectile or shell kind needs physics 0"},
      {"U_Sherman", [](auto& s) { s.firePosX = 1500000000; }, "firePosX must lie in -5000..5000, not 1500000000"},
  };
  cli::ProblemList parseProblems;
  // Parsed once; each case copies the records into new Stats, so edits do not add up from case to
  // case.
  const std::vector<cli::BalanceRecord> shipped =
      cli::ParseBalanceTsv("balance.tsv", cli::ReadText(Sample("data/balance.tsv")), parseProblems);
  ASSERT_TRUE(parseProblems.empty());
  fs::create_directories(dir / "assets/Data/Stage");
  // With --assets the tool looks for the level there as well, so the stage of level 1 is copied
  // beside the table.
  fs::copy_file(std::string(BS_ASSET_DIR) + "/Data/Stage/1.bytes", dir / "assets/Data/Stage/1.bytes");
  const std::string army = Write("army.txt", "U_Sherman 0 -1500\nU_Rifle 500 -1500\n");
  for (const HostileValue& c : cases) {
    SCOPED_TRACE(c.problem);
    game::stat::Stats stats;
    for (const cli::BalanceRecord& r : shipped) {
      stats.stats.push_back(r.stat);
      if (r.stat.uid == c.uid) c.edit(stats.stats.back());
    }
    const std::string tsv = Write("hostile.tsv", cli::FormatBalanceTsv(stats, {}));
    CliRun r = Cli({"balance", "check", tsv});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("hostile\\.tsv:[0-9]+: " + std::string(c.uid) + ": ")))
        << r.err;
    EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;

    const fs::path packed = dir / "hostile.bytes";
    r = Cli({"balance", "pack", tsv, packed.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(packed));

    game::ByteWriter writer;
    stats.Pack(writer);
    // The binary is written from Stats because pack has just refused to make one; this is how the
    // battle gets to see the value.
    WriteBytes("assets/Data/balance.bytes", writer.Bytes());
    r = Cli({"--assets", (dir / "assets").string(), "battle", "--army", army, "--level", "1"});
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("assets/Data/balance\\.bytes: byte [0-9]+: " +
                                                    std::string(c.uid) + ": ")))
        << r.err;
    EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    // Nothing is printed, so the table is refused before the battle reports anything.
    EXPECT_EQ(r.out, "");
  }
}

// Every output of every command against every input of the same command,
// and against the command's other outputs: directly, through a symbolic
// link, a hard link and a relative spelling. Each is refused before
// anything is read or written, in one line naming both options.
TEST_F(CliTest, AnOutputNamingAnInputOrAnotherOutputIsRefused) {
  fs::create_directories(dir / "assets/Data/Stage");
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "out");
  fs::copy_file(std::string(BS_ASSET_DIR) + "/Data/balance.bytes", dir / "assets/Data/balance.bytes");
  fs::copy_file(std::string(BS_ASSET_DIR) + "/Data/Stage/1.bytes", dir / "assets/Data/Stage/1.bytes");
  Write("b.tsv", cli::ReadText(Sample("data/balance.tsv")));
  WriteBytes("b.bytes", cli::ReadBytes(std::string(BS_ASSET_DIR) + "/Data/balance.bytes"));
  Write("s.txt", "no 1\nnation GER\nsalary 100\nG_Rifle 0 -100\n");
  Write("src/1.txt", "no 1\nnation GER\nsalary 100\nG_Rifle 0 -100\n");
  WriteBytes("s.bytes", cli::ReadBytes(std::string(BS_ASSET_DIR) + "/Data/Stage/1.bytes"));
  Write("army.txt", "U_Rifle 0 -100\n");
  Write("up.txt", "G_Rifle 0 -100\n");
  fs::create_hard_link(dir / "army.txt", dir / "army-hard.txt");
  fs::create_symlink(dir / "b.tsv", dir / "b-link.tsv");
  fs::create_symlink(dir / "up.txt", dir / "up-link.txt");
  fs::create_symlink(dir / "src/1.txt", dir / "out/1.bytes");
  fs::create_symlink(dir / "assets/Data/balance.bytes", dir / "m.csv");
  fs::create_symlink(dir / "assets/Data/balance.bytes", dir / "p.png");
  fs::create_directories(dir / "out2");
  fs::create_symlink(dir / "assets/Data/balance.bytes", dir / "out2/1.bytes");
  const std::string assets = (dir / "assets").string();
  const std::string table = assets + "/Data/balance.bytes";
  const std::string level = assets + "/Data/Stage/1.bytes";
  struct Clash {
    const char* what;
    std::vector<std::string> args;  // "@name" is the fixture path; after --assets
    const char* output;             // the option of the output refused
    const char* input;              // the option of what it clashes with
  };
  const std::vector<Clash> cases = {
      {"balance pack over its source", {"balance", "pack", "@b.tsv", "@b.tsv"}, "OUT.bytes", "SOURCE.tsv"},
      {"balance pack over its source by a link", {"balance", "pack", "@b.tsv", "@b-link.tsv"}, "OUT.bytes",
       "SOURCE.tsv"},
      {"balance unpack over its input", {"balance", "unpack", "@b.bytes", "@./b.bytes"}, "OUT.tsv", "IN.bytes"},
      {"stage pack over its source", {"stage", "pack", "@s.txt", "@s.txt"}, "OUT.bytes", "SOURCE.txt"},
      {"stage pack over the table", {"stage", "pack", "@s.txt", table}, "OUT.bytes", "--assets"},
      {"stage unpack over its input", {"stage", "unpack", "@s.bytes", "@out/../s.bytes"}, "OUT.txt", "IN.bytes"},
      {"stage pack-all over a source", {"stage", "pack-all", "@src", "@out"}, "STAGE_DIR", "SOURCE_DIR"},
      {"stage pack-all over the table", {"stage", "pack-all", "@src", "@out2"}, "STAGE_DIR", "--assets"},
      {"trace over the army", {"battle", "--army", "@army.txt", "--level", "1", "--trace", "@army-hard.txt"}, "--trace",
       "--army"},
      {"trace over the level", {"battle", "--army", "@army.txt", "--level", "1", "--trace", level}, "--trace",
       "--level"},
      {"trace over the stage", {"battle", "--army", "@army.txt", "--stage", "@s.txt", "--trace", "@s.txt"}, "--trace",
       "--stage"},
      {"trace over the up army", {"battle", "--army", "@army.txt", "--up-army", "@up.txt", "--trace", "@up-link.txt"},
       "--trace", "--up-army"},
      {"trace over the table", {"battle", "--army", "@army.txt", "--level", "1", "--trace", table}, "--trace",
       "--assets"},
      {"record over the army", {"battle", "--army", "@army.txt", "--up-army", "@up.txt", "--record", "@army.txt"},
       "--record", "--army"},
      {"record over the level", {"battle", "--army", "@army.txt", "--level", "1", "--record", level}, "--record",
       "--level"},
      {"record over the stage", {"battle", "--army", "@army.txt", "--stage", "@s.bytes", "--record", "@s.bytes"},
       "--record", "--stage"},
      {"record over the up army", {"battle", "--army", "@army.txt", "--up-army", "@up.txt", "--record", "@up.txt"},
       "--record", "--up-army"},
      {"record over the table", {"battle", "--army", "@army.txt", "--level", "1", "--record", table}, "--record",
       "--assets"},
      {"record over the trace, neither there yet",
       {"battle", "--army", "@army.txt", "--level", "1", "--trace", "@new.txt", "--record", "@out/../new.txt"},
       "--record", "--trace"},
      {"record over the trace", {"battle", "--army", "@army.txt", "--level", "1", "--trace", "@b.tsv", "--record",
                                 "@b-link.tsv"}, "--record", "--trace"},
      {"solve over its stage", {"solve", "--stage", "@s.txt", "--out", "@s.txt"}, "--out", "--stage"},
      {"solve over its level", {"solve", "--level", "1", "--out", level}, "--out", "--level"},
      {"solve over the table", {"solve", "--level", "1", "--out", table}, "--out", "--assets"},
      {"matrix over the table", {"matrix", "--out", "@m"}, "--out PREFIX.csv", "--assets"},
      {"matrix picture over the table", {"matrix", "--out", "@p"}, "--out PREFIX.png", "--assets"},
  };
  auto snapshot = [&] {
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      all += e.path().string() + "\n";
      if (e.is_regular_file() && !e.is_symlink()) all += cli::ReadText(e.path().string());
    }
    return all;
  };
  const std::string before = snapshot();
  for (const Clash& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--assets", assets};
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? (dir / a.substr(1)).string() : a);
    const CliRun r = cli::testing::RunCli(args, dir / "out");
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(ErrorLines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind(std::string("battlesim-cli: ") + c.output + " '", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(std::string(" is the same file as ") + c.input + " '"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    fs::remove(dir / "out/stdout");
    fs::remove(dir / "out/stderr");
    EXPECT_EQ(snapshot(), before) << "nothing written";
  }
}

// A file size limit (ulimit -f) stands in for a full disk: every write the
// tools make fails part-way, and the previous file must survive whole.
TEST_F(CliTest, AFullDiskLeavesThePreviousFileIntact) {
  const std::string shipped = std::string(BS_ASSET_DIR) + "/Data/balance.bytes";
  const std::string army = Sample("data/armies/usa_mixed.txt");
  struct Case {
    const char* what;
    std::vector<std::string> args;  // the output is "@out"
  };
  const std::vector<Case> cases = {
      {"balance unpack", {"balance", "unpack", shipped, "@out"}},
      {"balance pack", {"balance", "pack", Sample("data/balance.tsv"), "@out"}},
      {"battle trace", {"battle", "--army", army, "--level", "3", "--trace", "@out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = Write("out", "the previous file\n");
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "@out" ? out : a);
    // dash counts ulimit -f in blocks of 512 bytes.
    const std::string err = (dir / "stderr").string();
    // Two blocks make 1024 bytes. Passing the limit raises SIGXFSZ, which ends a process by
    // default; the expected status 2 and the text File too large need the tool to outlive the
    // signal and see the failed write. Standard output goes to a device, which the limit does not
    // touch.
    const int raw = std::system(("ulimit -f 2; " + CommandLine(args) + " >/dev/null 2>" + Quote(err)).c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    const std::string message = cli::ReadText(err);
    EXPECT_EQ(ErrorLines(message).size(), 1u) << message;
    EXPECT_NE(message.find(out + ": cannot write: File too large"), std::string::npos) << message;
    EXPECT_EQ(cli::ReadText(out), "the previous file\n");
    // Exactly these two names may remain. There is no stdout file, because this test calls the
    // shell itself and not RunCli.
    EXPECT_EQ(Names(), (std::vector<std::string>{"out", "stderr"}));
  }
}

TEST_F(CliTest, UnpackThenPackRefusesNamesItWouldChange) {
  std::vector<uint8_t> shipped = cli::ReadBytes(std::string(BS_ASSET_DIR) + "/Data/balance.bytes");
  std::vector<std::string> parseProblems;
  game::stat::Stats stats;
  {
    cli::ProblemList problems;
    // The records come from the shipped binary, so that before the edit each of them is known to
    // read without a problem.
    for (const auto& r : cli::ReadBalanceBytes("b", shipped, problems)) stats.stats.push_back(r.stat);
    ASSERT_TRUE(problems.empty());
  }
  struct Case {
    const char* what;
    std::function<void(game::stat::Stat&)> edit;
    const char* error;
  };
  // The errors show a tab as \t and a line break as \n, so the message stays on one line.
  const std::vector<Case> cases = {
      {"leading blank", [](auto& s) { s.uid = " U_Rifle"; }, "field 'uid' ' U_Rifle' starts or ends with a blank"},
      {"trailing blank", [](auto& s) { s.deploy = "GunProjectile "; }, "field 'deploy' 'GunProjectile ' starts or"},
      {"tab inside", [](auto& s) { s.tier = "S\tV"; }, "field 'tier' 'S\\tV' holds a tab or a line break"},
      {"line break inside", [](auto& s) { s.type = "H\nX"; }, "field 'type' 'H\\nX' holds a tab or a line break"},
      {"comment mark", [](auto& s) { s.uid = "#U_Rifle"; }, "field 'uid' '#U_Rifle' starts with '#'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::stat::Stats edited = stats;
    // Only the first record is edited; it starts at byte 4, which is the place the error names.
    c.edit(edited.stats[0]);
    game::ByteWriter writer;
    edited.Pack(writer);
    const std::string in = WriteBytes("in.bytes", writer.Bytes());
    const CliRun r = Cli({"balance", "unpack", in, (dir / "out.tsv").string()});
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("in.bytes: byte 4: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.tsv"));
  }
  // The text side refuses the same names instead of trimming them.
  std::string table = cli::ReadText(Sample("data/balance.tsv"));
  table.replace(table.find("\nU_SMG\t"), 7, "\nU_SMG \t");
  const std::string tsv = Write("padded.tsv", table);
  CliRun r = Cli({"balance", "check", tsv});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::regex_search(r.err, std::regex("padded\\.tsv:[0-9]+: uid 'U_SMG ' has a leading or trailing blank")))
      << r.err;
  r = Cli({"balance", "pack", tsv, (dir / "p.bytes").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(dir / "p.bytes"));
}

// Runs the tool with its standard output a pipe whose reading end is already
// closed, so that every write meets EPIPE (and SIGPIPE, unless ignored).
CliRun RunIntoClosedPipe(const std::vector<std::string>& args, const fs::path& dir) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // Closed before the fork, so neither process holds a reading end. One left open would let the
  // writes go into the pipe's buffer and succeed.
  close(fds[0]);
  const std::string err = (dir / "stderr").string();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errFd, STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(BS_CLI_PATH));
    // execv wants pointers to non-const characters but does not change them. They point into args,
    // which lives on in the child's copy until the new program takes over.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The test runner may ignore SIGPIPE itself; the child starts from the
    // default, as a shell would give it.
    signal(SIGPIPE, SIG_DFL);
    execv(BS_CLI_PATH, argv.data());
    // Reached only if execv fails. _exit leaves without running the test runner's exit handlers in
    // the child, and 127 is the shell's number for a command not found.
    _exit(127);
  }
  close(fds[1]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  CliRun r;
  // A death by signal becomes 128 plus its number, as in a shell: SIGPIPE is 13, so 141. out stays
  // empty, as nobody reads the pipe.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.err = cli::ReadText(err);
  return r;
}

// The three commands write to standard output in different ways: a help text, a table unpacked to
// -, and a hash line for each frame.
TEST_F(CliTest, AClosedStandardOutputEndsTheCommandWithExitTwo) {
  const std::vector<std::vector<std::string>> commands = {
      {"--help"},
      {"balance", "unpack", std::string(BS_ASSET_DIR) + "/Data/balance.bytes", "-"},
      {"battle", "--army", Sample("data/armies/usa_mixed.txt"), "--level", "3", "--hash-every", "1"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const CliRun r = RunIntoClosedPipe(args, dir);
    EXPECT_EQ(r.status, 2) << "141 is death by SIGPIPE";
    EXPECT_EQ(ErrorLines(r.err), std::vector<std::string>{"battlesim-cli: standard output: cannot write: Broken pipe"});
  }
  // >&- starts the tool with no standard output at all, not a broken one, so here writes meet a
  // closed descriptor. Only the status is checked.
  const int raw = std::system((CommandLine({"--version"}) + " >&- 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
}

// Opening a named pipe to read waits for a writer, and reading /dev/zero never ends, so the tool
// has to look at the type of a path before it reads.
TEST_F(CliTest, PipesDevicesAndFoldersAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "assets/Data");
  ASSERT_EQ(mkfifo((dir / "assets/Data/balance.bytes").c_str(), 0600), 0);
  const std::string army = Write("army.txt", "U_Rifle 0 -100\n");
  const std::vector<BadInput> cases = {
      {"army from a pipe", {"battle", "--army", "@fifo", "--level", "1"}, "fifo: cannot read: is not a regular file"},
      {"stage from a pipe", {"battle", "--army", army, "--stage", "@fifo"}, "fifo: cannot read: is not a regular"},
      {"table from a pipe", {"--assets", "@assets", "battle", "--army", army, "--level", "1"},
       "balance.bytes: cannot read: is not a regular file"},
      {"check of a device", {"balance", "check", "/dev/zero"}, "/dev/zero: cannot read: is not a regular file"},
      {"pack of a device", {"balance", "pack", "/dev/urandom", "@out"}, "/dev/urandom: cannot read: is not a"},
      {"stage check of a folder", {"stage", "check", "@assets"}, "assets: cannot read: is a directory"},
      {"unpack of a pipe", {"stage", "unpack", "@fifo", "-"}, "fifo: cannot read: is not a regular file"},
  };
  const auto started = std::chrono::steady_clock::now();
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? (dir / a.substr(1)).string() : a);
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  // A blocking read would have waited for a writer that never comes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(CliTest, ProblemListsAreCapped) {
  std::string header;
  for (const char* name : cli::BalanceFieldNames()) header += std::string(header.empty() ? "" : "\t") + name;
  // One malformed line of 20 MiB, and a file of 50000 malformed lines.
  // The line's problem, then the 43 kinds the table lacks.
  CliRun r = Cli({"balance", "check", Write("tabs.tsv", header + "\nU_Rifle" + std::string(20 << 20, '\t') + "\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err).size(), 1u + 43u) << r.err.substr(0, 2000);
  EXPECT_NE(r.err.find("tabs.tsv:2: expected 33 tab-separated fields, found 20971521"), std::string::npos);
  r = Cli({"balance", "check", Write("wide.tsv", "uid" + std::string(20 << 20, '\t') + "\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("wide.tsv:1: header: 20971521 fields; a record has 33"), std::string::npos) << r.err;

  std::string lines = header + "\n";
  for (int i = 0; i < 50000; ++i) lines += "x\n";
  r = Cli({"balance", "check", Write("lines.tsv", lines)});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> err = Lines(r.err);
  ASSERT_EQ(err.size(), 101u);
  EXPECT_EQ(err[0], (dir / "lines.tsv").string() + ":2: expected 33 tab-separated fields, found 1");
  EXPECT_EQ(err[100], "... and 49943 more problems");

  r = Cli({"battle", "--army", Write("tokens.txt", "U_Rifle" + std::string(10 << 20, ' ') + std::string(10 << 20, 'x')),
           "--level", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("tokens.txt:1: expected 'KIND X Y', found 2 fields"), std::string::npos) << r.err.substr(0, 500);
  std::string spaced = "U_Rifle";
  for (int i = 0; i < 1000000; ++i) spaced += " 1";
  r = Cli({"stage", "check", Write("spaced.txt", spaced + "\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("spaced.txt:1: expected 'KIND X Y', found 1000001 fields"), std::string::npos)
      << r.err.substr(0, 500);

  std::vector<int32_t> stage = {1, 2, 100, 5000};
  for (int i = 0; i < 5000; ++i) stage.insert(stage.end(), {99, 0, 100});
  game::ByteWriter writer;
  for (int32_t v : stage) writer.WriteInt32(v);
  r = Cli({"stage", "check", WriteBytes("many.bytes", writer.Bytes())});
  EXPECT_EQ(r.status, 1);
  err = Lines(r.err);
  ASSERT_EQ(err.size(), 101u);
  // The count past the unit limit, then two problems per unit.
  EXPECT_EQ(err[0], WriteBytes("many.bytes", writer.Bytes()) +
                        ": byte 12: unit count: 5000 units on one side; the limit is 2000 units a side");
  EXPECT_EQ(err[100], "... and 9901 more problems");
}

TEST_F(CliTest, HelpAndVersion) {
  CliRun r = Cli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("battle (--army FILE | --army-code CODE)"), std::string::npos);
  r = Cli({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::regex_match(r.out, std::regex("battlesim-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")));
  r = Cli({});
  EXPECT_EQ(r.status, 2);
}

// A battle recorded with --record replays in sync; a changed hash is out
// of sync at its frame (exit 1); a broken stream or another version is one
// line and exit 2.
TEST_F(CliTest, RecordedBattlesReplayAndBrokenOnesAreRefused) {
  const std::string file = (dir / "battle.txt").string();
  const CliRun battle = Cli({"battle", "--army", Sample("data/armies/usa_armor.txt"), "--up-army",
                             Sample("data/armies/ger_infantry.txt"), "--record", file, "--json"});
  ASSERT_EQ(battle.status, 0) << battle.err;
  const CliRun same = Cli({"replay", file, "--json"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(Field(same.out, "sync"), "true");
  // The replay must reach the same last state as the battle, at the same frame.
  EXPECT_EQ(Field(same.out, "hash"), Field(battle.out, "hash"));
  EXPECT_EQ(Field(same.out, "frame"), Field(battle.out, "frame"));

  const std::string text = cli::ReadText(file);
  const size_t at = text.find("hash 200 ");
  ASSERT_NE(at, std::string::npos);
  std::string changed = text;
  // hash 200 and its blank are nine characters, so this is the first digit of the hash. Swapping 0
  // for 1, or any other digit for 0, changes it for certain and keeps it a hex digit.
  changed[at + 9] = changed[at + 9] == '0' ? '1' : '0';
  const CliRun off = Cli({"replay", Write("changed.txt", changed)});
  EXPECT_EQ(off.status, 1);
  EXPECT_EQ(off.out, (dir / "changed.txt").string() + ": out of sync at frame 200\n");

  std::string gap = text;
  // Removes the line with its line break: the length runs from at to one past the break. The next
  // hash in the file is then that of frame 300, which is what the error names.
  gap.erase(at, gap.find('\n', at) + 1 - at);
  std::string version = text;
  // Replaces the rest of the version line up to its line break, which stays.
  version.replace(version.find("version "), version.find('\n', version.find("version ")) - version.find("version "),
                  "version 0.0.0-old");
  const struct {
    std::string name;
    std::string text;
    std::string error;
  } rows[] = {
      {"gap.txt", gap, "broken hash stream: expected the hash of frame 200, found '300'"},
      {"version.txt", version, "battle file of game version '0.0.0-old'"},
      {"empty.txt", "", "not a battle file"},
  };
  // Unlike a lost sync, which ends with 1 and reports on standard output, these files are refused
  // with 2, one error line and an empty output.
  for (const auto& r : rows) {
    const CliRun bad = Cli({"replay", Write(r.name, r.text)});
    EXPECT_EQ(bad.status, 2) << r.name;
    EXPECT_EQ(Lines(bad.err).size(), 1u) << bad.err;
    EXPECT_NE(bad.err.find(r.error), std::string::npos) << bad.err;
    EXPECT_TRUE(bad.out.empty()) << bad.out;
  }
  EXPECT_EQ(Cli({"replay"}).status, 2);
  EXPECT_EQ(Cli({"replay", (dir / "missing.txt").string()}).status, 2);
}

}  // namespace

namespace {

TEST_F(CliTest, UserStagesStandInFrontOfTheShippedLevels) {
  // The player's stage 3 is the shipped stage 1: level 3 then plays as level 1.
  const fs::path own = dir / "own";
  fs::create_directories(own);
  fs::copy_file(std::string(BS_ASSET_DIR) + "/Data/Stage/1.bytes", own / "3.bytes");
  const std::string army = Sample("data/armies/usa_mixed.txt");
  const CliRun first = Cli({"battle", "--army", army, "--level", "1", "--json"});
  const CliRun third = Cli({"battle", "--army", army, "--level", "3", "--json"});
  const CliRun ownThird = Cli({"--user-stages", own.string(), "battle", "--army", army, "--level", "3", "--json"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(third.status, 0) << third.err;
  ASSERT_EQ(ownThird.status, 0) << ownThird.err;
  EXPECT_EQ(Field(ownThird.out, "hash"), Field(first.out, "hash"));
  const std::string note = "battlesim-cli: level 3: your stage " + (own / "3.bytes").string() + "\n";
  EXPECT_EQ(ownThird.err.rfind(note, 0), 0u) << ownThird.err;
  EXPECT_EQ(third.err.find("your stage"), std::string::npos) << third.err;
  EXPECT_NE(Field(third.out, "hash"), Field(first.out, "hash"));
  // A level the folder has no stage for is the shipped one.
  const CliRun fifth = Cli({"battle", "--army", army, "--level", "5", "--json"});
  const CliRun ownFifth = Cli({"--user-stages", own.string(), "battle", "--army", army, "--level", "5", "--json"});
  EXPECT_EQ(Field(ownFifth.out, "hash"), Field(fifth.out, "hash"));
  const CliRun empty = Cli({"--user-stages", "", "battle", "--army", army, "--level", "1"});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, "battlesim-cli: --user-stages needs a directory\n");
  const std::string file = (own / "3.bytes").string();
  const CliRun notDir = Cli({"--user-stages", file, "battle", "--army", army, "--level", "3"});
  EXPECT_EQ(notDir.status, 2);
  EXPECT_EQ(notDir.err, "battlesim-cli: --user-stages: '" + file + "' is not a directory\n");
  EXPECT_EQ(notDir.out, "");
}

}  // namespace
