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
    {"scene", "--scene", false}, {"quality", "--quality", false},
};

}  // namespace

bool OptionsFromQuery(const std::string& query, const std::string& armiesDir, Options& options,
                      std::string& error) {
  std::vector<std::string> args{"battlesim"};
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
    args.emplace_back(flag->option);
    const bool takesValue = flag->key != "battle" && flag->key != "demo";
    if (takesValue != hasValue) {
      error = "page parameter '" + std::string(key) + (takesValue ? "' needs a value" : "' takes no value");
      return false;
    }
    if (!takesValue) continue;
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
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const bool console = options.frameStatsConsole;
  if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) return false;
  options.frameStatsConsole = console;
  return true;
}

}  // namespace app
