// battlesim-cli batch: many battles from JSON lines, on several threads of
// one process, one result line each in input order.
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <optional>

#include "army_text.h"
#include "battle_run.h"
#include "cli_io.h"
#include "commands.h"
#include "fileio/safe_file.h"
#include "game/stat.h"
#include "game/unit_limits.h"
#include "json_value.h"
#include "matrix.h"

namespace cli {

namespace {

constexpr const char* USAGE = "usage: battlesim-cli batch FILE|- [--threads N] [--shard I/N]";

struct BatchLine {
  int lineNo = 0;
  // The line's "id" as JSON, echoed in its result so that results of several shards
  // can be told apart and put back in order.
  std::string id;
  // "values": true asks for the survivors' health-weighted prices and the
  // hash of the balance table the battle was fought on.
  bool values = false;
  BattleJob job;
  std::string error;
  BattleOutcome outcome;
};

// A path is read by ReadText; "-" reads standard input in pieces.
std::string AllInput(const std::string& path) {
  if (path != "-") return ReadText(path);
  std::string text;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    text.append(buffer, n);
    // Tested after each piece, so endless input is stopped at most one buffer past the limit.
    if (text.size() > MAX_INPUT_BYTES) throw InputError("standard input: more than 64 MiB");
  }
  // fread returns 0 both at the end and on an error, so the two have to be told apart here.
  if (std::ferror(stdin)) throw InputError("standard input: cannot read");
  return text;
}

std::string At(const JsonValue& v) { return "column " + std::to_string(v.column) + ": "; }

// An inline army: [["U_Rifle", -450, -1450], ...].
std::vector<UnitInfo> InlineArmy(const JsonValue& v, const std::string& key) {
  if (v.kind != JsonValue::Kind::Array || v.items.empty()) {
    throw InputError(At(v) + key + ": expected a list of [KIND, X, Y]");
  }
  if (v.items.size() > static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    throw InputError(At(v) + key + ": " + game::TooManyUnits(v.items.size()));
  }
  std::string text;
  for (size_t k = 0; k < v.items.size(); ++k) {
    const JsonValue& unit = v.items[k];
    const std::string field = key + "[" + std::to_string(k) + "]";
    if (unit.kind != JsonValue::Kind::Array || unit.items.size() != 3 || unit.items[0].kind != JsonValue::Kind::String) {
      throw InputError(At(unit) + field + ": every unit is [KIND, X, Y]");
    }
    std::string error;
    if (!NumberInRange(unit.items[1], field + " x", stage::MIN_X, stage::MAX_X, error) ||
        !NumberInRange(unit.items[2], field + " y", stage::MIN_Y, stage::MAX_Y, error)) {
      throw InputError(error);
    }
    text += unit.items[0].text + " " + std::to_string(unit.items[1].number) + " " + std::to_string(unit.items[2].number) + "\n";
  }
  ProblemList problems;
  const std::vector<ArmyUnit> units = ParseArmy(key, text, true, problems);
  if (!problems.empty()) throw InputError(problems.front());
  return ToUnitInfos(units);
}

const std::string& StringMember(const JsonValue& v, const std::string& key) {
  if (v.kind != JsonValue::Kind::String || v.text.empty()) throw InputError(At(v) + key + ": expected a non-empty string");
  return v.text;
}

int32_t NumberMember(const JsonValue& v, const std::string& key, int64_t low, int64_t high) {
  std::string error;
  if (!NumberInRange(v, key, low, high, error)) throw InputError(error);
  return static_cast<int32_t>(v.number);
}

// One input line as a job; an InputError names what is wrong with it.
BattleJob ParseLine(const Context& ctx, const std::string& text, std::string& id, bool& values) {
  JsonValue v;
  std::string error;
  // Two inline armies at the unit limit and the other keys need about
  // 8 * MAX_UNITS_PER_SIDE values; a line with many more is refused while
  // it is read.
  constexpr size_t MAX_VALUES = 8 * static_cast<size_t>(game::MAX_UNITS_PER_SIDE) + 64;
  bool tooMany = false;
  if (!ParseJson(text, v, error, MAX_VALUES, &tooMany)) {
    if (tooMany) {
      throw InputError("more than " + std::to_string(MAX_VALUES) + " JSON values: " + error + "; an inline army " +
                       "holds at most " + std::to_string(game::MAX_UNITS_PER_SIDE) + " units a side");
    }
    throw InputError("not JSON: " + error);
  }
  if (v.kind != JsonValue::Kind::Object) throw InputError("expected a JSON object");
  BattleJob job;
  bool haveDown = false;
  int upSources = 0;
  std::optional<game::NATION> upNation;
  for (const auto& [key, value] : v.members) {
    if (key == "army") {
      job.down = LoadArmyFile(StringMember(value, key));
      haveDown = true;
    } else if (key == "down") {
      job.down = InlineArmy(value, key);
      haveDown = true;
    } else if (key == "level") {
      job.level = NumberMember(value, key, 1, 1000000);
      const stage::StageData data = LoadStageFile(LevelPath(ctx, job.level));
      job.up = ToUnitInfos(data);
      upNation = static_cast<game::NATION>(data.nation);
      ++upSources;
    } else if (key == "stage") {
      const stage::StageData data = LoadStageFile(StringMember(value, key));
      job.up = ToUnitInfos(data);
      upNation = static_cast<game::NATION>(data.nation);
      ++upSources;
    } else if (key == "up_army" || key == "up") {
      job.up = key == "up" ? InlineArmy(value, key) : LoadArmyFile(StringMember(value, key));
      if (!upNation) upNation = game::NationOf(job.up.front().uid);
      ++upSources;
    } else if (key == "mode") {
      const std::string& m = StringMember(value, key);
      if (m == "level") {
        job.mode = GAME_MODE::LEVEL;
      } else if (m == "custom") {
        job.mode = GAME_MODE::CUSTOM;
      } else {
        throw InputError("mode: " + Quoted(m) + " is not level or custom");
      }
    } else if (key == "max_frames") {
      job.maxFrames = NumberMember(value, key, 1, 2147483647);
    } else if (key == "values") {
      if (value.kind != JsonValue::Kind::Bool) throw InputError(At(value) + "values: expected true or false");
      values = value.boolean;
    } else if (key == "id") {
      // A string or a number is echoed in the result line; other values
      // are accepted and ignored, as they always were.
      if (value.kind == JsonValue::Kind::String) id = JsonQuoted(value.text);
      if (value.kind == JsonValue::Kind::Number && value.exact) id = std::to_string(value.number);
    } else {
      throw InputError("unknown key " + Quoted(key) +
                       " (expected army or down; level, stage, up_army or up; mode; max_frames; id; values)");
    }
  }
  if (!haveDown) throw InputError("the DOWN army is missing (army or down)");
  if (upSources != 1) throw InputError("give exactly one of level, stage, up_army and up");
  job.upNation = *upNation;
  return job;
}

void ParseShard(const std::string& text, int& index, int& count) {
  const size_t slash = text.find('/');
  int32_t i = 0;
  int32_t n = 0;
  // The slash is tested first, as the substr calls depend on it. "2/8" gives 2 and 8; "0/8", "9/8"
  // and "1/0" are refused.
  if (slash == std::string::npos || !ParseInt32(text.substr(0, slash), i) || !ParseInt32(text.substr(slash + 1), n) ||
      n < 1 || i < 1 || i > n) {
    throw InputError("--shard: " + Quoted(text) + " is not I/N with 1 <= I <= N");
  }
  // Written only after all tests passed, so a refused text leaves the caller's values alone.
  index = i;
  count = n;
}

}  // namespace

int BatchCommand(const Context& ctx, const std::vector<std::string>& args) {
  std::string input;
  int threads = HardwareThreads();
  int shard = 1;
  int shards = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--threads" || a == "--shard") && i + 1 >= args.size()) throw InputError(a + " needs a value; " + USAGE);
    if (a == "--threads") {
      threads = ParseThreads(a, args[++i]);
    } else if (a == "--shard") {
      ParseShard(args[++i], shard, shards);
    } else if (input.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
      input = a;
    } else {
      throw InputError("batch: unknown argument " + Quoted(a) + "; " + USAGE);
    }
  }
  if (input.empty()) throw InputError(std::string("batch: the input file is missing; ") + USAGE);
  LoadBalanceTable(ctx);
  const std::string text = AllInput(input);
  const std::string name = input == "-" ? "standard input" : input;

  // Battle lines are counted without blank and comment lines, so that shard
  // I of N takes battles I, I + N, I + 2N, ... whatever the layout.
  // Only the first MAX_PROBLEMS lines that cannot run are kept and shown;
  // the rest are counted, so that megabytes of junk lines cost neither
  // memory nor megabytes of messages.
  std::vector<BatchLine> lines;
  size_t badLines = 0;
  int lineNo = 0;
  int battle = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (battle++ % shards != shard - 1) continue;
    BatchLine b;
    b.lineNo = lineNo;
    try {
      b.job = ParseLine(ctx, line, b.id, b.values);
    } catch (const InputError& e) {
      if (++badLines > ProblemList::MAX_PROBLEMS) continue;
      b.error = e.what();
    }
    lines.push_back(std::move(b));
  }

  ParallelFor(lines.size(), threads, [&](size_t i) {
    if (lines[i].error.empty()) lines[i].outcome = RunJob(lines[i].job);
  });

  std::string tableHash;
  for (const BatchLine& b : lines) {
    if (b.values && tableHash.empty()) tableHash = TableHash(ReadBytes(BalancePath(ctx)));
  }
  int status = 0;
  for (const BatchLine& b : lines) {
    std::string head = "{\"line\": " + std::to_string(b.lineNo) + ", ";
    if (!b.id.empty()) head += "\"id\": " + b.id + ", ";
    if (!b.error.empty()) {
      std::printf("%s\"error\": %s}\n", head.c_str(), JsonQuoted(b.error).c_str());
      std::fprintf(stderr, "battlesim-cli: %s\n", AtLine(name, b.lineNo, b.error).c_str());
      status = 2;
    } else if (!b.outcome.ok) {
      std::printf("%s\"error\": \"the match driver refused to start the battle\"}\n", head.c_str());
      status = 2;
    } else if (b.values) {
      const std::string& json = b.outcome.json;
      std::printf("%s%s, \"up_value\": %" PRId64 ", \"down_value\": %" PRId64 ", \"table\": \"%s\"}\n", head.c_str(),
                  json.substr(1, json.size() - 2).c_str(), b.outcome.upValue, b.outcome.downValue, tableHash.c_str());
    } else {
      std::printf("%s%s\n", head.c_str(), b.outcome.json.c_str() + 1);
    }
  }
  if (badLines > ProblemList::MAX_PROBLEMS) {
    const size_t more = badLines - ProblemList::MAX_PROBLEMS;
    const std::string text = "... and " + std::to_string(more) + " more line" + (more == 1 ? "" : "s") +
                             " with problems, not shown";
    std::printf("{\"more_errors\": %zu, \"error\": %s}\n", more, JsonQuoted(text).c_str());
    std::fprintf(stderr, "battlesim-cli: %s: %s\n", fileio::ShownPath(name).c_str(), text.c_str());
    status = 2;
  }
  return status;
}

}  // namespace cli
