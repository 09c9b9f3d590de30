// battlesim-cli tune: proposes prices that bring each kind's mean win rate
// at equal money toward one half, by measurement.
//
// Each round fights the equal-money matrix at every money level with the
// prices of the round, then moves each price by the odds of the kind's mean
// win rate (a kind that wins three battles in four costs more, one that wins
// one in four less), at most by MAX_STEP a round. Counts are whole units, so
// prices do not converge smoothly; the proposal is the measured round whose
// means lie closest to one half, not necessarily the last.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "balance_text.h"
#include "battle_run.h"
#include "cli_io.h"
#include "commands.h"
#include "game/stat.h"
#include "matrix.h"

namespace cli {

namespace {

constexpr const char* USAGE =
    "usage: battlesim-cli tune [--money M1,M2,...] [--kinds K1,K2,...] [--threads T] [--seed S] [--rounds R] "
    "[--max-frames N] [--out FILE.tsv]";
constexpr double MAX_STEP = 0.35;  // the largest change of a price in one round, as a fraction

struct Measured {
  std::vector<int64_t> prices;
  std::vector<std::vector<double>> means;  // [money level][kind]
  std::vector<double> overall;             // [kind], the mean over the money levels
  double spread = 0;                       // root mean square distance of overall from one half
};

int64_t WholeIn(const std::string& option, const std::string& text, int64_t low, int64_t high) {
  int32_t n = 0;
  if (!ParseInt32(text, n) || n < low || n > high) {
    throw InputError(option + ": " + Quoted(text) + " is not a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high));
  }
  return n;
}

std::vector<int64_t> ParseMoney(const std::string& text) {
  std::vector<int64_t> levels;
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t end = std::min(text.find(',', pos), text.size());
    int32_t n = 0;
    const std::string item = text.substr(pos, end - pos);
    if (!ParseInt32(item, n) || n < 1) throw InputError("--money: " + Quoted(item) + " is not a whole number of at least 1");
    levels.push_back(n);
    pos = end + 1;
  }
  return levels;
}

// Prices a designer reads and types: whole coins below 100, steps of 5 above.
int64_t RoundPrice(double price) {
  if (price < 100) return std::max<int64_t>(1, std::llround(price));
  return std::llround(price / 5) * 5;
}

Measured Measure(const std::vector<game::UID>& kinds, const std::vector<int64_t>& prices,
                 const std::vector<int64_t>& money, int threads, int32_t maxFrames, uint64_t seed) {
  Measured m;
  m.prices = prices;
  m.overall.assign(kinds.size(), 0.0);
  for (int64_t level : money) {
    MatrixPlan plan;
    plan.kinds = kinds;
    plan.prices = prices;
    plan.money = level;
    plan.threads = threads;
    plan.maxFrames = maxFrames;
    plan.seed = seed;
    m.means.push_back(RowMeans(MatrixRates(plan), kinds.size()));
    for (size_t i = 0; i < kinds.size(); ++i) m.overall[i] += m.means.back()[i] / static_cast<double>(money.size());
  }
  double sum = 0;
  for (double r : m.overall) sum += (r - 0.5) * (r - 0.5);
  m.spread = std::sqrt(sum / static_cast<double>(std::max<size_t>(kinds.size(), 1)));
  return m;
}

std::vector<int64_t> Step(const Measured& m) {
  std::vector<int64_t> next;
  for (size_t i = 0; i < m.prices.size(); ++i) {
    const double r = std::clamp(m.overall[i], 0.02, 0.98);
    const double factor = std::clamp(std::sqrt(r / (1.0 - r)), 1.0 - MAX_STEP, 1.0 + MAX_STEP);
    next.push_back(RoundPrice(static_cast<double>(m.prices[i]) * factor));
  }
  return next;
}

}  // namespace

int TuneCommand(const Context& ctx, const std::vector<std::string>& args) {
  std::vector<int64_t> money = {1200, 3000};
  std::string only;
  bool kindsGiven = false;
  int threads = HardwareThreads();
  uint64_t seed = 1;
  int rounds = 4;
  int32_t maxFrames = 25 * 60 * 4;
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every option takes a value; an unknown word is named as such, even last.
    static const char* const kOptions[] = {"--money", "--kinds", "--threads", "--seed", "--rounds", "--max-frames",
                                           "--out"};
    if (std::find(std::begin(kOptions), std::end(kOptions), a) == std::end(kOptions)) {
      throw InputError("tune: unknown argument " + Quoted(a) + "; " + USAGE);
    }
    if (i + 1 >= args.size()) throw InputError(a + " needs a value; " + USAGE);
    const std::string& v = args[++i];
    if (a == "--money") {
      money = ParseMoney(v);
    } else if (a == "--kinds") {
      only = v;
      kindsGiven = true;
    } else if (a == "--threads") {
      threads = ParseThreads(a, v);
    } else if (a == "--seed") {
      seed = static_cast<uint64_t>(WholeIn(a, v, 0, 2147483647));
    } else if (a == "--rounds") {
      rounds = static_cast<int>(WholeIn(a, v, 0, 50));
    } else if (a == "--max-frames") {
      maxFrames = static_cast<int32_t>(WholeIn(a, v, 1, 2147483647));
    } else if (a == "--out") {
      if (v.empty()) throw InputError("--out needs a value; " + std::string(USAGE));
      out = v;
    } else {
      throw InputError("tune: unknown argument " + Quoted(a) + "; " + USAGE);
    }
  }
  if (kindsGiven && only.empty()) throw InputError("--kinds: no kinds given; name at least two (see battlesim-cli kinds)");
  if (!out.empty()) RefuseOutputClash({{"--assets", BalancePath(ctx)}}, {{"--out", out}});
  LoadBalanceTable(ctx);
  std::vector<game::UID> kinds = PricedKinds();
  if (kindsGiven) kinds = ParseKindList("--kinds", only, kinds);
  if (kinds.empty()) throw InputError(BalancePath(ctx) + ": no deployable kind has a price");
  if (kinds.size() < 2) throw InputError("--kinds: one kind has no other to be measured against; name at least two");
  std::vector<int64_t> prices;
  for (game::UID uid : kinds) prices.push_back(game::Stat::Get(uid)->_coin);
  const size_t cheapest = static_cast<size_t>(std::min_element(prices.begin(), prices.end()) - prices.begin());
  for (int64_t level : money) {
    if (level < prices[cheapest]) {
      throw InputError("--money: " + std::to_string(level) + " is below the price of the cheapest kind compared (" +
                       game::ToString(kinds[cheapest]) + ", " + std::to_string(prices[cheapest]) + ")");
    }
  }

  std::vector<Measured> history{Measure(kinds, prices, money, threads, maxFrames, seed)};
  for (int r = 0; r < rounds; ++r) {
    const std::vector<int64_t> next = Step(history.back());
    if (next == history.back().prices) break;
    history.push_back(Measure(kinds, next, money, threads, maxFrames, seed));
  }
  size_t best = 0;
  for (size_t r = 1; r < history.size(); ++r) {
    if (history[r].spread < history[best].spread) best = r;
  }
  const Measured& now = history.front();
  const Measured& proposed = history[best];

  std::printf("Proposed prices: mean win rate (%%) at equal money, %d formations, both ways round, seed %" PRIu64
              ", money",
              MATRIX_FORMATIONS, seed);
  for (size_t m = 0; m < money.size(); ++m) std::printf("%s %" PRId64, m == 0 ? "" : ",", money[m]);
  std::printf("\n\n%-13s %6s %6s %7s", "KIND", "PRICE", "NEW", "CHANGE");
  for (int64_t level : money) std::printf(" %5" PRId64 "%s", level, "");
  std::printf(" %5s  ->", "MEAN");
  for (int64_t level : money) std::printf(" %5" PRId64, level);
  std::printf(" %5s\n", "MEAN");
  for (size_t i = 0; i < kinds.size(); ++i) {
    const double change = 100.0 * static_cast<double>(proposed.prices[i] - now.prices[i]) / static_cast<double>(now.prices[i]);
    std::printf("%-13s %6" PRId64 " %6" PRId64 " %+6.0f%%", game::ToString(kinds[i]).c_str(), now.prices[i],
                proposed.prices[i], change);
    for (size_t m = 0; m < money.size(); ++m) std::printf(" %5.0f", 100 * now.means[m][i]);
    std::printf(" %5.0f  ->", 100 * now.overall[i]);
    for (size_t m = 0; m < money.size(); ++m) std::printf(" %5.0f", 100 * proposed.means[m][i]);
    std::printf(" %5.0f\n", 100 * proposed.overall[i]);
  }
  std::printf("\nspread of the means around 50 %% (root mean square): %.1f points now, %.1f proposed (round %zu of %zu "
              "measured, %zu battles each)\n",
              100 * now.spread, 100 * proposed.spread, best, history.size() - 1,
              money.size() * kinds.size() * kinds.size() * MATRIX_FORMATIONS);

  if (out.empty()) return 0;
  const std::string path = BalancePath(ctx);
  ProblemList problems;
  std::vector<BalanceRecord> records = ReadBalanceBytes(path, ReadBytes(path), problems);
  for (BalanceRecord& r : records) {
    game::UID uid{};
    if (!game::TryParse(r.stat.uid, uid)) continue;
    const auto at = std::find(kinds.begin(), kinds.end(), uid);
    if (at != kinds.end()) r.stat.coin = static_cast<int32_t>(proposed.prices[static_cast<size_t>(at - kinds.begin())]);
  }
  const std::vector<std::string> comments = {
      "Balance table with the prices proposed by battlesim-cli tune (seed " + std::to_string(seed) + ", " +
      std::to_string(rounds) + " rounds) from " + path + ".",
      "Review the prices, copy them into data/balance.tsv, then pack and check it."};
  WriteText(out, FormatBalanceTsv(ToStats(records), comments));
  std::printf("written: %s\n", out.c_str());
  return 0;
}

}  // namespace cli
