#pragma once
// The equal-money comparison behind `matrix` and `tune`: every chosen kind
// against every other, each side buying as many of its kind as the money
// allows, in three formations, each pair fought both ways round.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "battle_run.h"
#include "game/enums.h"
#include "pixel_font.h"

namespace cli {

// What one matrix fights: the kinds, their prices and the money each side
// spends, and how the battles run.
struct MatrixPlan {
  std::vector<game::UID> kinds;
  // The price each kind is bought at, in kinds order; tune tries prices
  // other than the table's without changing the table.
  std::vector<int64_t> prices;
  int64_t money = 1200;
  int threads = 1;
  int32_t maxFrames = 25 * 60 * 4;
  // 0: the armies stand as the formations place them. Otherwise each battle
  // moves the upper army sideways by a whole number of grid cells (up to two)
  // drawn from the seed and the battle's index, a different sample of the
  // same match-ups.
  uint64_t seed = 0;
};

constexpr int MATRIX_FORMATIONS = 3;
// No side fields more than this many units, however cheap its kind.
constexpr int MATRIX_MAX_UNITS = 150;

// The deployable kinds of the loaded table that have a price, in kind order.
std::vector<game::UID> PricedKinds();
// The kinds of a "K1,K2,..." list (option names the argument in the error),
// each one of pool, repeats dropped; an unknown or empty name is an
// InputError.
std::vector<game::UID> ParseKindList(const std::string& option, const std::string& list,
                                     const std::vector<game::UID>& pool);
// How many units of a kind at price the money buys (1 to MATRIX_MAX_UNITS).
int UnitsFor(int64_t money, int64_t price);
// The number of battles MatrixRates fights.
size_t MatrixBattles(const MatrixPlan& plan);
// Battle i of the matrix, 0 <= i < MatrixBattles(plan): kind a as DOWN
// against kind b as UP in formation f, i = (a * k + b) * MATRIX_FORMATIONS + f.
BattleJob MatrixJob(const MatrixPlan& plan, size_t i);
// DOWN's score of one battle: 1 a win, 0 a loss, one half a draw or a battle
// stopped at the frame limit.
double MatrixScore(bool finished, game::SIDE winSide);
// The rates from the score of every battle, in battle order.
std::vector<double> MatrixRatesFromScores(const MatrixPlan& plan, const std::vector<double>& score);
// The row kind's win rate against the column kind, row-major k x k: wins
// count 1, draws and unfinished battles one half.
std::vector<double> MatrixRates(const MatrixPlan& plan);
// A balance table's bytes as 16 hex digits, carried in every job line so
// that results measured on another table are told apart.
std::string TableHash(std::span<const uint8_t> tableBytes);
// The matrix's battles as JSON lines for batch, in battle order, each with
// an "id" of "matrix:TABLE:JOBS:I/N": the table's hash, a hash of the whole
// job list, the battle's index and the number of battles.
std::string MatrixJobLines(const MatrixPlan& plan, const std::string& tableHash);
// The score of every battle from batch's result lines in the files shards
// (in any order, split in any way). A file that cannot be read, a line cut
// short, a battle found twice or in none of the files, a result of another
// table or job list: every such problem is printed, one line each naming
// the file and line, and the whole is an InputError.
std::vector<double> MergeMatrixShards(const MatrixPlan& plan, const std::string& tableHash,
                                      const std::vector<std::string>& shards);
// Each kind's mean of its row.
std::vector<double> RowMeans(const std::vector<double>& rates, size_t k);

// The heat map as a picture: a cell per pair coloured by the row kind's
// rate (red at 0, yellow at one half, green at 1), the row kinds' names
// before the rows and the column kinds' names reading upwards above the
// columns, on white.
RgbImage HeatMapImage(const std::vector<game::UID>& kinds, const std::vector<double>& rate);
inline constexpr int HEAT_MAP_CELL = 14;
inline constexpr int HEAT_MAP_GAP = 4;

}  // namespace cli
