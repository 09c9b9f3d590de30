// battlesim-cli balance pack|unpack|check
#include <cstdio>

#include "balance_text.h"
#include "cli_io.h"
#include "commands.h"
#include "game/stat.h"

namespace cli {

namespace {

// The length test comes first because size() - 4 would wrap around for a shorter path. The match
// is case-sensitive, so "a.TSV" is read as binary.
bool IsText(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".tsv") == 0; }

std::vector<BalanceRecord> ReadAny(const std::string& path, ProblemList& problems) {
  if (IsText(path)) return ParseBalanceTsv(path, ReadText(path), problems);
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return ReadBalanceBytes(path, bytes, problems);
}

}  // namespace

std::string BalancePath(const Context& ctx) { return ctx.assets + "/Data/balance.bytes"; }

void LoadBalanceTable(const Context& ctx) {
  const std::string path = BalancePath(ctx);
  LoadBalanceBytes(path, ReadBytes(path));
}

// Checks the bytes before they reach game::Stat, so a table with a known problem is never loaded.
// Design rules are left out, which lets an experimental table run. Only the first problem is
// thrown.
void LoadBalanceBytes(const std::string& path, std::span<const uint8_t> bytes) {
  ProblemList problems;
  const std::vector<BalanceRecord> records = ReadBalanceBytes(path, bytes, problems);
  if (problems.empty()) CheckBalanceRules(records, problems, false);
  if (!problems.empty()) throw InputError(problems.front());
  try {
    // Loads the same bytes that were checked, not the decoded records. A DataError becomes an
    // InputError that names the file.
    game::Stat::LoadData(bytes);
  } catch (const game::DataError& e) {
    throw InputError(path + ": " + e.what());
  }
}

int BalanceCommand(const Context& ctx, const std::vector<std::string>& args) {
  if (args.empty()) throw InputError("balance: expected pack, unpack or check (try --help)");
  const std::string& sub = args[0];
  if (sub == "pack") {
    if (args.size() != 3) throw InputError("usage: battlesim-cli balance pack SOURCE.tsv OUT.bytes");
    RefuseOutputClash({{"SOURCE.tsv", args[1]}}, {{"OUT.bytes", args[2]}});
    ProblemList problems;
    const std::vector<BalanceRecord> records = ParseBalanceTsv(args[1], ReadText(args[1]), problems);
    if (problems.empty()) CheckBalanceRules(records, problems, false);
    if (!problems.empty()) {
      problems.Print(stderr);
      throw InputError(args[1] + ": " + std::to_string(problems.size()) + " problem(s); nothing written");
    }
    // An experimental table may break design rules (prices, tier limits);
    // it is packed so that designers can try it, and the rules are listed.
    ProblemList warnings;
    CheckBalanceRules(records, warnings, true);
    warnings.Print(stderr, "warning: ");
    game::ByteWriter writer;
    ToStats(records).Pack(writer);
    WriteBytes(args[2], writer.Bytes());
    return 0;
  }
  if (sub == "unpack") {
    if (args.size() != 3) throw InputError("usage: battlesim-cli balance unpack IN.bytes OUT.tsv (- for standard output)");
    RefuseOutputClash({{"IN.bytes", args[1]}}, {{"OUT.tsv", args[2]}});
    ProblemList problems;
    const std::vector<BalanceRecord> records = ReadBalanceBytes(args[1], ReadBytes(args[1]), problems);
    if (!problems.empty()) throw InputError(problems.front());
    // Packing the text must give back this table.
    if (const std::vector<std::string> cells = TextCellProblems(records); !cells.empty()) {
      throw InputError(cells.front());
    }
    WriteText(args[2], FormatBalanceTsv(ToStats(records), {"Unpacked from " + OneLine(args[1]) + "."}));
    return 0;
  }
  if (sub == "check") {
    if (args.size() > 2) throw InputError("usage: battlesim-cli balance check [FILE.tsv|FILE.bytes]");
    const std::string path = args.size() == 2 ? args[1] : BalancePath(ctx);
    ProblemList problems;
    const std::vector<BalanceRecord> records = ReadAny(path, problems);
    CheckBalanceRules(records, problems);
    problems.Print(stderr);
    if (!problems.empty()) return 1;
    std::printf("%s: %zu records, no problems\n", path.c_str(), records.size());
    return 0;
  }
  throw InputError("balance: unknown subcommand " + Quoted(sub) + " (expected pack, unpack or check)");
}

}  // namespace cli
