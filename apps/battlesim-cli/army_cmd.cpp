// battlesim-cli army: an army file as a challenge code and back.
#include <cstdio>

#include "army_text.h"
#include "battle_run.h"
#include "cli_io.h"
#include "commands.h"
#include "game/enums.h"
#include "game/stat.h"
#include "setup/challenge_code.h"

namespace cli {

namespace {

constexpr const char* USAGE = "usage: battlesim-cli army code FILE | army decode CODE FILE";

}  // namespace

std::vector<UnitInfo> LoadArmyCode(const std::string& option, const std::string& code) {
  const stage::ChallengeResult decoded = stage::DecodeChallenge(code);
  if (!decoded.error.empty()) throw InputError(option + ": " + decoded.error);
  std::vector<UnitInfo> out;
  out.reserve(decoded.units.size());
  for (size_t i = 0; i < decoded.units.size(); ++i) {
    const stage::ChallengeUnit& u = decoded.units[i];
    const auto uid = static_cast<game::UID>(u.uid);
    if (game::Stat::Get(uid) == nullptr) {
      throw InputError(option + ": This challenge code is unplayable here: its unit " + std::to_string(i + 1) + " (" +
                       game::ToString(uid) + ") has no record in the balance table.");
    }
    out.emplace_back(uid, d2::Vector(u.x, u.y));
  }
  return out;
}

std::string ArmyFileText(const std::vector<UnitInfo>& army, const std::string& note) {
  std::string text = "# " + note + "\n";
  for (const UnitInfo& u : army) {
    text += game::ToString(u.uid) + " " + std::to_string(u.pos._x) + " " + std::to_string(u.pos._y) + "\n";
  }
  return text;
}

int ArmyCommand(const Context& ctx, const std::vector<std::string>& args) {
  if (args.empty()) throw InputError(std::string("army: give a verb; ") + USAGE);
  const std::string& verb = args[0];
  if (verb == "code") {
    if (args.size() != 2) throw InputError(std::string("army code: give one army file; ") + USAGE);
    LoadBalanceTable(ctx);
    const std::vector<UnitInfo> army = LoadArmyFile(args[1]);
    std::vector<stage::ChallengeUnit> units;
    units.reserve(army.size());
    for (const UnitInfo& u : army) units.push_back({static_cast<int32_t>(u.uid), u.pos._x, u.pos._y});
    std::string code;
    try {
      code = stage::EncodeChallenge(units);
    } catch (const std::invalid_argument& e) {
      throw InputError(args[1] + ": " + e.what());
    }
    std::printf("%s\n", code.c_str());
    return 0;
  }
  if (verb == "decode") {
    if (args.size() != 3) throw InputError(std::string("army decode: give a code and a file to write; ") + USAGE);
    LoadBalanceTable(ctx);
    const std::vector<UnitInfo> army = LoadArmyCode("army decode", args[1]);
    const std::string text = ArmyFileText(army, "the army of a challenge code");
    if (args[2] == "-") {
      std::fputs(text.c_str(), stdout);
    } else {
      WriteText(args[2], text);
    }
    return 0;
  }
  throw InputError("army: unknown verb " + Quoted(verb) + "; " + USAGE);
}

}  // namespace cli
