// battlesim-cli solve: the cheapest win of a level the search can find.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "battle_run.h"
#include "cli_io.h"
#include "commands.h"
#include "fileio/safe_file.h"
#include "json_value.h"
#include "matrix.h"
#include "solve_sweep.h"
#include "game/unit_limits.h"
#include "solver.h"

namespace cli {

namespace {

constexpr const char* USAGE =
    "usage: battlesim-cli solve (--level N | --stage FILE) [--threads T] [--budget SECONDS] [--seed S] "
    "[--epic] [--min-units N] [--max-units N] [--max-battles N] [--max-frames N] [--out FILE] "
    "[--state FILE (--emit-jobs FILE|- | --merge SHARD...)]";

// The exit status of a merge after which the search goes on.
constexpr int MORE_GENERATIONS = 3;

// The value is parsed as an int32_t and only then widened, so callers that cast the result back to
// int32_t lose nothing. A number too large for 32 bits cannot be given, even for options stored in
// 64 bits.
int64_t WholeAtLeast(const std::string& option, const std::string& text, int64_t low) {
  int32_t value = 0;
  if (!ParseInt32(text, value) || value < low) {
    throw InputError(option + ": " + Quoted(text) + " is not a whole number of at least " + std::to_string(low));
  }
  return value;
}

// Writes the units in list order, one "KIND X Y" line each. The order is part of the solution,
// since it is the creation order in battle.
std::string ArmyText(const SolveCandidate& c) {
  std::string out;
  for (const UnitInfo& u : c.units) {
    out += game::ToString(u.uid) + " " + std::to_string(u.pos._x) + " " + std::to_string(u.pos._y) + "\n";
  }
  return out;
}

}  // namespace

int SolveCommand(const Context& ctx, const std::vector<std::string>& args) {
  std::optional<int32_t> level;
  std::string stagePath;
  std::string out;
  SolveOptions options;
  options.threads = HardwareThreads();
  bool epic = false;
  int32_t minUnits = 1;
  int32_t maxUnits = game::MAX_UNITS_PER_SIDE;
  int32_t maxFrames = 25 * 60 * 10;
  std::string statePath;
  std::string emit;
  std::vector<std::string> shards;
  bool merge = false;
  bool budgetGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--merge") {
      // Every argument up to the next option is a shard output.
      merge = true;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) shards.push_back(args[++i]);
      if (shards.empty()) throw InputError("--merge needs one or more batch outputs; " + std::string(USAGE));
      continue;
    }
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size() || args[i + 1].empty()) throw InputError(a + " needs a value; " + USAGE);
      return args[++i];
    };
    if (a == "--level") {
      level = static_cast<int32_t>(WholeAtLeast(a, value(), 1));
    } else if (a == "--stage") {
      stagePath = value();
    } else if (a == "--threads") {
      options.threads = ParseThreads(a, value());
    } else if (a == "--budget") {
      options.budgetSeconds = static_cast<double>(WholeAtLeast(a, value(), 1));
      budgetGiven = true;
    } else if (a == "--seed") {
      options.seed = static_cast<uint64_t>(WholeAtLeast(a, value(), 0));
    } else if (a == "--max-battles") {
      options.maxBattles = WholeAtLeast(a, value(), 1);
    } else if (a == "--max-frames") {
      maxFrames = static_cast<int32_t>(WholeAtLeast(a, value(), 1));
    } else if (a == "--min-units") {
      minUnits = static_cast<int32_t>(std::min<int64_t>(WholeAtLeast(a, value(), 1), 2000));
    } else if (a == "--max-units") {
      maxUnits = static_cast<int32_t>(std::min<int64_t>(WholeAtLeast(a, value(), 1), game::MAX_UNITS_PER_SIDE));
    } else if (a == "--epic") {
      epic = true;
    } else if (a == "--out") {
      out = value();
    } else if (a == "--state") {
      statePath = value();
    } else if (a == "--emit-jobs") {
      emit = value();
    } else {
      throw InputError("solve: unknown argument " + Quoted(a) + "; " + USAGE);
    }
  }
  if (maxUnits < minUnits) {
    throw InputError("solve: --max-units " + std::to_string(maxUnits) + " is below --min-units " + std::to_string(minUnits));
  }
  if (level.has_value() == !stagePath.empty()) throw InputError(std::string("solve: give one of --level and --stage; ") + USAGE);
  const bool sweep = merge || !emit.empty();
  if (merge && !emit.empty()) throw InputError("--emit-jobs and --merge: give one of them");
  if (sweep && statePath.empty()) throw InputError(std::string("--emit-jobs and --merge need --state FILE; ") + USAGE);
  if (!sweep && !statePath.empty()) throw InputError(std::string("--state: give --emit-jobs or --merge with it; ") + USAGE);
  if (sweep && budgetGiven) {
    throw InputError("--budget: a search run a generation at a time has no time budget (use --max-battles)");
  }
  if (!emit.empty() && !out.empty()) throw InputError("--out: --emit-jobs writes no result (give --out to --merge)");
  std::vector<fileio::NamedPath> inputs = {{"--level", level ? StagePath(ctx, *level) : std::string()},
                                           {"--stage", stagePath},
                                           {"--assets", BalancePath(ctx)}};
  for (const std::string& shard : shards) inputs.push_back({"--merge", shard});
  if (!emit.empty()) {
    // The state is read here, and may not exist yet: as an output it is
    // compared by name.
    RefuseOutputClash(inputs, {{"--state", statePath}, {"--emit-jobs", emit}});
  } else {
    RefuseOutputClash(inputs, {{"--out", out}, {"--state", merge ? statePath : std::string()}});
  }
  LoadBalanceTable(ctx);
  const std::string path = level ? LevelPath(ctx, *level) : stagePath;
  const stage::StageData data = LoadStageFile(path);

  SolveProblem problem;
  problem.enemy = ToUnitInfos(data);
  problem.enemyNation = static_cast<game::NATION>(data.nation);
  problem.level = level.value_or(data.no > 0 ? data.no : 1);
  problem.salary = data.salary;
  problem.epic = epic;
  problem.maxFrames = maxFrames;
  problem.minUnits = minUnits;
  problem.maxUnits = maxUnits;
  if (PlayerKinds(game::NATION::USA, epic).empty() || PlayerKinds(game::NATION::GER, epic).empty()) {
    throw InputError(BalancePath(ctx) + ": a nation has no kind the player can deploy");
  }

  SolveResult r;
  std::string endedState;
  if (sweep) {
    SolveSearch search;
    search.problem = problem;
    search.options = options;
    search.tableHash = TableHash(ReadBytes(BalancePath(ctx)));
    // A stage file is named by its full path, the same on every host.
    search.enemySource = level ? "\"level\": " + std::to_string(*level)
                               : "\"stage\": " + JsonQuoted(std::filesystem::absolute(stagePath).lexically_normal().string());
    SolveState state = ReadSolveState(search, statePath);
    if (state.ended) {
      throw InputError(fileio::ShownPath(statePath) + ": the search ended after generation " +
                       std::to_string(state.generation) + "; start another with a new --state file");
    }
    if (!emit.empty()) {
      WriteText(emit, SolveJobLines(search, state));
      if (emit != "-") {
        std::printf("written: %s (%zu jobs of generation %d for batch)\n", emit.c_str(),
                    SolveGenerationSize(options), state.generation + 1);
      }
      return 0;
    }
    MergeSolveShards(search, state, shards);
    if (!state.ended) {
      WriteText(statePath, SolveStateText(search, state));
      const SolveCandidate* best = state.elite.empty() ? nullptr : &state.elite.front();
      std::fprintf(stderr, "solve: level %" PRId32 ": generation %d merged, %" PRId64 " battles, best %s%s; "
                   "emit the next generation\n",
                   problem.level, state.generation, state.battles,
                   best == nullptr ? "none" : best->Won() ? "win at " : "loss at ",
                   best == nullptr ? "" : std::to_string(best->cost).c_str());
      return MORE_GENERATIONS;
    }
    r = SolveResultOf(state);
    // Written after the result: a result that could not be written leaves
    // the state before this generation, so the same merge can be run again.
    endedState = SolveStateText(search, state);
  } else {
    const bool tty = isatty(STDERR_FILENO) == 1;
    options.onGeneration = [&](int generation, int64_t battles, const SolveCandidate& best) {
    if (!tty) return;
    std::fprintf(stderr, "\rsolve: generation %d, %" PRId64 " battles, best %s at %" PRId64 "      ", generation + 1,
                 battles, best.Won() ? "win" : "loss", best.cost);
  };
    r = Solve(problem, options);
    if (tty) std::fputc('\n', stderr);
  }

  const SolveCandidate& best = r.best;
  const int64_t share = problem.salary > 0 ? best.cost * 100 / problem.salary : 0;
  char head[512];
  std::snprintf(head, sizeof head,
                "# Level %" PRId32 ": %s found by battlesim-cli solve --seed %" PRIu64 " --threads %d%s\n"
                "# cost %" PRId64 " of salary %" PRId64 " (%" PRId64 " %%), %zu units, battle %" PRId32
                " frames (%.1f s); %s\n",
                problem.level, r.won ? "the cheapest win" : "no win, the best loss", options.seed, options.threads,
                epic ? " --epic" : "", best.cost, problem.salary, share, best.units.size(), best.outcome.frame,
                best.outcome.frame / 25.0,
                r.won ? ("survivors " + best.outcome.downSurvivors).c_str()
                      : ("enemy left " + best.outcome.upSurvivors).c_str());
  const std::string text = std::string(head) + ArmyText(best);
  if (out.empty()) {
    std::fputs(text.c_str(), stdout);
  } else {
    WriteText(out, text);
  }
  if (!endedState.empty()) WriteText(statePath, endedState);
  std::fprintf(stderr, "solve: level %" PRId32 ": %s, cost %" PRId64 " of %" PRId64 ", %d generations, %" PRId64
               " battles%s\n",
               problem.level, r.won ? "won" : "no win found", best.cost, problem.salary, r.generations, r.battles,
               r.budgetSpent ? " (budget spent)" : "");
  return r.won ? 0 : 1;
}

}  // namespace cli
