// battlesim-cli solve: the cheapest win of a level the search can find.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "battle_run.h"
#include "cli_io.h"
#include "commands.h"
#include "solver.h"

namespace cli {

namespace {

constexpr const char* USAGE =
    "usage: battlesim-cli solve (--level N | --stage FILE) [--threads T] [--budget SECONDS] [--seed S] "
    "[--epic] [--min-units N] [--max-battles N] [--max-frames N] [--out FILE]";

int64_t WholeAtLeast(const std::string& option, const std::string& text, int64_t low) {
  int32_t value = 0;
  if (!ParseInt32(text, value) || value < low) {
    throw InputError(option + ": " + Quoted(text) + " is not a whole number of at least " + std::to_string(low));
  }
  return value;
}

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
  int32_t maxFrames = 25 * 60 * 10;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
    } else if (a == "--seed") {
      options.seed = static_cast<uint64_t>(WholeAtLeast(a, value(), 0));
    } else if (a == "--max-battles") {
      options.maxBattles = WholeAtLeast(a, value(), 1);
    } else if (a == "--max-frames") {
      maxFrames = static_cast<int32_t>(WholeAtLeast(a, value(), 1));
    } else if (a == "--min-units") {
      minUnits = static_cast<int32_t>(std::min<int64_t>(WholeAtLeast(a, value(), 1), 2000));
    } else if (a == "--epic") {
      epic = true;
    } else if (a == "--out") {
      out = value();
    } else {
      throw InputError("solve: unknown argument " + Quoted(a) + "; " + USAGE);
    }
  }
  if (level.has_value() == !stagePath.empty()) throw InputError(std::string("solve: give one of --level and --stage; ") + USAGE);
  RefuseOutputClash({{"--level", level ? StagePath(ctx, *level) : std::string()},
                     {"--stage", stagePath},
                     {"--assets", BalancePath(ctx)}},
                    {{"--out", out}});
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
  if (PlayerKinds(game::NATION::USA, epic).empty() || PlayerKinds(game::NATION::GER, epic).empty()) {
    throw InputError(BalancePath(ctx) + ": a nation has no kind the player can deploy");
  }

  const bool tty = isatty(STDERR_FILENO) == 1;
  options.onGeneration = [&](int generation, int64_t battles, const SolveCandidate& best) {
    if (!tty) return;
    std::fprintf(stderr, "\rsolve: generation %d, %" PRId64 " battles, best %s at %" PRId64 "      ", generation + 1,
                 battles, best.Won() ? "win" : "loss", best.cost);
  };
  const SolveResult r = Solve(problem, options);
  if (tty) std::fputc('\n', stderr);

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
  std::fprintf(stderr, "solve: level %" PRId32 ": %s, cost %" PRId64 " of %" PRId64 ", %d generations, %" PRId64
               " battles%s\n",
               problem.level, r.won ? "won" : "no win found", best.cost, problem.salary, r.generations, r.battles,
               r.budgetSpent ? " (budget spent)" : "");
  return r.won ? 0 : 1;
}

}  // namespace cli
