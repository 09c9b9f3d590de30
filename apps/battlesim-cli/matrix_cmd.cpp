// battlesim-cli matrix: every deployable kind against every other at equal
// spending, as a win-rate table (text and CSV) and a heat-map picture.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cinttypes>
#include <cstdio>

#include <sys/stat.h>

#include "battle_run.h"
#include "cli_io.h"
#include "commands.h"
#include "game/stat.h"
#include "matrix.h"
#include "pixel_font.h"
#include "setup/stage_file.h"

namespace cli {

namespace {

constexpr const char* USAGE =
    "usage: battlesim-cli matrix [--cost C] [--threads T] [--max-frames N] [--seed S] [--kinds K1,K2,...] "
    "[--out PREFIX] [--emit-jobs FILE|- | --merge SHARD...]";
constexpr int CELL = HEAT_MAP_CELL;

const game::Props& PropsOf(game::UID uid) { return *game::Stat::Get(uid); }

int32_t Snap(int64_t v, int32_t low, int32_t high) {
  v = std::clamp<int64_t>(v, low, high);
  const int64_t s = v >= 0 ? (v / 100) * 100 + 50 : -(((-v) / 100) * 100 + 50);
  return static_cast<int32_t>(std::clamp<int64_t>(s, low, high));
}

// n units of kind in formation f: 0 a wide line, 1 a square block, 2 a
// narrow column three abreast. Guns and artillery (a minimum range) stand
// far back, as a player deploys them; the rest near the middle. shift moves
// the whole army sideways before it is snapped to the grid.
std::vector<UnitInfo> Formation(game::UID kind, int n, int f, int64_t shift) {
  const game::Props& p = PropsOf(kind);
  const int64_t spacing = p._width + (f == 2 ? 150 : 100);
  const int64_t front = p._minRange > 0 ? -3000 : -1000;
  int perRow = 0;
  if (f == 0) perRow = static_cast<int>(std::min<int64_t>(n, 5000 / spacing + 1));
  if (f == 1) perRow = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
  if (f == 2) perRow = 3;
  perRow = std::max(1, std::min(perRow, static_cast<int>(5000 / spacing + 1)));
  std::vector<UnitInfo> units;
  for (int i = 0; i < n; ++i) {
    const int row = i / perRow;
    const int col = i % perRow;
    const int inRow = std::min(perRow, n - row * perRow);
    const int64_t x = (2 * col - (inRow - 1)) * spacing / 2 + shift;
    const int64_t y = front - row * spacing;
    units.emplace_back(kind, d2::Vector(Snap(x, stage::MIN_X + 50, stage::MAX_X - 50), Snap(y, stage::MIN_Y + 50, -50)));
  }
  return units;
}

uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// RGB of a win rate in [0, 1]: red at 0, yellow at one half, green at 1.
void Colour(double rate, uint8_t* rgb) {
  const double r = rate < 0.5 ? 1.0 : 2.0 * (1.0 - rate);
  const double g = rate < 0.5 ? 2.0 * rate : 1.0;
  rgb[0] = static_cast<uint8_t>(40 + 200 * r);
  rgb[1] = static_cast<uint8_t>(40 + 180 * g);
  rgb[2] = 50;
}

// The --out prefix names two files, PREFIX.csv and PREFIX.png. A prefix
// that is itself a folder or a device (--out /tmp, --out /dev/full) is a
// slip, not a wish for /tmp.csv; it is refused before any battle runs.
void CheckPrefix(const std::string& prefix) {
  struct stat st {};
  const bool folder = prefix.back() == '/' || (stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  if (folder) throw InputError("--out: " + Quoted(prefix) + " is a directory; give a file name prefix (PREFIX.csv, PREFIX.png)");
  if (stat(prefix.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw InputError("--out: " + Quoted(prefix) + " is not a regular file; give a file name prefix (PREFIX.csv, PREFIX.png)");
  }
}

// The heat map as SVG: the same cells with the kind names along both axes
// (rows the row kind, columns the column kind) and the rate in each cell.
std::string HeatMapSvg(const std::vector<game::UID>& kinds, const std::vector<double>& rate, int64_t money) {
  constexpr int cell = 26;
  constexpr int label = 110;
  const int k = static_cast<int>(kinds.size());
  const int size = label + k * cell + 10;
  std::string svg;
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"sans-serif\" "
                "font-size=\"11\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
                "<text x=\"4\" y=\"14\" font-size=\"12\">Win rate of the row kind, %" PRId64 " money a side</text>\n",
                size, size + 14, money);
  svg += buf;
  for (int i = 0; i < k; ++i) {
    const std::string name = game::ToString(kinds[static_cast<size_t>(i)]);
    std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%s</text>\n", label - 4,
                  label + 14 + i * cell + cell / 2 + 4, name.c_str());
    svg += buf;
    const int x = label + i * cell + cell / 2 + 4;
    std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" transform=\"rotate(-90 %d %d)\">%s</text>\n", x,
                  label + 10, x, label + 10, name.c_str());
    svg += buf;
  }
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) {
      const double r = rate[static_cast<size_t>(a * k + b)];
      uint8_t rgb[3];
      Colour(r, rgb);
      std::snprintf(buf, sizeof buf,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%02x%02x%02x\"/>"
                    "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" font-size=\"9\">%.0f</text>\n",
                    label + b * cell, label + 14 + a * cell, cell - 1, cell - 1, rgb[0], rgb[1], rgb[2],
                    label + b * cell + cell / 2, label + 14 + a * cell + cell / 2 + 3, 100 * r);
      svg += buf;
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace

RgbImage HeatMapImage(const std::vector<game::UID>& kinds, const std::vector<double>& rate) {
  const int k = static_cast<int>(kinds.size());
  int longest = 0;
  for (game::UID uid : kinds) longest = std::max(longest, PixelTextWidth(game::ToString(uid)));
  const int margin = longest + 2 * HEAT_MAP_GAP;
  RgbImage image(margin + k * CELL + HEAT_MAP_GAP, margin + k * CELL + HEAT_MAP_GAP, 255);
  constexpr uint8_t ink[3] = {20, 20, 20};
  // The cells: one per pair in table order, rows the row kind, each framed
  // by a dark line.
  for (int y = margin; y <= margin + k * CELL; ++y) {
    for (int x = margin; x <= margin + k * CELL; ++x) image.Set(x, y, ink);
  }
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) {
      uint8_t rgb[3];
      Colour(rate[static_cast<size_t>(a * k + b)], rgb);
      for (int y = 1; y < CELL; ++y) {
        for (int x = 1; x < CELL; ++x) image.Set(margin + b * CELL + x, margin + a * CELL + y, rgb);
      }
    }
  }
  // The names: the row kinds right-aligned before their rows, the column
  // kinds reading upwards above their columns.
  const int centre = (CELL - PIXEL_FONT_HEIGHT + 1) / 2;
  for (int i = 0; i < k; ++i) {
    const std::string name = game::ToString(kinds[static_cast<size_t>(i)]);
    DrawPixelText(image, margin - HEAT_MAP_GAP - PixelTextWidth(name), margin + i * CELL + centre, name, ink);
    DrawPixelText(image, margin + i * CELL + centre, margin - HEAT_MAP_GAP - 1, name, ink, true);
  }
  return image;
}

namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<game::UID> PricedKinds() {
  std::vector<game::UID> kinds;
  for (int32_t v = 1; v < static_cast<int32_t>(game::UID::Size); ++v) {
    const game::Props* p = game::Stat::Get(static_cast<game::UID>(v));
    if (stage::IsDeployable(v) && p != nullptr && p->_coin > 0) kinds.push_back(static_cast<game::UID>(v));
  }
  return kinds;
}

std::vector<game::UID> ParseKindList(const std::string& option, const std::string& list,
                                     const std::vector<game::UID>& pool) {
  std::vector<game::UID> chosen;
  size_t pos = 0;
  while (pos <= list.size()) {
    const size_t end = std::min(list.find(',', pos), list.size());
    const std::string name = list.substr(pos, end - pos);
    game::UID uid{};
    if (!game::TryParse(name, uid) || std::find(pool.begin(), pool.end(), uid) == pool.end()) {
      throw InputError(option + ": " + Quoted(name) + " is not a deployable kind (see battlesim-cli kinds)");
    }
    if (std::find(chosen.begin(), chosen.end(), uid) == chosen.end()) chosen.push_back(uid);
    pos = end + 1;
  }
  return chosen;
}

int UnitsFor(int64_t money, int64_t price) {
  return static_cast<int>(std::clamp<int64_t>(money / std::max<int64_t>(price, 1), 1, MATRIX_MAX_UNITS));
}

size_t MatrixBattles(const MatrixPlan& plan) { return plan.kinds.size() * plan.kinds.size() * MATRIX_FORMATIONS; }

BattleJob MatrixJob(const MatrixPlan& plan, size_t i) {
  const size_t k = plan.kinds.size();
  const size_t a = i / (k * MATRIX_FORMATIONS);
  const size_t b = (i / MATRIX_FORMATIONS) % k;
  const int f = static_cast<int>(i % MATRIX_FORMATIONS);
  const int64_t shift = plan.seed == 0 ? 0 : (static_cast<int64_t>(Mix(plan.seed * 1000003u + i) % 5) - 2) * 100;
  BattleJob job;
  job.down = Formation(plan.kinds[a], UnitsFor(plan.money, plan.prices[a]), f, 0);
  job.up = Formation(plan.kinds[b], UnitsFor(plan.money, plan.prices[b]), f, shift);
  job.upNation = game::NationOf(plan.kinds[b]);
  job.mode = GAME_MODE::CUSTOM;
  job.level = 0;
  job.maxFrames = plan.maxFrames;
  return job;
}

double MatrixScore(bool finished, game::SIDE winSide) {
  return !finished || winSide == game::SIDE::NONE ? 0.5 : winSide == game::SIDE::DOWN ? 1.0 : 0.0;
}

std::vector<double> MatrixRatesFromScores(const MatrixPlan& plan, const std::vector<double>& score) {
  const size_t k = plan.kinds.size();
  // a's rate against b: its battles as DOWN against b and as UP against b
  // as DOWN, so that the side and the creation order even out.
  std::vector<double> rate(k * k);
  for (size_t a = 0; a < k; ++a) {
    for (size_t b = 0; b < k; ++b) {
      double sum = 0;
      for (int f = 0; f < MATRIX_FORMATIONS; ++f) {
        sum += score[(a * k + b) * MATRIX_FORMATIONS + static_cast<size_t>(f)];
        sum += 1.0 - score[(b * k + a) * MATRIX_FORMATIONS + static_cast<size_t>(f)];
      }
      rate[a * k + b] = sum / (2 * MATRIX_FORMATIONS);
    }
  }
  return rate;
}

std::vector<double> MatrixRates(const MatrixPlan& plan) {
  // Battle (a, b, f): a as DOWN against b as UP in formation f.
  std::vector<double> score(MatrixBattles(plan));  // DOWN's result: 1 win, 0.5 draw or unfinished, 0 loss
  ParallelFor(score.size(), plan.threads, [&](size_t i) {
    const BattleOutcome o = RunJob(MatrixJob(plan, i));
    score[i] = MatrixScore(o.finished, o.winSide);
  });
  return MatrixRatesFromScores(plan, score);
}

std::vector<double> RowMeans(const std::vector<double>& rates, size_t k) {
  std::vector<double> means(k, 0.0);
  for (size_t a = 0; a < k; ++a) {
    for (size_t b = 0; b < k; ++b) means[a] += rates[a * k + b];
    if (k > 0) means[a] /= static_cast<double>(k);
  }
  return means;
}

int MatrixCommand(const Context& ctx, const std::vector<std::string>& args) {
  int64_t cost = 1200;
  int threads = HardwareThreads();
  int32_t maxFrames = 25 * 60 * 4;
  std::string prefix = "matrix";
  std::string only;
  uint64_t seed = 0;
  std::string emit;
  std::vector<std::string> shards;
  bool merge = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--merge") {
      // Every argument up to the next option is a shard output.
      merge = true;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) shards.push_back(args[++i]);
      if (shards.empty()) throw InputError("--merge needs one or more batch outputs; " + std::string(USAGE));
      continue;
    }
    // The other options take a value; an unknown word is named as such, even last.
    static const char* const kOptions[] = {"--threads", "--seed", "--cost", "--max-frames", "--kinds", "--emit-jobs",
                                           "--out"};
    if (std::find(std::begin(kOptions), std::end(kOptions), a) == std::end(kOptions)) {
      throw InputError("matrix: unknown argument " + Quoted(a) + "; " + USAGE);
    }
    if (i + 1 >= args.size()) throw InputError(a + " needs a value; " + USAGE);
    const std::string& v = args[++i];
    int32_t n = 0;
    if (a == "--threads") {
      threads = ParseThreads(a, v);
    } else if (a == "--seed") {
      if (!ParseInt32(v, n) || n < 0) throw InputError(a + ": " + Quoted(v) + " is not a whole number of at least 0");
      seed = static_cast<uint64_t>(n);
    } else if (a == "--cost" || a == "--max-frames") {
      if (!ParseInt32(v, n) || n < 1) throw InputError(a + ": " + Quoted(v) + " is not a whole number of at least 1");
      if (a == "--cost") {
        cost = n;
      } else {
        maxFrames = n;
      }
    } else if (a == "--kinds") {
      only = v;
    } else if (a == "--emit-jobs") {
      if (v.empty()) throw InputError("--emit-jobs needs a value; " + std::string(USAGE));
      emit = v;
    } else if (a == "--out") {
      if (v.empty()) throw InputError("--out needs a value; " + std::string(USAGE));
      prefix = v;
    } else {
      throw InputError("matrix: unknown argument " + Quoted(a) + "; " + USAGE);
    }
  }
  if (merge && !emit.empty()) throw InputError("--emit-jobs and --merge: give one of them");
  std::vector<fileio::NamedPath> inputs = {{"--assets", BalancePath(ctx)}};
  for (const std::string& s : shards) inputs.push_back({"--merge", s});
  if (!emit.empty()) {
    if (emit != "-") RefuseOutputClash(inputs, {{"--emit-jobs", emit}});
  } else {
    CheckPrefix(prefix);
    RefuseOutputClash(inputs, {{"--out PREFIX.csv", prefix + ".csv"},
                               {"--out PREFIX.png", prefix + ".png"},
                               {"--out PREFIX.svg", prefix + ".svg"}});
  }
  LoadBalanceTable(ctx);
  std::vector<game::UID> kinds = PricedKinds();
  if (!only.empty()) kinds = ParseKindList("--kinds", only, kinds);
  const size_t k = kinds.size();
  if (k == 0) throw InputError(BalancePath(ctx) + ": no deployable kind has a price");
  // Below the cheapest price no side could field a unit; the table would
  // show one unit a side of every kind, which is not what was asked.
  const game::UID cheapest = *std::min_element(kinds.begin(), kinds.end(), [](game::UID a, game::UID b) {
    return PropsOf(a)._coin < PropsOf(b)._coin;
  });
  if (cost < PropsOf(cheapest)._coin) {
    throw InputError("--cost: " + std::to_string(cost) + " is below the price of the cheapest kind compared (" +
                     game::ToString(cheapest) + ", " + std::to_string(PropsOf(cheapest)._coin) + ")");
  }
  // Dearer kinds still fight, as one unit each; the table says so.
  size_t dearer = 0;
  game::UID firstDearer = game::UID::None;
  for (game::UID uid : kinds) {
    if (PropsOf(uid)._coin > cost && dearer++ == 0) firstDearer = uid;
  }
  if (dearer > 0) {
    std::fprintf(stderr, "battlesim-cli: warning: --cost %" PRId64 " is below the price of %zu kind%s (the first %s, %d); "
                 "each fights as one unit\n", cost, dearer, dearer == 1 ? "" : "s", game::ToString(firstDearer).c_str(),
                 static_cast<int>(PropsOf(firstDearer)._coin));
  }
  MatrixPlan plan;
  plan.kinds = kinds;
  for (game::UID uid : kinds) plan.prices.push_back(PropsOf(uid)._coin);
  plan.money = cost;
  plan.threads = threads;
  plan.maxFrames = maxFrames;
  plan.seed = seed;
  const size_t total = MatrixBattles(plan);
  const std::string tableHash = TableHash(ReadBytes(BalancePath(ctx)));
  if (!emit.empty()) {
    WriteText(emit, MatrixJobLines(plan, tableHash));
    if (emit != "-") std::printf("written: %s (%zu jobs for batch)\n", emit.c_str(), total);
    return 0;
  }
  const std::vector<double> rate =
      merge ? MatrixRatesFromScores(plan, MergeMatrixShards(plan, tableHash, shards)) : MatrixRates(plan);

  std::string csv = "kind";
  for (game::UID b : kinds) {
    csv += ',';
    csv += game::ToString(b);
  }
  csv += ",mean\n";
  std::printf("Win rate (%%) of the row kind against the column kind, %" PRId64
              " money each, %d formations on both sides:\n\n%-14s",
              cost, MATRIX_FORMATIONS, "");
  for (size_t b = 0; b < k; ++b) std::printf("%4zu", b + 1);
  std::printf("  mean\n");
  for (size_t a = 0; a < k; ++a) {
    const std::string name = game::ToString(kinds[a]);
    std::printf("%2zu %-11s", a + 1, name.c_str());
    csv += name;
    double mean = 0;
    for (size_t b = 0; b < k; ++b) {
      const double r = rate[a * k + b];
      mean += r;
      std::printf("%4.0f", 100 * r);
      char cell[16];
      std::snprintf(cell, sizeof cell, ",%.3f", r);
      csv += cell;
    }
    mean /= static_cast<double>(k);
    std::printf("  %4.0f\n", 100 * mean);
    char cell[16];
    std::snprintf(cell, sizeof cell, ",%.3f\n", mean);
    csv += cell;
  }
  WriteText(prefix + ".csv", csv);

  const RgbImage image = HeatMapImage(kinds, rate);
  std::vector<uint8_t> png;
  if (stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 3, image.pixels.data(), image.width * 3) == 0) {
    throw InputError(prefix + ".png: the picture could not be encoded");
  }
  WriteBytes(prefix + ".png", png);
  WriteText(prefix + ".svg", HeatMapSvg(kinds, rate, cost));
  std::printf("\nwritten: %s.csv, %s.png, %s.svg (%zu battles)\n", prefix.c_str(), prefix.c_str(), prefix.c_str(),
              total);
  return 0;
}

}  // namespace cli
