#include "query_options.h"

#include <string_view>
#include <vector>

namespace app {
namespace {

bool IsArmyName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

struct Flag {
  std::string_view key;
  const char* option;
  bool army;  // the value names an army file
};

constexpr Flag kFlags[] = {
    {"battle", "--battle", false}, {"demo", "--demo", false},   {"army", "--army", true},
    {"up_army", "--up-army", true}, {"level", "--level", false}, {"speed", "--speed", false},
    {"scene", "--scene", false}, {"quality", "--quality", false}, {"up", "--up-army", true},
};

// A challenge code ("BS1-..."), as a shared address carries it, rather
// than the name of a shipped army.
bool IsChallengeCode(std::string_view value) {
  return value.size() > 3 && value[0] == 'B' && value[1] == 'S' && value[2] >= '0' && value[2] <= '9';
}

}  // namespace

bool OptionsFromQuery(const std::string& query, const std::string& armiesDir, Options& options,
                      std::string& error) {
  std::vector<std::string> args{"battlesim"};
  bool battle = false;
  bool army = false;
  std::string_view rest = query;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    const std::string_view key = part.substr(0, eq);
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? part.substr(eq + 1) : std::string_view{};
    if (key == "frame_stats") {
      if (hasValue) {
        error = "page parameter 'frame_stats' takes no value";
        return false;
      }
      options.frameStatsConsole = true;
      continue;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : kFlags) {
      if (f.key == key) flag = &f;
    }
    if (!flag) {
      error = "unknown page parameter '" + std::string(key) + "'";
      return false;
    }
    battle = battle || flag->key == "battle";
    army = army || flag->key == "army";
    const bool takesValue = flag->key != "battle" && flag->key != "demo";
    if (takesValue != hasValue) {
      error = "page parameter '" + std::string(key) + (takesValue ? "' needs a value" : "' takes no value");
      return false;
    }
    if (!takesValue) {
      args.emplace_back(flag->option);
      continue;
    }
    if (flag->army && IsChallengeCode(value)) {
      // Checked as a code when the battle starts, like an army file.
      args.emplace_back(std::string(flag->option) + "-code");
      args.emplace_back(value);
      continue;
    }
    args.emplace_back(flag->option);
    if (flag->army) {
      if (!IsArmyName(value)) {
        error = "army '" + std::string(value) + "' is not a name of data/armies (letters, digits, - and _)";
        return false;
      }
      args.push_back(armiesDir + "/" + std::string(value) + ".txt");
    } else {
      args.emplace_back(value);
    }
  }
  // A shared challenge names its armies without "battle": it is one.
  if (army && !battle) args.emplace_back("--battle");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const bool console = options.frameStatsConsole;
  if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) return false;
  options.frameStatsConsole = console;
  return true;
}

}  // namespace app
