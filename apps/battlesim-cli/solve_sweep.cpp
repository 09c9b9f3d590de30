#include "solve_sweep.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli_io.h"
#include "fileio/safe_file.h"
#include "json_value.h"
#include "matrix.h"
#include "shard_results.h"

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
  const std::string stateHash = Hash(SolveStateText(search, state));
  std::string text;
  for (size_t i = 0; i < batch.size(); ++i) {
    text += "{\"id\": \"" + ShardJobId(ID_HEAD, search.tableHash, stateHash, i, batch.size()) +
            "\", \"down\": " + ArmyJson(batch[i].units) + ", " + search.enemySource +
            ", \"mode\": \"level\", \"max_frames\": " + std::to_string(search.problem.maxFrames) +
            ", \"values\": true}\n";
  }
  return text;
}

void MergeSolveShards(const SolveSearch& search, SolveState& state, const std::vector<std::string>& shards) {
  std::vector<SolveCandidate> batch = SolveGeneration(search.problem, search.options, state);
  const std::string stateHash = Hash(SolveStateText(search, state));
  ShardJobs jobs;
  jobs.head = ID_HEAD;
  jobs.table = search.tableHash;
  jobs.key = stateHash;
  jobs.total = batch.size();
  jobs.noId = "not the result of a job of solve --emit-jobs (no solve id)";
  jobs.otherTable = [&](const std::string& table) {
    return "emitted on another balance table (" + table + ", this one " + search.tableHash + ")";
  };
  jobs.otherKey = [&](const std::string& key) {
    return "from another generation or search (" + key + ", the state here gives " + stateHash +
           "; a shard of an earlier round, or other options?)";
  };
  BattleOutcome o;
  ReadShardResults(
      shards, jobs,
      [&](const JsonValue& v, size_t index) -> std::string {
        const JsonValue* winner = v.Find("winner");
        const JsonValue* frame = v.Find("frame");
        const JsonValue* upValue = v.Find("up_value");
        const JsonValue* downValue = v.Find("down_value");
        const JsonValue* survivors = v.Find("survivors");
        const std::string w = winner != nullptr && winner->kind == JsonValue::Kind::String ? winner->text : "";
        o = BattleOutcome{};
        const bool numbers = frame != nullptr && frame->kind == JsonValue::Kind::Number && frame->exact &&
                             upValue != nullptr && upValue->kind == JsonValue::Kind::Number && upValue->exact &&
                             downValue != nullptr && downValue->kind == JsonValue::Kind::Number && downValue->exact;
        if ((w != "UP" && w != "DOWN" && w != "NONE" && w != "UNFINISHED") || !numbers || survivors == nullptr ||
            !SurvivorText(survivors->Find("UP"), o.upSurvivors) ||
            !SurvivorText(survivors->Find("DOWN"), o.downSurvivors) || frame->number < 0 ||
            frame->number > INT32_MAX) {
          return "battle " + std::to_string(index) +
                 " lacks its winner, frame, values or survivors: not a result line of batch";
        }
        const JsonValue* ranOn = v.Find("table");
        if (ranOn == nullptr || ranOn->kind != JsonValue::Kind::String || ranOn->text != search.tableHash) {
          return "battle " + std::to_string(index) + " was fought on another balance table (" +
                 (ranOn != nullptr && ranOn->kind == JsonValue::Kind::String ? ranOn->text : "none named") +
                 ", this one " + search.tableHash + ")";
        }
        o.ok = true;
        o.finished = w != "UNFINISHED";
        o.winSide = w == "UP" ? game::SIDE::UP : w == "DOWN" ? game::SIDE::DOWN : game::SIDE::NONE;
        o.frame = static_cast<int32_t>(frame->number);
        o.upValue = upValue->number;
        o.downValue = downValue->number;
        return "";
      },
      [&](const JsonValue&, size_t index) { batch[index].outcome = std::move(o); });
  SolveAdvance(search.problem, search.options, state, std::move(batch));
}

}  // namespace cli
