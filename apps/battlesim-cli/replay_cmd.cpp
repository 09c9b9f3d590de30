// battlesim-cli replay: a saved battle fought again by this build, its state
// hashes compared frame by frame with the file's.
#include <cinttypes>
#include <cstdio>

#include "cli_io.h"
#include "commands.h"
#include "match/battle_file.h"
#include "match/match_result.h"

namespace cli {

namespace {

constexpr const char* USAGE = "usage: battlesim-cli replay FILE [--json]";

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Eight bytes hold the six characters of one escape and the closing zero. The cast in the
      // test above keeps bytes from 0x80 up out of this branch even where char is signed, so c is
      // 0 to 31 here.
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int ReplayCommand(const Context& ctx, const std::vector<std::string>& args) {
  std::string path;
  bool json = false;
  // Order is free, but a second path, an empty argument or an unknown option ends in the
  // exception.
  for (const std::string& a : args) {
    if (a == "--json") {
      json = true;
    } else if (path.empty() && !a.empty() && a[0] != '-') {
      path = a;
    } else {
      throw InputError("replay: unexpected argument " + Quoted(a) + "; " + USAGE);
    }
  }
  if (path.empty()) throw InputError(std::string("replay: a battle file is required; ") + USAGE);
  LoadBalanceTable(ctx);
  BattleRecord record;
  try {
    // A format error is rethrown as InputError, the same type the argument errors above use.
    record = ParseBattle(path, ReadText(path), ctx.version);
  } catch (const BattleFileError& e) {
    throw InputError(e.what());
  }
  const ReplayCheck check = ReplayBattle(record, nullptr);
  const std::string verdict = ReplayVerdict(check);
  if (json) {
    std::printf("{\"file\": %s, \"sync\": %s, \"outOfSyncFrame\": %" PRId32
                ", \"winner\": \"%s\", \"frame\": %" PRId32 ", \"hash\": \"%s\"}\n",
                JsonString(path).c_str(), check.inSync ? "true" : "false", check.outOfSyncFrame,
                WinnerName(check.finished, check.winner), check.endFrame, HashText(check.endHash).c_str());
  } else if (check.inSync) {
    std::printf("%s: in sync (winner %s, end frame %" PRId32 ", %zu hashes checked)\n", path.c_str(),
                WinnerName(check.finished, check.winner), check.endFrame, record.hashes.size() + 1);
  } else {
    std::printf("%s: %s\n", path.c_str(), verdict.c_str());
  }
  // A battle out of sync is a result, not an input error: it is printed in full and shown by
  // status 1, with or without --json.
  return check.inSync ? 0 : 1;
}

}  // namespace cli
