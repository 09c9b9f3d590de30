#include "solve_sweep.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli_io.h"
#include "fileio/safe_file.h"
#include "json_value.h"
#include "matrix.h"

namespace cli {

namespace {

constexpr const char* STATE_HEAD = "battlesim-cli solve state 1";
constexpr const char* ID_HEAD = "solve:";

std::string Hash(const std::string& text) {
  return TableHash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string UnitText(const UnitInfo& u) {
  return game::ToString(u.uid) + " " + std::to_string(u.pos._x) + " " + std::to_string(u.pos._y);
}

// Everything that decides the search's generations, as one line: a state
// is read only by the search that wrote it.
std::string SearchLine(const SolveSearch& s) {
  const SolveProblem& p = s.problem;
  std::string line = "table " + s.tableHash + " level " + std::to_string(p.level) + " salary " +
                     std::to_string(p.salary) + " epic " + std::to_string(p.epic ? 1 : 0) + " min-units " +
                     std::to_string(p.minUnits) + " max-frames " + std::to_string(p.maxFrames) + " seed " +
                     std::to_string(s.options.seed) + " threads " + std::to_string(s.options.threads) +
                     " max-battles " + std::to_string(s.options.maxBattles) + " enemy " +
                     std::to_string(static_cast<int>(p.enemyNation)) + " " + s.enemySource;
  for (const UnitInfo& u : p.enemy) line += ", " + UnitText(u);
  // Named only when set, so that a state written before the ceiling
  // existed still reads.
  if (p.maxUnits != game::MAX_UNITS_PER_SIDE) line += " max-units " + std::to_string(p.maxUnits);
  return "search " + Hash(line);
}

std::string ArmyJson(const std::vector<UnitInfo>& army) {
  std::string s = "[";
  for (size_t i = 0; i < army.size(); ++i) {
    if (i > 0) s += ", ";
    s += "[\"" + game::ToString(army[i].uid) + "\", " + std::to_string(army[i].pos._x) + ", " +
         std::to_string(army[i].pos._y) + "]";
  }
  return s + "]";
}

// "solve:TABLE:STATE:I/N" into its parts; false for anything else.
bool SplitId(const std::string& id, std::string& table, std::string& state, size_t& index, size_t& total) {
  if (id.rfind(ID_HEAD, 0) != 0) return false;
  const std::string rest = id.substr(std::char_traits<char>::length(ID_HEAD));
  const size_t c1 = rest.find(':');
  const size_t c2 = c1 == std::string::npos ? c1 : rest.find(':', c1 + 1);
  const size_t slash = c2 == std::string::npos ? c2 : rest.find('/', c2 + 1);
  if (slash == std::string::npos) return false;
  table = rest.substr(0, c1);
  state = rest.substr(c1 + 1, c2 - c1 - 1);
  int32_t i = 0;
  int32_t n = 0;
  if (!ParseInt32(rest.substr(c2 + 1, slash - c2 - 1), i) || !ParseInt32(rest.substr(slash + 1), n) || i < 0 ||
      n < 1 || i >= n) {
    return false;
  }
  index = static_cast<size_t>(i);
  total = static_cast<size_t>(n);
  return true;
}

// batch's survivors object of one side, {"U_Rifle": 3, "U_AT": 1}, as the
// solver writes survivors: "U_Rifle 3, U_AT 1" (both in kind order).
bool SurvivorText(const JsonValue* side, std::string& text) {
  if (side == nullptr || side->kind != JsonValue::Kind::Object) return false;
  text.clear();
  for (const JsonMember& m : side->members) {
    if (m.second.kind != JsonValue::Kind::Number || !m.second.exact) return false;
    text += (text.empty() ? "" : ", ") + m.first + " " + std::to_string(m.second.number);
  }
  return true;
}

// A little reader of the state file's lines, each "WORD VALUE...".
class StateReader {
 public:
  StateReader(const std::string& path, const std::string& text) : _path(path), _in(text) {}

  // The rest of the next line after word and one blank.
  std::string Take(const std::string& word) {
    std::string line;
    if (!std::getline(_in, line)) Fail("cut short: no '" + word + "' line");
    ++_line;
    if (line.rfind(word, 0) != 0 || (line.size() > word.size() && line[word.size()] != ' ')) {
      Fail("expected a line '" + word + " ...'");
    }
    return line.size() > word.size() ? line.substr(word.size() + 1) : "";
  }
  int64_t Number(const std::string& word, int64_t low, int64_t high) {
    const std::string text = Take(word);
    int64_t v = 0;
    char* end = nullptr;
    errno = 0;
    v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) Fail(word + ": " + Quoted(text) + " is out of range");
    return v;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw InputError(AtLine(_path, _line, what + " (not a state file of solve --merge, or damaged)"));
  }
  int line() const { return _line; }

 private:
  std::string _path;
  std::istringstream _in;
  int _line = 0;
};

}  // namespace

std::string SolveStateText(const SolveSearch& search, const SolveState& state) {
  std::string text = std::string(STATE_HEAD) + "\n" + SearchLine(search) + "\n";
  text += "generation " + std::to_string(state.generation) + "\n";
  text += "battles " + std::to_string(state.battles) + "\n";
  text += "best-win-cost " + std::to_string(state.bestWinCost) + "\n";
  text += "stalled " + std::to_string(state.stalled) + "\n";
  text += "ended " + std::to_string(state.ended ? 1 : 0) + "\n";
  text += "budget-spent " + std::to_string(state.budgetSpent ? 1 : 0) + "\n";
  text += "elite " + std::to_string(state.elite.size()) + "\n";
  for (const SolveCandidate& c : state.elite) {
    const BattleOutcome& o = c.outcome;
    text += "candidate " + std::to_string(c.cost) + " " + std::to_string(o.finished ? 1 : 0) + " " +
            std::to_string(static_cast<int>(o.winSide)) + " " + std::to_string(o.frame) + " " +
            std::to_string(o.upValue) + " " + std::to_string(o.downValue) + " " + std::to_string(c.units.size()) +
            "\n";
    for (const UnitInfo& u : c.units) text += "unit " + UnitText(u) + "\n";
    text += "up-left " + o.upSurvivors + "\n";
    text += "down-left " + o.downSurvivors + "\n";
  }
  return text + "check " + Hash(text) + "\n";
}

SolveState ReadSolveState(const SolveSearch& search, const std::string& path) {
  SolveState state;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return state;
  const std::string text = ReadText(path);
  const size_t checkAt = text.rfind("check ");
  if (checkAt == std::string::npos || (checkAt > 0 && text[checkAt - 1] != '\n') ||
      text.substr(checkAt) != "check " + Hash(text.substr(0, checkAt)) + "\n") {
    throw InputError(fileio::ShownPath(path) +
                     ": not a whole state file of solve --merge (its check line is missing or does not match: cut "
                     "short or edited)");
  }
  StateReader r(path, text.substr(0, checkAt));
  if (r.Take("battlesim-cli") != "solve state 1") r.Fail("not a state file of this version");
  if ("search " + r.Take("search") != SearchLine(search)) {
    throw InputError(fileio::ShownPath(path) +
                     ": the state of another search (another level, balance table or --seed, --threads, --epic, "
                     "--min-units, --max-units, --max-battles or --max-frames than these)");
  }
  state.generation = static_cast<int>(r.Number("generation", 0, INT32_MAX));
  state.battles = r.Number("battles", 0, INT64_MAX);
  state.bestWinCost = r.Number("best-win-cost", -1, INT64_MAX);
  state.stalled = static_cast<int>(r.Number("stalled", 0, INT32_MAX));
  state.ended = r.Number("ended", 0, 1) == 1;
  state.budgetSpent = r.Number("budget-spent", 0, 1) == 1;
  const int64_t n = r.Number("elite", 0, 1000);
  for (int64_t e = 0; e < n; ++e) {
    std::istringstream fields(r.Take("candidate"));
    SolveCandidate c;
    int finished = 0;
    int side = 0;
    size_t units = 0;
    fields >> c.cost >> finished >> side >> c.outcome.frame >> c.outcome.upValue >> c.outcome.downValue >> units;
    if (!fields || !fields.eof() || units == 0 || units > 2000) r.Fail("a candidate line that does not read");
    c.outcome.ok = true;
    c.outcome.finished = finished != 0;
    c.outcome.winSide = static_cast<game::SIDE>(side);
    std::string army;
    for (size_t u = 0; u < units; ++u) army += r.Take("unit") + "\n";
    ProblemList problems;
    const std::vector<ArmyUnit> parsed = ParseArmy(path, army, true, problems);
    if (!problems.empty() || parsed.size() != units) r.Fail("a candidate's units do not read");
    c.units = ToUnitInfos(parsed);
    c.outcome.upSurvivors = r.Take("up-left");
    c.outcome.downSurvivors = r.Take("down-left");
    state.elite.push_back(std::move(c));
  }
  return state;
}

std::string SolveJobLines(const SolveSearch& search, const SolveState& state) {
  const std::vector<SolveCandidate> batch = SolveGeneration(search.problem, search.options, state);
  const std::string head =
      std::string(ID_HEAD) + search.tableHash + ":" + Hash(SolveStateText(search, state)) + ":";
  std::string text;
  for (size_t i = 0; i < batch.size(); ++i) {
    text += "{\"id\": \"" + head + std::to_string(i) + "/" + std::to_string(batch.size()) +
            "\", \"down\": " + ArmyJson(batch[i].units) + ", " + search.enemySource +
            ", \"mode\": \"level\", \"max_frames\": " + std::to_string(search.problem.maxFrames) +
            ", \"values\": true}\n";
  }
  return text;
}

void MergeSolveShards(const SolveSearch& search, SolveState& state, const std::vector<std::string>& shards) {
  std::vector<SolveCandidate> batch = SolveGeneration(search.problem, search.options, state);
  const std::string stateHash = Hash(SolveStateText(search, state));
  const size_t total = batch.size();
  // Where each battle's result was found, "FILE:LINE", empty while none was.
  std::vector<std::string> seenAt(total);
  ProblemList problems;
  for (const std::string& shard : shards) {
    std::string text;
    try {
      text = ReadText(shard);
    } catch (const InputError& e) {
      problems.Add(e.what());
      continue;
    }
    // One line a file: its first problem and how many lines more have one.
    ProblemList here;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      ++lineNo;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      JsonValue v;
      std::string error;
      if (!ParseJson(line, v, error, MAX_JSON_VALUES, nullptr, true) || v.kind != JsonValue::Kind::Object) {
        here.Add(AtLine(shard, lineNo, "not a whole result line of batch (the output was cut short?)"));
        continue;
      }
      const JsonValue* id = v.Find("id");
      std::string table;
      std::string stateId;
      size_t index = 0;
      size_t n = 0;
      if (id == nullptr || id->kind != JsonValue::Kind::String || !SplitId(id->text, table, stateId, index, n)) {
        here.Add(AtLine(shard, lineNo, "not the result of a job of solve --emit-jobs (no solve id)"));
        continue;
      }
      if (table != search.tableHash) {
        here.Add(AtLine(shard, lineNo, "emitted on another balance table (" + table + ", this one " +
                                           search.tableHash + ")"));
        continue;
      }
      if (stateId != stateHash || n != total) {
        here.Add(AtLine(shard, lineNo, "from another generation or search (" + stateId + ", the state here gives " +
                                           stateHash + "; a shard of an earlier round, or other options?)"));
        continue;
      }
      if (const JsonValue* e = v.Find("error")) {
        here.Add(AtLine(shard, lineNo, "battle " + std::to_string(index) + " failed in batch: " +
                                           (e->kind == JsonValue::Kind::String ? e->text : std::string("?"))));
        continue;
      }
      const JsonValue* winner = v.Find("winner");
      const JsonValue* frame = v.Find("frame");
      const JsonValue* upValue = v.Find("up_value");
      const JsonValue* downValue = v.Find("down_value");
      const JsonValue* survivors = v.Find("survivors");
      const std::string w = winner != nullptr && winner->kind == JsonValue::Kind::String ? winner->text : "";
      BattleOutcome o;
      const bool numbers = frame != nullptr && frame->kind == JsonValue::Kind::Number && frame->exact &&
                           upValue != nullptr && upValue->kind == JsonValue::Kind::Number && upValue->exact &&
                           downValue != nullptr && downValue->kind == JsonValue::Kind::Number && downValue->exact;
      if ((w != "UP" && w != "DOWN" && w != "NONE" && w != "UNFINISHED") || !numbers || survivors == nullptr ||
          !SurvivorText(survivors->Find("UP"), o.upSurvivors) ||
          !SurvivorText(survivors->Find("DOWN"), o.downSurvivors) || frame->number < 0 || frame->number > INT32_MAX) {
        here.Add(AtLine(shard, lineNo, "battle " + std::to_string(index) +
                                           " lacks its winner, frame, values or survivors: not a result line of batch"));
        continue;
      }
      const JsonValue* ranOn = v.Find("table");
      if (ranOn == nullptr || ranOn->kind != JsonValue::Kind::String || ranOn->text != search.tableHash) {
        here.Add(AtLine(shard, lineNo,
                        "battle " + std::to_string(index) + " was fought on another balance table (" +
                            (ranOn != nullptr && ranOn->kind == JsonValue::Kind::String ? ranOn->text : "none named") +
                            ", this one " + search.tableHash + ")"));
        continue;
      }
      if (!seenAt[index].empty()) {
        here.Add(AtLine(shard, lineNo, "battle " + std::to_string(index) + " again, first in " + seenAt[index] +
                                           " (a shard given twice?)"));
        continue;
      }
      seenAt[index] = fileio::ShownPath(shard) + ":" + std::to_string(lineNo);
      o.ok = true;
      o.finished = w != "UNFINISHED";
      o.winSide = w == "UP" ? game::SIDE::UP : w == "DOWN" ? game::SIDE::DOWN : game::SIDE::NONE;
      o.frame = static_cast<int32_t>(frame->number);
      o.upValue = upValue->number;
      o.downValue = downValue->number;
      batch[index].outcome = std::move(o);
    }
    if (!here.empty()) {
      const size_t more = here.size() - 1;
      problems.Add(here.front() + (more == 0 ? "" : " (and " + std::to_string(more) + " more line" +
                                                        (more == 1 ? "" : "s") + " of this file)"));
    }
  }
  size_t missing = 0;
  size_t firstMissing = 0;
  for (size_t i = 0; i < total; ++i) {
    if (seenAt[i].empty() && missing++ == 0) firstMissing = i;
  }
  if (missing > 0) {
    problems.Add(std::to_string(missing) + " of the " + std::to_string(total) +
                 " battles are in no shard output, the first battle " + std::to_string(firstMissing) +
                 " (job line " + std::to_string(firstMissing + 1) + "): a shard output is missing or cut short");
  }
  if (!problems.empty()) {
    problems.Print(stderr, "battlesim-cli: ");
    throw InputError("--merge: " + std::to_string(problems.size()) + " problem" + (problems.size() == 1 ? "" : "s") +
                     " with the shard outputs; nothing written");
  }
  SolveAdvance(search.problem, search.options, state, std::move(batch));
}

}  // namespace cli
